/*
 * Test fixture for the data-lake integration. SetUp builds the module environment and points the
 * data-lake configuration at the fake web API and at a temporary folder owned by the test. It then
 * sets the logged-on identity and writes the switch file that turns logging on. TearDown waits for
 * pending sends before clearing the configuration, so no background send outlives the fake server.
 * Helpers read the log back, strip line headings, decode form-encoded request bodies and parse
 * JSON arrays, and Posts lists the calls recorded on the registration path.
 */
#pragma once

#include "data/dm_funcoes_gerais.h"
#include "data/dm_funcoes_gerais_server.h"
#include "integrations/data_lake.h"
#include "platform/closed/vorndmsdlknfepdt.h"
#include "tests/data/apoio_dados.h"
#include "tests/support/api_web_falsa.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QUrlQuery>

#include <algorithm>

namespace ombrexa::teste {

// The data modules on a fresh database with branch 1/2 ("Loja Centro", CNPJ 12345678000190, brand FORD, its own
// customer 900 at CEP 01310100 of municipality 3550308), the registration endpoint and the data-lake API on a fake
// of 127.0.0.1, and the switch file in a folder of the test's own. The logged-on branch is "Fantasia Logada",
// CNPJ 99888777000166, user JOAO.
class AmbienteDataLake : public AmbienteModulos {
protected:
    // Path of the registration endpoint on the fake API; it builds cfg.EnderecoRegistro and is the
    // filter Posts uses.
    static inline const QString kRegistro = QStringLiteral("/datalake/restregistra.php");

    // The fixed rows run first and the subclass's Linhas are appended, so a derived fixture's rows
    // can refer to company 1, branch 2, customer 900 or CEP 01310100.
    QString LinhasIniciais() const override
    {
        return QStringLiteral(
            "insert into GER_EMPRESA (EMPRESA, NOME) values (1, 'Grupo');"
            "insert into FAT_CEP (CEP, UF, COD_MUNICIPIO) values ('01310100', 'SP', '3550308');"
            "insert into FAT_CLIENTE (CLIENTE, NOME, CEP_ENTREGA) values (900, 'Loja Centro', '01310100');"
            "insert into GER_REVENDA (EMPRESA, REVENDA, NOME_FANTASIA, CNPJ, MARCA, CLIENTE) values (1, 2, 'Loja "
            "Centro', '12345678000190', 'FORD', 900);") +
               Linhas();
    }
    // The fixture's own rows, run before the modules start.
    virtual QString Linhas() const { return QString(); }

    void SetUp() override
    {
        AmbienteModulos::SetUp();
        // The temporary folder must exist before its path goes into cfg.Pasta and before LigaLog
        // writes the switch file into it.
        ASSERT_TRUE(pasta.isValid());
        cfg.EnderecoRegistro = api.Base() + kRegistro;
        cfg.EnderecoApi = api.Base() + QStringLiteral("/api/");
        cfg.Pasta = pasta.path();
        cfg.TempoLimiteSegundos = 5;
        // Installed only after every field of cfg is filled, since the whole structure is handed
        // over in one call.
        DefineConfiguracaoDataLake(cfg);
        apl.SetLoginUsuario(QStringLiteral("JOAO"));
        apl.SetCNPJ(QStringLiteral("99888777000166"));
        apl.SetNomeFantasia(QStringLiteral("Fantasia Logada"));
        apl.SetRazaoSocial(QStringLiteral("Revenda Logada Ltda"));
        apl.SetMarca(QStringLiteral("FORD"));
        LigaLog(true);
    }

    void TearDown() override
    {
        // EXPECT rather than ASSERT, so the configuration is still cleared and the base teardown
        // still runs when the 20-second wait times out.
        EXPECT_TRUE(AguardaEnviosDataLake(20000));
        LimpaConfiguracaoDataLake();
        AmbienteModulos::TearDown();
    }

    void LigaLog(bool liga)
    {
        // Only the file's existence matters: liga creates it empty, and otherwise it is removed,
        // which also covers a file that is not there.
        QFile chave(pasta.filePath(QStringLiteral("VornDmsDlkNfe.cfg")));
        if (liga)
            ASSERT_TRUE(chave.open(QIODevice::WriteOnly));
        else
            chave.remove();
    }

    QStringList Log() const
    {
        QFile arquivo(ArquivoLogDataLake());
        // A log that cannot be opened yields an empty list, so a test can check that nothing was
        // logged.
        if (!arquivo.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(arquivo.readAll()).split(QLatin1Char('\n'));
    }
    // The log's lines without their "[login hh:nn:ss]-> " heading (empty lines stay empty).
    QStringList TextosLog() const
    {
        QStringList textos;
        for (const QString &linha : Log()) {
            const int seta = linha.indexOf(QLatin1String("]-> "));
            // Skips the four characters of "]-> "; a line without that marker, including an empty
            // one, is kept whole.
            textos << (seta < 0 ? linha : linha.mid(seta + 4));
        }
        return textos;
    }

    static QList<QPair<QString, QString>> Formulario(const TChamadaApi &chamada)
    {
        // The body is read as application/x-www-form-urlencoded; FullyDecoded turns percent
        // escapes and '+' back into characters.
        return QUrlQuery(QString::fromUtf8(chamada.Corpo)).queryItems(QUrl::FullyDecoded);
    }
    static QString Campo(const TChamadaApi &chamada, const QString &nome)
    {
        // Returns the first field with that name; an absent field and a present empty field both
        // give an empty string.
        for (const auto &[n, v] : Formulario(chamada))
            if (n == nome)
                return v;
        return QString();
    }
    static QJsonArray Documento(const QString &texto)
    {
        QJsonParseError erro;
        const QJsonDocument doc = QJsonDocument::fromJson(texto.toUtf8(), &erro);
        // A parse failure is reported together with the text, but an empty array is still
        // returned, so the test goes on to its next checks.
        EXPECT_EQ(erro.error, QJsonParseError::NoError) << texto.toStdString();
        EXPECT_TRUE(doc.isArray()) << texto.toStdString();
        return doc.array();
    }
    std::vector<TChamadaApi> Posts() const { return api.ChamadasDe(kRegistro); }

    TdmFuncoesGeraisServer &dm() { return *dmFuncoesGeraisServer; }

    ApiWebFalsa api;
    QTemporaryDir pasta;
    TConfiguracaoDataLake cfg;
};

} // namespace ombrexa::teste
