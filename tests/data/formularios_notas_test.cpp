/*
 * Tests the invoice-form lookups of the general data module: which form a direction and origin
 * use, taken from the branch's model columns, with its NF-e flag and series left on dmGeralServer;
 * the series of a form; per-form numbering with scanned invoices on their own counter, also across
 * concurrent connections; and whether the issued-NF-e folder must exist. Branch 2 is seeded with
 * vehicle model 30, parts 10, workshop 20 and no entry model, and forms 10 (NF-e, series 1,
 * contingency 900), 20 (not NF-e, series U) and 40 (NF-e, series 3); form 30 has no header row.
 */
#include "data/dm_geral.h"
#include "data/dm_geral_server.h"
#include "platform/core/exception.h"
#include "platform/db/sql_connection.h"
#include "tests/data/apoio_dados.h"

#include <QDir>
#include <QSet>

using namespace ombrexa;

class FormulariosNotas : public teste::AmbienteDados {
protected:
    void SetUp() override
    {
        AmbienteDados::SetUp();
        banco.Executa(QStringLiteral(
            "insert into GER_DBVERSAO (VERSAO, ATUALIZADO) values ('5.19', 'S');insert into GER_REVENDA (EMPRESA, "
            "REVENDA, MODELO_NFVEICULOS, MODELO_NFPECAS, MODELO_NFOFICINA, MODELO_NFENTRADA) values (1, 2, 30, 10, 20, "
            "null);insert into GER_FORMULARIO_CAPA (EMPRESA, FORMULARIO, NF_E, SERIE, SERIE_CONTINGENCIA) values (1, "
            "10, 'S', '1', '900');insert into GER_FORMULARIO_CAPA (EMPRESA, FORMULARIO, NF_E, SERIE, "
            "SERIE_CONTINGENCIA) values (1, 20, 'N', 'U', null);insert into GER_FORMULARIO_CAPA (EMPRESA, FORMULARIO, "
            "NF_E, SERIE) values (1, 40, 'S', '3');"));
        ASSERT_TRUE(Inicia().ok);
    }
};

TEST_F(FormulariosNotas, FormOfTheOriginWithItsSeries)
{
    // Per case: direction ("S" out, "E" in), origin code, expected form or −1, and the NF-e flag,
    // series and contingency series expected afterwards.
    struct Caso {
        const char *saidaEntrada, *origem;
        int formulario;
        bool nfe;
        const char *serie, *contingencia;
    } casos[] = {
        {"S", "P", 10, true, "1", "900"},
        {"S", "Atendimento", 10, true, "1", "900"},
        {"S", "O", 20, false, "U", ""},
        {"S", "L", 20, false, "U", ""},
        {"S", "F", 20, false, "U", ""},
        {"S", "S", 20, false, "U", ""},
        {"S", "V", 30, false, "", ""},    // form without a header row: the flags
                                          // stay cleared
        {"E", "P", 10, true, "1", "900"}, // no entry model: the origin decides
        {"S", "X", -1, false, "", ""},
        {"S", "", -1, false, "", ""},
    };
    for (const auto &c : casos) {
        // A previous answer must not leak into the next one.
        dmGeralServer->SetbPbFormularioEhNFe(true);
        dmGeralServer->SetsPbSerieNFe(QStringLiteral("old"));
        EXPECT_EQ(dmGeral->BuscaFormularioNotas(QString::fromLatin1(c.saidaEntrada), QString::fromLatin1(c.origem)),
                  c.formulario)
            << c.origem;
        EXPECT_EQ(dmGeralServer->bPbFormularioEhNFe(), c.nfe) << c.origem;
        EXPECT_EQ(dmGeralServer->sPbSerieNFe(), QString::fromLatin1(c.serie)) << c.origem;
        EXPECT_EQ(dmGeralServer->sPbSerieNFeContingencia(), QString::fromLatin1(c.contingencia)) << c.origem;
    }
    EXPECT_TRUE(dialogos.Registros().empty());

    // Once an entry model is set, the entry direction takes form 40 while the outgoing direction
    // keeps the vehicle model 30.
    banco.Executa(QStringLiteral("update GER_REVENDA set MODELO_NFENTRADA = 40;"));
    EXPECT_EQ(dmGeral->BuscaFormularioNotas(QStringLiteral("E"), QStringLiteral("V")), 40);
    EXPECT_EQ(dmGeral->BuscaFormularioNotas(QStringLiteral("S"), QStringLiteral("V")), 30);
}

TEST_F(FormulariosNotas, BranchWithoutRowOrFormIsReported)
{
    // Branch 9 has no GER_REVENDA row, so the lookup answers −1 and shows error 2050 once.
    apl.SetRevenda(9);
    EXPECT_EQ(dmGeral->BuscaFormularioNotas(QStringLiteral("S"), QStringLiteral("P")), -1);
    EXPECT_EQ(dialogos.Textos(), QStringList{QStringLiteral(
                                     "[Erro 2050] A Revenda [9] não possui formulário de nota fiscal cadastrado.")});
    EXPECT_EQ(dialogos.Registros()[0].tipo, TMsgDlgType::mtError);
    dialogos.Limpa();
    // The series is found by form alone, so form 20 still gives "U" while branch 9 is current.
    EXPECT_EQ(dmGeral->BuscaSerieNota(20), QStringLiteral("U"));
    EXPECT_TRUE(dialogos.Registros().empty());
    // An unknown form answers an empty series and shows error 2064 with the form, company and
    // branch.
    EXPECT_EQ(dmGeral->BuscaSerieNota(77), QString());
    EXPECT_EQ(dialogos.Textos(),
              QStringList{QStringLiteral("[Erro 2064] Não foi encontrada a séria da nota fiscal,\r\n código do "
                                         "formulário [77], Empresa [1], Revenda [9]")});
}

TEST_F(FormulariosNotas, NumbersPerFormWithScannedInvoicesApart)
{
    // Cases run in order against shared counters: form 10 "N" gives 1 and 2, "S" starts its own
    // counter at 1, form 20 starts at 1, and an empty scan flag continues the "N" counter with 3.
    struct Caso {
        int formulario;
        const char *scan;
        int numero;
    } casos[] = {{10, "N", 1}, {10, "N", 2}, {10, "S", 1}, {20, "N", 1}, {10, "", 3}, {10, "S", 2}};
    for (const auto &c : casos)
        EXPECT_EQ(dmGeral->BuscaNumeroNF(c.formulario, QString::fromLatin1(c.scan)), c.numero)
            << c.formulario << c.scan;
    // GER_NUMERADOR keeps the next number to hand out: three numbers taken from form 10 leave 4,
    // two scanned ones leave 3, one from form 20 leaves 2.
    EXPECT_EQ(banco
                  .Valor(QStringLiteral("select PROXIMO_NUMERO from GER_NUMERADOR where EMPRESA = 1 and REVENDA = 2 "
                                        "and NUMERADOR = 'NUMERO_NOTA_10' and TABELA = 'FAT_MOVIMENTO_CAPA'"))
                  .toInt(),
              4);
    EXPECT_EQ(
        banco.Valor(QStringLiteral("select PROXIMO_NUMERO from GER_NUMERADOR where NUMERADOR = 'NUMERO_NOTA_SCAN_10'"))
            .toInt(),
        3);
    EXPECT_EQ(banco.Valor(QStringLiteral("select PROXIMO_NUMERO from GER_NUMERADOR where NUMERADOR = 'NUMERO_NOTA_20'"))
                  .toInt(),
              2);
}

// Two connections take 20 numbers each from the same counter through the overload that receives
// its own connection.
TEST_F(FormulariosNotas, TwoConnectionsAskingOneNumeratorGetDifferentNumbers)
{
    constexpr int kLinhas = 2;
    constexpr int kPorLinha = 20;
    const QList<int> numeros =
        teste::NumerosEmParalelo(conexao->SQLConnection, kLinhas, kPorLinha, [](TSQLConnection &propria) {
            return TdmGeralServer::BuscaNumeroNF(propria, 1, 2, 10, QStringLiteral("N"));
        });
    EXPECT_EQ(numeros.size(), kLinhas * kPorLinha);
    // All 40 numbers are distinct, and the next number on the main connection is 41, so no number
    // was skipped or handed out twice.
    EXPECT_EQ(QSet<int>(numeros.begin(), numeros.end()).size(), kLinhas * kPorLinha);
    EXPECT_EQ(dmGeral->BuscaNumeroNF(10, QStringLiteral("N")), kLinhas * kPorLinha + 1);
}

TEST_F(FormulariosNotas, IssuedNFeFolderMustExistOnlyWhenTheBranchIssuesNFe)
{
    // Cases: a branch using NF-e with an existing folder passes and empties the out value; with a
    // missing folder it fails and returns that path; a branch without NF-e passes either way.
    const QString existe = banco.Pasta();
    const QString falta = banco.Pasta() + QStringLiteral("/falta");
    struct Caso {
        const char *usaNfe;
        QString pasta;
        bool achou;
        QString devolvida;
    } casos[] = {{"S", existe, true, QString()}, {"S", falta, false, falta}, {"N", falta, true, QString()}};
    for (const auto &c : casos) {
        banco.Executa(QStringLiteral("update GER_REVENDA set USA_NFE = '%1', PASTA_NFE_EMITIDA = '%2';")
                          .arg(QLatin1String(c.usaNfe), c.pasta));
        // The out value is preset so the test shows it is always overwritten.
        QString pasta = QStringLiteral("lixo");
        EXPECT_EQ(dmGeral->AchouDirNFe(pasta), c.achou) << c.usaNfe << c.pasta.toStdString();
        EXPECT_EQ(pasta, c.devolvida);
    }
    // A branch without a GER_REVENDA row passes the check.
    apl.SetRevenda(9);
    QString pasta;
    EXPECT_TRUE(dmGeral->AchouDirNFe(pasta));
}
