#pragma once

#include <QList>
#include <QString>

namespace ombrexa {

class TSQLConnection;

// The branch choice of the update task's window, over TSelRegistro: the branches of the company in a multiple
// choice list ("Revenda", "Nome", "CNPJ", "UF"), the branches of textoAtual shown marked. On OK texto is what the
// branch edit shows ("1,3") and revendas the same keys as integers; nothing marked keeps the current branch.
// False when the user cancelled (nothing is written then).
struct TSelecaoRevendas {
    QString texto;
    QList<qint64> revendas;
};
bool SelecionaRevendas(TSQLConnection *conexao, int empresa, int revendaAtual, const QString &textoAtual,
                       TSelecaoRevendas &resultado);

// The branches of the edit's text as integers for the task's query: an empty text gives the current branch; false
// when the text holds anything but integers separated by ",".
bool RevendasDoTexto(const QString &texto, int revendaAtual, QList<qint64> &revendas);

} // namespace ombrexa
