#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace ombrexa {

struct TRespostaHttp {
    long Status = 0;
    QByteArray Corpo;
};

// One blocking HTTP(S) request over libcurl. cabecalhos: "Name: value" lines. A reply of any status is answered;
// a transport failure (no connection, time-out, bad address) raises Exception with the transport's text.
TRespostaHttp RequisicaoHttp(const QString &metodo, const QString &url, const QByteArray &corpo = QByteArray(),
                             const QStringList &cabecalhos = {}, int tempoLimiteSegundos = 60);

} // namespace ombrexa
