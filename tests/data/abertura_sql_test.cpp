#include "data/abertura_sql.h"
#include "platform/db/client_dataset.h"
#include "platform/db/sql_connection.h"
#include "platform/db/sql_dataset.h"
#include "tests/support/banco_teste.h"
#include "util/sql_dialeto.h"

#include <gtest/gtest.h>

using namespace ombrexa;

namespace {

// Builds a parameter list from name/value pairs in the order given, reading each name as Latin-1,
// so a test can write {{"EMPRESA", 1}}.
TParams Parametros(std::initializer_list<std::pair<const char *, QVariant>> lista)
{
    TParams p;
    for (const auto &[nome, valor] : lista)
        p.Add(QString::fromLatin1(nome), valor);
    return p;
}

// :EMPRESA appears twice here: once in the outer condition and once inside an exists sub-select.
// This lets the tests show that every marker of a parameter is written, and that a sub-select
// makes even the copies that skip plain statements write the values.
const QString kSubSelect = QStringLiteral(
    "select A.EMPRESA from GER_REVENDA A where A.EMPRESA = :EMPRESA and exists (select 1 from GER_EMPRESA B where "
    "B.EMPRESA = :EMPRESA)");

} // namespace

TEST(AberturaSql, OtherKindsOnlyRewrite)
{
    // The lower-case "sqlserver" falls in with the other kinds, so only the exact upper-case
    // "SQLSERVER" leads to values being written.
    for (const char *kind : {"INTERBASE", "ORACLE", "DB2", "sqlserver"}) {
        SCOPED_TRACE(kind);
        for (const TCopiaAbertura *copia : {&kAberturaGeralServer, &kAberturaConexaoServer, &kAberturaGeralBDServer,
                                            &kAberturaFuncoesGeraisServer, &kAberturaConexao}) {
            TParams p = Parametros({{"EMPRESA", 1}});
            const QString texto = TextoAbertura(kSubSelect, p, QString::fromLatin1(kind), 3, *copia);
            // The result must equal the plain dialect conversion, and the single parameter must
            // survive with its value.
            EXPECT_EQ(texto, ConverteSQLParaSQLServer(kSubSelect, QString::fromLatin1(kind), 3, false));
            ASSERT_EQ(p.Count(), 1);
            EXPECT_EQ(p[0].valor.toInt(), 1);
        }
    }
}

struct CasoCopia {
    const char *nome;
    const TCopiaAbertura *copia;
    // The cases with false keep both the text and the parameters when the statement has no
    // sub-select.
    bool escreve; // a parameterised statement without a sub-select gets its values written
};

TEST(AberturaSql, SqlServerWithoutSubSelectPerCopy)
{
    const QString comando = QStringLiteral("select * from GER_REVENDA where EMPRESA = :EMPRESA\nand REVENDA = :REVENDA");
    const CasoCopia casos[] = {
        {"geral", &kAberturaGeralServer, false},        {"conexao servidor", &kAberturaConexaoServer, false},
        {"geral bd", &kAberturaGeralBDServer, true},    {"funcoes gerais", &kAberturaFuncoesGeraisServer, true},
        {"conexao", &kAberturaConexao, true},           {"relatorios", &kAberturaRelatoriosServer, true},
    };
    for (const CasoCopia &c : casos) {
        SCOPED_TRACE(c.nome);
        TParams p = Parametros({{"EMPRESA", 1}, {"REVENDA", 2}});
        const QString texto = TextoAbertura(comando, p, QStringLiteral("SQLSERVER"), 3, *c.copia);
        if (c.escreve) {
            EXPECT_EQ(p.Count(), 0);
            // The line break before "and" in the command comes out as a single space in the
            // written text.
            EXPECT_TRUE(texto.contains(QLatin1String("EMPRESA = /*EMPRESA*/'1' and REVENDA = /*REVENDA*/'2'")))
                << texto.toStdString();
        } else {
            // A copy that does not write keeps both parameters and hands back text equal to the
            // input.
            EXPECT_EQ(p.Count(), 2);
            EXPECT_EQ(texto, comando);
        }
    }
}

TEST(AberturaSql, SubSelectWritesEveryMarkerOfTheParameter)
{
    TParams p = Parametros({{"EMPRESA", 1}});
    const QString texto = TextoAbertura(kSubSelect, p, QStringLiteral("SQLSERVER"), 3, kAberturaGeralServer);
    EXPECT_EQ(p.Count(), 0);
    // The expected text ends with a blank, which only some copies keep.
    const QString esperado = QStringLiteral(
        "select A.EMPRESA from GER_REVENDA A where A.EMPRESA = /*EMPRESA*/'1' and exists (select 1 from GER_EMPRESA B "
        "where B.EMPRESA = /*EMPRESA*/'1') ");
    EXPECT_EQ(texto, ConverteSQLParaSQLServer(esperado, QStringLiteral("SQLSERVER"), 3, false).trimmed());
    // Not trimmed in the copies that keep the trailing blank.
    TParams q = Parametros({{"EMPRESA", 1}});
    EXPECT_EQ(TextoAbertura(kSubSelect, q, QStringLiteral("SQLSERVER"), 3, kAberturaGeralBDServer),
              ConverteSQLParaSQLServer(esperado, QStringLiteral("SQLSERVER"), 3, false));
}

TEST(AberturaSql, EmptyValueKeepsItsMarker)
{
    // An empty value is not written: the text comes back unchanged and the parameter stays in the
    // list.
    TParams p = Parametros({{"EMPRESA", QString()}});
    EXPECT_EQ(TextoAbertura(kSubSelect, p, QStringLiteral("SQLSERVER"), 3, kAberturaGeralServer), kSubSelect);
    EXPECT_EQ(p.Count(), 1);
    // With another parameter written, the list is cleared all the same.
    const QString dois = QStringLiteral("select * from GER_REVENDA where EMPRESA = :EMPRESA and REVENDA = :REVENDA");
    TParams q = Parametros({{"EMPRESA", 1}, {"REVENDA", QString()}});
    const QString texto = TextoAbertura(dois, q, QStringLiteral("SQLSERVER"), 3, kAberturaGeralBDServer);
    EXPECT_EQ(q.Count(), 0);
    // REVENDA has been dropped from the list, yet its :REVENDA marker is left in the text
    // unfilled.
    EXPECT_TRUE(texto.contains(QLatin1String(":REVENDA"))) << texto.toStdString();
}

TEST(AberturaSql, ReopeningReplacesTheWrittenValues)
{
    const QString comando = QStringLiteral("SELECT * FROM OFI_SECAO WHERE EMPRESA = :EMPRESA AND REVENDA = :REVENDA");
    TParams p = Parametros({{"EMPRESA", 1}, {"REVENDA", 2}});
    const QString primeiro = TextoAbertura(comando, p, QStringLiteral("SQLSERVER"), 1, kAberturaRelatoriosServer);
    EXPECT_TRUE(primeiro.endsWith(QLatin1String("EMPRESA = /*EMPRESA*/'1' AND REVENDA = /*REVENDA*/'2'")))
        << primeiro.toStdString();
    TParams q = Parametros({{"EMPRESA", 3}, {"REVENDA", 4}});
    const QString segundo = TextoAbertura(primeiro, q, QStringLiteral("SQLSERVER"), 1, kAberturaRelatoriosServer);
    EXPECT_TRUE(segundo.contains(QLatin1String("EMPRESA = /*EMPRESA*/'3' ")));
    EXPECT_TRUE(segundo.endsWith(QLatin1String("REVENDA = /*REVENDA*/'4'")));
    // No trace of the first value may remain anywhere in the text.
    EXPECT_FALSE(segundo.contains(QLatin1String("'1'")));
    EXPECT_EQ(q.Count(), 0);
}

TEST(AberturaSql, QuotesInsideAValueCannotEndTheLiteral)
{
    const QString comando = QStringLiteral("select * from GER_USUARIO where LOGIN = :LOGIN");
    TParams p = Parametros({{"LOGIN", QStringLiteral("x' or '1'='1")}});
    const QString primeiro = TextoAbertura(comando, p, QStringLiteral("SQLSERVER"), 1, kAberturaGeralBDServer);
    // Each quote inside the value is doubled, so the whole value stays one literal: x' becomes
    // x''.
    EXPECT_TRUE(primeiro.endsWith(QLatin1String("LOGIN = /*LOGIN*/'x'' or ''1''=''1'"))) << primeiro.toStdString();
    // A later opening finds the end of the old literal past its doubled quotes.
    TParams q = Parametros({{"LOGIN", QStringLiteral("ANA")}});
    const QString segundo = TextoAbertura(primeiro, q, QStringLiteral("SQLSERVER"), 1, kAberturaGeralBDServer);
    EXPECT_TRUE(segundo.endsWith(QLatin1String("LOGIN = /*LOGIN*/'ANA'"))) << segundo.toStdString();
    // The absence of "or" shows that the whole old literal, doubled quotes included, was replaced.
    EXPECT_FALSE(segundo.contains(QLatin1String("or")));
}

TEST(AberturaSql, GeneralTwinRemembersAndRestoresTheText)
{
    TClientDataSet cache;
    CriaCacheComandos(cache);
    TSQLDataSet ds;
    ds.setObjectName(QStringLiteral("sdsTeste"));
    ds.SetCommandText(kSubSelect);
    ds.Params().Add(QStringLiteral("EMPRESA"), 5);
    // With a cache, the original text is stored under the dataset's object name before the values
    // are written.
    AplicaAbertura(ds, QStringLiteral("SQLSERVER"), 2, kAberturaGeralServer, &cache);
    EXPECT_EQ(ds.Params().Count(), 0);
    EXPECT_TRUE(ds.CommandText().contains(QLatin1String("/*EMPRESA*/'5'")));
    ASSERT_TRUE(cache.Locate(QStringLiteral("SDS"), {QStringLiteral("sdsTeste")}));
    EXPECT_EQ(cache.FieldByName(QStringLiteral("COMANDO"))->AsString(), kSubSelect);
    // The original text comes back, and the parameter list is rebuilt from its :EMPRESA marker.
    RestauraComando(ds, cache);
    EXPECT_EQ(ds.CommandText(), kSubSelect);
    ASSERT_EQ(ds.Params().Count(), 1);
    EXPECT_EQ(ds.Params()[0].nome, QStringLiteral("EMPRESA"));

    // A text of 20000 characters or more is not remembered: the dataset keeps its written text.
    TSQLDataSet longo;
    longo.setObjectName(QStringLiteral("sdsLongo"));
    QString texto = kSubSelect + QStringLiteral(" /*");
    texto += QString(kTamanhoMaximoComandoLembrado - texto.size() - 2, QLatin1Char('x')) + QStringLiteral("*/");
    ASSERT_EQ(texto.size(), kTamanhoMaximoComandoLembrado);
    longo.SetCommandText(texto);
    longo.Params().Add(QStringLiteral("EMPRESA"), 5);
    AplicaAbertura(longo, QStringLiteral("SQLSERVER"), 2, kAberturaGeralServer, &cache);
    EXPECT_FALSE(cache.Locate(QStringLiteral("SDS"), {QStringLiteral("sdsLongo")}));
    const QString escrito = longo.CommandText();
    RestauraComando(longo, cache);
    EXPECT_EQ(longo.CommandText(), escrito);
}

TEST(AberturaSql, ParameterNamesOutsideQuotesAndComments)
{
    // The quoted ':X', the commented :Y and the cast in D::int are skipped. The repeated :Empresa
    // is listed once, with its case kept, in order of first appearance.
    EXPECT_EQ(NomesParametros(QStringLiteral("select ':X', /* :Y */ A from T where A = :Empresa and B = :REVENDA "
                                             "and C = :Empresa and D::int = 1")),
              (QStringList{"Empresa", "REVENDA"}));
}

TEST(AberturaSql, RewrittenStatementRunsOnFirebird)
{
    // A real embedded Firebird database holding one company and one branch that match the
    // statement.
    teste::BancoTeste banco;
    banco.Executa(QStringLiteral("insert into GER_EMPRESA (EMPRESA, NOME) values (1, 'Um');"
                                 "insert into GER_REVENDA (EMPRESA, REVENDA, NOME) values (1, 2, 'Dois');"));
    TSQLConnection conexao;
    conexao.SetDriverName(QStringLiteral("Firebird"));
    conexao.Params() << QStringLiteral("DataBase=") + banco.Caminho() << QStringLiteral("User_Name=SYSDBA")
                     << QStringLiteral("Password=masterkey");
    TSQLDataSet ds;
    ds.SetSQLConnection(&conexao);
    ds.SetCommandText(kSubSelect);
    ds.Params().Add(QStringLiteral("EMPRESA"), 1);
    // The rewrite runs from the BeforeOpen hook on every Open. Since INTERBASE only gets the
    // dialect conversion, :EMPRESA is still bound as a parameter.
    ds.BeforeOpen = [](TDataSet &d) {
        AplicaAbertura(static_cast<TSQLDataSet &>(d), QStringLiteral("INTERBASE"), 2, kAberturaGeralServer);
    };
    ds.Open();
    // One row comes back, and the parameter list is still there after opening.
    EXPECT_EQ(ds.RecordCount(), 1);
    EXPECT_EQ(ds.Params().Count(), 1);
}
