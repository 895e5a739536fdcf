#pragma once

// The general module started on a test database, with the settings pointing at a fake web API on the loopback and
// a launcher that records what would have been started.

#include "data/dm_geral.h"
#include "platform/closed/cifra.h"
#include "platform/core/programa.h"
#include "tests/data/apoio_dados.h"
#include "tests/support/api_web_falsa.h"
#include "util/json/base64.h"
#include "util/lancador.h"

#include <QTemporaryDir>
#include <vector>

namespace ombrexa::teste {

struct TLancamento {
    QString programa;
    QStringList argumentos;
};

class AmbienteWeb : public AmbienteDados {
protected:
    void SetUp() override
    {
        AmbienteDados::SetUp();
        banco.Executa(QStringLiteral("insert into GER_DBVERSAO (VERSAO, ATUALIZADO) values ('5.19', 'S');"));
        ASSERT_TRUE(Inicia().ok);
        apl.SetURL_API_VORN(api.Base());
        apl.SetURLVornDMS(QStringLiteral("http://front.local/VornDMSPrincipal"));
        apl.SetLoginUsuario(QStringLiteral("JOAO"));
        apl.SetsPbSenhaUsuario(QStringLiteral("SENHA1"));
        DefinePastaPrograma(pasta.path());
        DefineArquivoChave(pasta.filePath(QStringLiteral("chave.key")));
        CriaArquivoChave(pasta.filePath(QStringLiteral("chave.key")));
        DefineLancador([this](const QString &programa, const QStringList &argumentos) {
            lancados.push_back({programa, argumentos});
        });
    }
    void TearDown() override
    {
        DefineLancador({});
        DefineArquivoChave(QString());
        DefinePastaPrograma(QString());
        AmbienteDados::TearDown();
    }

    // The value of a query key of the last launched address ("token", "urlParams"), Base64-decoded.
    QString Decodificado(const QString &chave) const
    {
        if (lancados.empty() || lancados.back().argumentos.isEmpty())
            return {};
        const QString url = lancados.back().argumentos.first();
        const QString marca = chave + QLatin1Char('=');
        const qsizetype inicio = url.indexOf(marca);
        if (inicio < 0)
            return {};
        QString valor = url.mid(inicio + marca.size());
        valor = valor.left(valor.indexOf(QLatin1Char('&')) < 0 ? valor.size() : valor.indexOf(QLatin1Char('&')));
        return QString::fromUtf8(DecodificaBase64Bytes(valor.toLatin1()));
    }

    // The external-login token of the last launched address, read back as JSON.
    IJsonObject Token() const
    {
        const IJsonObject json = TJsonObject::ParseString(Decodificado(QStringLiteral("token")), true, false);
        return json ? json : TJsonObject::Create(stObject);
    }

    TdmGeral &geral() { return *dmGeral; }

    ApiWebFalsa api;
    QTemporaryDir pasta;
    std::vector<TLancamento> lancados;
};

} // namespace ombrexa::teste
