#pragma once

#include "app/aplicacao.h"
#include "tests/fiscal/apoio_fiscal.h"
#include "tests/support/api_web_falsa.h"
#include "util/json/json_object.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace ombrexa::teste {

// The fiscal environment with the fake web API as the branch's web API (no authentication) and the branch's files
// folder in a temporary folder, which is also the current folder while the test runs (debug switch, error files).
class AmbienteReforma : public AmbienteFiscal {
protected:
    void SetUp() override
    {
        AmbienteFiscal::SetUp();
        anterior = QDir::currentPath();
        QDir::setCurrent(pasta.path());
        apl.SetURL_API_VORN(api.Base());
    }

    void TearDown() override
    {
        QDir::setCurrent(anterior);
        AmbienteFiscal::TearDown();
    }

    // The lines of a text file, without the empty last one.
    static QStringList Linhas(const QString &arquivo)
    {
        QFile f(arquivo);
        if (!f.open(QIODevice::ReadOnly))
            return {};
        QStringList linhas = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
        if (!linhas.isEmpty() && linhas.last().isEmpty())
            linhas.removeLast();
        return linhas;
    }

    QStringList TextosDialogos() const { return dialogos.Textos(); }

    QTemporaryDir pasta;
    QString anterior;
    ApiWebFalsa api;
};

} // namespace ombrexa::teste
