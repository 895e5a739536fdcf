/*
 * Checks the exact text that MontaSubSelectPreco and ConverteSQLParaSQLServer produce.
 * MontaSubSelectPreco wraps a price column in coalesce over a look-up in the price table picked by
 * the reseller's parameter row, falling back to the item's own column. ConverteSQLParaSQLServer
 * expands those columns of PEC_ITEM_ESTOQUE for every database kind tested. For the SQLSERVER
 * kind, matched in any letter case, it also rewrites concatenation, aggregates, join conditions,
 * types and functions. The table-driven cases write expected expansions in shorthand that Expande
 * turns into full text, and the last test compares the VornUtilsComponentes copies with this
 * unit's functions.
 */
#include "util/sql_dialeto.h"
#include "util/vorn_utils_componentes.h"

#include "tests/support/impressao_qt.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace ombrexa;

namespace {

// Shorthand that defaults to reseller 3, the value used by every conversion in this file.
QString Preco(const char *coluna, const char *alias, int revenda = 3)
{
    return MontaSubSelectPreco(QString::fromLatin1(coluna), QString::fromLatin1(alias), revenda);
}

} // namespace

TEST(MontaSubSelectPreco, TextoExatoComAlias)
{
    // The generated text has fixed runs of blanks. ZZY aliases the price table and PPZ the
    // parameter table, and the parameter column named after the price column selects the table.
    // The look-up falls back to PIE.PRECO_GARANTIA and ends with the column name as its result
    // alias.
    const QString esperado = QStringLiteral(
        " coalesce((select PRECO            from PEC_TABELA_PRECO_ITEM ZZY                 inner join PEC_PARAMETRO "
        "PPZ on                           (PPZ.EMPRESA = ZZY.EMPRESA                        and PPZ.REVENDA = 3"
        "                       and PPZ.PRECO_GARANTIA = ZZY.TABELA)           where ZZY.EMPRESA      = PIE.EMPRESA"
        "             and ZZY.ITEM_ESTOQUE = PIE.ITEM_ESTOQUE),PIE.PRECO_GARANTIA) PRECO_GARANTIA");
    EXPECT_EQ(Preco("PRECO_GARANTIA", "PIE"), esperado);
}

TEST(MontaSubSelectPreco, SemAliasQualificaComATabela)
{
    // With no alias the item columns are qualified by the table name itself, and the reseller
    // number is inserted as written.
    const QString s = Preco("PRECO_A_VISTA", "", 12);
    EXPECT_TRUE(s.contains(QStringLiteral("PPZ.REVENDA = 12 ")));
    EXPECT_TRUE(s.contains(QStringLiteral("= PEC_ITEM_ESTOQUE.EMPRESA ")));
    EXPECT_TRUE(s.endsWith(QStringLiteral("),PEC_ITEM_ESTOQUE.PRECO_A_VISTA) PRECO_A_VISTA")));
}

TEST(ConverteSQLParaSQLServer, ExemploConcatenacao)
{
    // Each || becomes +, every non-literal operand is cast to varchar(1000), the quoted literal is
    // kept as is, and the blank before FROM is lost.
    EXPECT_EQ(ConverteSQLParaSQLServer(QStringLiteral("SELECT A.X || ' - ' || B.Y FROM T"), QStringLiteral("SQLSERVER"), 3, false),
              QStringLiteral("SELECT cast(A.X as varchar(1000))+' - '+cast(B.Y as varchar(1000))FROM T"));
}

TEST(ConverteSQLParaSQLServer, ExemploColunaDePreco)
{
    const QString sql = QStringLiteral(
        "SELECT PIE.ITEM_ESTOQUE, PIE.PRECO_PUBLICO_ATUAL FROM PEC_ITEM_ESTOQUE PIE WHERE PIE.EMPRESA = 1");
    // The qualified price column is replaced by the whole look-up, including its trailing alias;
    // the three non-SQL Server kinds give the same text.
    const QString esperado = QStringLiteral("SELECT PIE.ITEM_ESTOQUE, ") + Preco("PRECO_PUBLICO_ATUAL", "PIE")
        + QStringLiteral(" FROM PEC_ITEM_ESTOQUE PIE WHERE PIE.EMPRESA = 1");
    for (const char *banco : {"INTERBASE", "ORACLE", "DB2"})
        EXPECT_EQ(ConverteSQLParaSQLServer(sql, QString::fromLatin1(banco), 3, false), esperado) << banco;
    // Confirms that the expected text ends in the fallback column followed by the alias.
    EXPECT_TRUE(esperado.contains(QStringLiteral("PIE.PRECO_PUBLICO_ATUAL) PRECO_PUBLICO_ATUAL FROM")));
}

TEST(ConverteSQLParaSQLServer, ExemploAgregadoSobreSubSelect)
{
    const QString sql = QStringLiteral("SELECT A.CODIGO, SUM((SELECT SUM(B.VALOR) FROM ITEM B WHERE B.CODIGO = "
                                       "A.CODIGO)) FROM CAPA A GROUP BY A.CODIGO");
    // The correlated subselect inside SUM becomes a grouped derived table T1 joined with left
    // outer join. Its correlation condition B.CODIGO = A.CODIGO leaves the subselect's WHERE and
    // turns into the join condition, and the aggregate then reads T1.VALOR.
    EXPECT_EQ(ConverteSQLParaSQLServer(sql, QStringLiteral("SQLSERVER"), 3, false),
              QStringLiteral("SELECT A.CODIGO, SUM((T1.VALOR)) FROM CAPA A  left outer join (select B.CODIGO,  "
                             "SUM(B.VALOR) VALOR  FROM ITEM B  Group by B.CODIGO) T1 on ( T1.CODIGO = "
                             "A.CODIGO)GROUP BY A.CODIGO"));
}

namespace {

struct Caso {
    const char *nome;
    // The database kind passed as the second argument of the conversion.
    const char *banco;
    // Passed as the conversion's last flag; statements with :NAME markers are expanded only when
    // it is set.
    bool parametros;
    const char *entrada;
    // "<COLUNA:ALIAS>" stands for MontaSubSelectPreco(COLUNA, ALIAS, 3), "[COLUNA:ALIAS]" for the same look-up
    // without the column name at its end (an expression inside a condition or an ordering).
    const char *esperado;
};

// Turns the shorthand in an expected string into full text. It repeatedly takes the earliest '<'
// or '[', splits its contents at ':' into column and alias, and replaces the whole bracketed span
// with the look-up for reseller 3. The look-up contains neither marker character, so the loop ends
// once every marker has been replaced.
QString Expande(const char *molde)
{
    QString r = QString::fromUtf8(molde);
    for (;;) {
        const qsizetype a = r.indexOf(QLatin1Char('<'));
        const qsizetype b = r.indexOf(QLatin1Char('['));
        // i is the smaller of the two positions that were found, or -1 when neither character
        // remains.
        const qsizetype i = a < 0 ? b : (b < 0 ? a : std::min(a, b));
        if (i < 0)
            return r;
        const bool comNome = r[i] == QLatin1Char('<');
        // The matching closing character is searched from i onward, so '<' pairs with '>' and '['
        // with ']'.
        const qsizetype f = r.indexOf(comNome ? QLatin1Char('>') : QLatin1Char(']'), i);
        // An empty alias, as in "<PRECO_PUBLICO_ATUAL:>", gives an empty second part, the case
        // where columns are qualified by the table name.
        const QStringList partes = r.mid(i + 1, f - i - 1).split(QLatin1Char(':'));
        QString consulta = MontaSubSelectPreco(partes[0], partes[1], 3);
        // Drops the trailing column name but keeps the blank before it, so "[PRECO_A_VISTA:P] > 0"
        // expands to text ending in "P.PRECO_A_VISTA)  > 0" with two blanks.
        if (!comNome)
            consulta.chop(partes[0].size());
        r.replace(i, f - i + 1, consulta);
    }
}

// The rules these cases pin down: a statement that already names PEC_TABELA_PRECO_ITEM, or a
// column following "(", is left unexpanded. Columns after the last GROUP BY stay as written. A
// bare qualified PRECO_GARANTIA is expanded only when a comma follows it. A :NAME marker blocks
// expansion unless the flag is set. CRLF becomes blanks, and the look-up's leading blank takes the
// place of the one before an unqualified column. Several aggregate subselects add their joins last
// first, T2 before T1. An uncorrelated subselect stays as it is.
const Caso kCasos[] = {
    // Price expansion, every kind.
    {"sem tabela de itens", "INTERBASE", false, "SELECT X.PRECO_PUBLICO_ATUAL FROM OUTRA X", "SELECT X.PRECO_PUBLICO_ATUAL FROM OUTRA X"},
    {"qualificada no select, na condicao e na ordem", "ORACLE", false,
     "SELECT P.PRECO_PUBLICO_ATUAL, P.ITEM_ESTOQUE FROM PEC_ITEM_ESTOQUE P WHERE P.PRECO_PUBLICO_ATUAL > 0 ORDER BY P.PRECO_PUBLICO_ATUAL",
     "SELECT <PRECO_PUBLICO_ATUAL:P>, P.ITEM_ESTOQUE FROM PEC_ITEM_ESTOQUE P WHERE [PRECO_PUBLICO_ATUAL:P] > 0 ORDER BY [PRECO_PUBLICO_ATUAL:P]"},
    {"alias longo inteiro", "INTERBASE", false, "SELECT ITEMX.PRECO_PUBLICO_ATUAL FROM PEC_ITEM_ESTOQUE ITEMX",
     "SELECT <PRECO_PUBLICO_ATUAL:ITEMX> FROM PEC_ITEM_ESTOQUE ITEMX"},
    {"alias colado na virgula", "INTERBASE", false, "SELECT P.ITEM_ESTOQUE,P.PRECO_A_VISTA FROM PEC_ITEM_ESTOQUE P",
     "SELECT P.ITEM_ESTOQUE,<PRECO_A_VISTA:P> FROM PEC_ITEM_ESTOQUE P"},
    {"uso sem alias", "DB2", false, "SELECT PRECO_PUBLICO_ATUAL, ITEM_ESTOQUE FROM PEC_ITEM_ESTOQUE WHERE PRECO_PUBLICO_ATUAL > 0",
     "SELECT<PRECO_PUBLICO_ATUAL:>, ITEM_ESTOQUE FROM PEC_ITEM_ESTOQUE WHERE[PRECO_PUBLICO_ATUAL:] > 0"},
    {"depois de parentese nao expande", "INTERBASE", false,
     "SELECT P.ITEM_ESTOQUE, MAX(P.PRECO_GARANTIA)PRECO_GARANTIA FROM PEC_ITEM_ESTOQUE P GROUP BY P.ITEM_ESTOQUE",
     "SELECT P.ITEM_ESTOQUE, MAX(P.PRECO_GARANTIA) PRECO_GARANTIA FROM PEC_ITEM_ESTOQUE P GROUP BY P.ITEM_ESTOQUE"},
    {"depois do ultimo GROUP BY nao expande", "INTERBASE", false,
     "SELECT P.PRECO_ALTERNATIVO, COUNT(*) FROM PEC_ITEM_ESTOQUE P GROUP BY P.PRECO_ALTERNATIVO",
     "SELECT <PRECO_ALTERNATIVO:P>, COUNT(*) FROM PEC_ITEM_ESTOQUE P GROUP BY P.PRECO_ALTERNATIVO"},
    {"garantia qualificada so antes de virgula", "INTERBASE", false, "SELECT P.PRECO_GARANTIA FROM PEC_ITEM_ESTOQUE P",
     "SELECT P.PRECO_GARANTIA FROM PEC_ITEM_ESTOQUE P"},
    {"garantia qualificada com virgula", "INTERBASE", false, "SELECT P.PRECO_GARANTIA, P.ITEM_ESTOQUE FROM PEC_ITEM_ESTOQUE P",
     "SELECT <PRECO_GARANTIA:P>, P.ITEM_ESTOQUE FROM PEC_ITEM_ESTOQUE P"},
    {"alias explicito mantido", "INTERBASE", false, "SELECT P.PRECO_A_VISTA PRECO_A_VISTA FROM PEC_ITEM_ESTOQUE P",
     "SELECT [PRECO_A_VISTA:P] PRECO_A_VISTA FROM PEC_ITEM_ESTOQUE P"},
    {"ja expandida", "INTERBASE", false,
     "SELECT P.PRECO_A_VISTA FROM PEC_ITEM_ESTOQUE P, PEC_TABELA_PRECO_ITEM PTP WHERE PTP.ITEM_ESTOQUE = P.ITEM_ESTOQUE",
     "SELECT P.PRECO_A_VISTA FROM PEC_ITEM_ESTOQUE P, PEC_TABELA_PRECO_ITEM PTP WHERE PTP.ITEM_ESTOQUE = P.ITEM_ESTOQUE"},
    {"parametros sem a flag", "INTERBASE", false, "SELECT P.PRECO_A_VISTA FROM PEC_ITEM_ESTOQUE P WHERE P.EMPRESA = :EMPRESA",
     "SELECT P.PRECO_A_VISTA FROM PEC_ITEM_ESTOQUE P WHERE P.EMPRESA = :EMPRESA"},
    {"parametros com a flag ficam no lugar", "INTERBASE", true,
     "SELECT P.PRECO_A_VISTA FROM PEC_ITEM_ESTOQUE P WHERE P.EMPRESA = :EMPRESA",
     "SELECT <PRECO_A_VISTA:P> FROM PEC_ITEM_ESTOQUE P WHERE P.EMPRESA = :EMPRESA"},
    {"quebras de linha e brancos duplos", "INTERBASE", false,
     "SELECT\r\n  PRECO_PUBLICO_ATUAL,\r\n ITEM_ESTOQUE FROM PEC_ITEM_ESTOQUE",
     "SELECT<PRECO_PUBLICO_ATUAL:>,  ITEM_ESTOQUE FROM PEC_ITEM_ESTOQUE"},
    {"outro banco em minusculas so expande", "sqlserverx", false, "SELECT A.X || B.Y FROM T", "SELECT A.X || B.Y FROM T"},

    // SQL Server rewrite.
    {"count com branco", "sqlserver", false, "select Count (*) ,max (A.X) from T A", "select COUNT(*) ,MAX(A.X) from T A"},
    {"agregados simples em maiusculas", "SQLSERVER", false, "select sum(a.x), min(a.y) from capa a",
     "select SUM(a.x), MIN(a.y) from capa a"},
    {"condicoes de juncao entre parenteses", "SQLSERVER", false,
     "SELECT A.X FROM CAPA A LEFT JOIN ITEM B ON A.X = B.X LEFT JOIN OUTRO C ON B.Y = C.Y WHERE A.Z = 1",
     "SELECT A.X FROM CAPA A LEFT JOIN ITEM B ON (A.X = B.X) LEFT JOIN OUTRO C ON (B.Y = C.Y) WHERE A.Z = 1"},
    {"RIGTH encerra a condicao", "SQLSERVER", false,
     "SELECT A.X FROM CAPA A INNER JOIN ITEM B ON A.X = B.X RIGTH JOIN C ON C.X = B.X WHERE A.Z = 1",
     "SELECT A.X FROM CAPA A INNER JOIN ITEM B ON (A.X = B.X) RIGTH JOIN C ON (C.X = B.X) WHERE A.Z = 1"},
    {"RIGHT nao encerra a condicao", "SQLSERVER", false,
     "SELECT A.X FROM CAPA A INNER JOIN ITEM B ON A.X = B.X RIGHT JOIN C ON C.X = B.X WHERE A.Z = 1",
     "SELECT A.X FROM CAPA A INNER JOIN ITEM B ON (A.X = B.X RIGHT JOIN C ON C.X = B.X) WHERE A.Z = 1"},
    {"condicao ja entre parenteses", "SQLSERVER", false,
     "SELECT A.X FROM CAPA A INNER JOIN ITEM B ON (A.X = B.X) INNER JOIN C ON (C.X = B.X) WHERE A.Z = 1",
     "SELECT A.X FROM CAPA A INNER JOIN ITEM B ON(A.X = B.X) INNER JOIN C ON (C.X = B.X) WHERE A.Z = 1"},
    {"dois agregados sobre sub-selects", "SQLSERVER", false,
     "SELECT A.CODIGO, SUM((SELECT SUM(B.VALOR) FROM ITEM B WHERE B.CODIGO = A.CODIGO)), MAX((SELECT MAX(C.DATA) FROM "
     "OUTRO C WHERE C.CODIGO = A.CODIGO AND C.TIPO = 1)) FROM CAPA A GROUP BY A.CODIGO",
     "SELECT A.CODIGO, SUM((T1.VALOR)), MAX((T2.VALOR)) FROM CAPA A  left outer join (select C.CODIGO, MAX(C.DATA) VALOR  "
     "FROM OUTRO C WHERE C.TIPO = 1 Group by C.CODIGO) T2 on ( T2.CODIGO = A.CODIGO ) left outer join (select B.CODIGO,  "
     "SUM(B.VALOR) VALOR  FROM ITEM B  Group by B.CODIGO) T1 on ( T1.CODIGO = A.CODIGO)GROUP BY A.CODIGO"},
    {"distinct fica a frente", "SQLSERVER", false,
     "SELECT A.CODIGO, COUNT((SELECT DISTINCT B.TIPO FROM ITEM B WHERE B.CODIGO = A.CODIGO)) FROM CAPA A",
     "SELECT A.CODIGO, COUNT((T1.VALOR)) FROM CAPA A left outer join (select distinct B.CODIGO, B.TIPO  VALOR FROM ITEM B ) "
     "T1 on ( T1.CODIGO = A.CODIGO)"},
    {"sub-select sem correlacao fica como esta", "SQLSERVER", false,
     "SELECT A.X, SUM((SELECT SUM(B.V) FROM ITEM B WHERE B.Y = 1)) FROM CAPA A",
     "SELECT A.X, SUM((SELECT SUM(B.V) FROM ITEM B WHERE B.Y = 1)) FROM CAPA A"},
    {"literal com brancos nao e convertido", "SQLSERVER", false, "SELECT A.X || ' / ' || B.Y FROM T",
     "SELECT cast(A.X as varchar(1000))+' / '+cast(B.Y as varchar(1000))FROM T"},
    {"coalesce no meio e no fim", "SQLSERVER", false, "SELECT A.X || COALESCE(B.Y, '') || C.Z || COALESCE(D.W, '') FROM T",
     "SELECT cast(A.X as varchar(1000))+COALESCE(B.Y, '')+cast(C.Z as varchar(1000))+cast (COALESCE(D.W, '') as "
     "varchar(1000)) FROM T"},
    {"tipos e funcoes", "SQLSERVER", false,
     "SELECT CAST(A.X AS DATE), CURRENT_DATE, CAST(A.Y AS NUMBER(10)), SUBSTR(A.Z, 1, 2) FROM T",
     "SELECT CAST(A.X AS DATETIME), CURRENT_TIMESTAMP, CAST(A.Y AS NUMERIC(10)), SUBSTRING( A.Z, 1, 2) FROM T"},
    {"marcadores de parametro intactos", "SQLSERVER", false, "SELECT A.X FROM T A WHERE A.DATA = :DATA AND A.EMPRESA = :EMPRESA",
     "SELECT A.X FROM T A WHERE A.DATA = :DATA AND A.EMPRESA = :EMPRESA"},
    {"preco e depois SQL Server", "SQLSERVER", false, "SELECT P.PRECO_A_VISTA FROM PEC_ITEM_ESTOQUE P",
     "SELECT <PRECO_A_VISTA:P> FROM PEC_ITEM_ESTOQUE P"},
    {"vazio", "SQLSERVER", false, "", ""},
};

} // namespace

TEST(ConverteSQLParaSQLServer, Casos)
{
    for (const Caso &c : kCasos) {
        QString r;
        // Uses the form that writes its result into r.
        ConverteSQLParaSQLServer(QString::fromUtf8(c.entrada), QString::fromLatin1(c.banco), 3, c.parametros, r);
        // c.nome identifies which table entry failed.
        EXPECT_EQ(r, Expande(c.esperado)) << c.nome;
    }
}

TEST(ConverteSQLParaSQLServer, VariacaoDosComponentes)
{
    struct {
        const char *entrada;
        const char *esperado;
    } casos[] = {
        {"select count (*) ,max (A.X), SUM  (A.Y) from T A", "select COUNT(*) ,MAX(A.X), SUM(A.Y) from T A"},
        {"SELECT A.X FROM CAPA A INNER JOIN ITEM B ON (A.X = B.X) INNER JOIN C ON C.X = B.X",
         "SELECT A.X FROM CAPA A INNER JOIN ITEM B ON(A.X = B.X) INNER JOIN C ON (C.X = B.X)"},
        {"SELECT A.X FROM CAPA A INNER JOIN ITEM B ON (A.X = B.X)", "SELECT A.X FROM CAPA A INNER JOIN ITEM B ON(A.X = B.X)"},
    };
    for (const auto &c : casos) {
        EXPECT_EQ(VornUtilsComponentes::ConverteSQLParaSQLServer(QString::fromUtf8(c.entrada), QStringLiteral("SQLSERVER"), 3, false),
                  QString::fromUtf8(c.esperado))
            << c.entrada;
    }
    // The price copy behaves as the unit's.
    const QString sql = QStringLiteral("SELECT P.PRECO_A_VISTA FROM PEC_ITEM_ESTOQUE P");
    // Both price helpers of the component copy must give the same text as this unit's for the same
    // input and reseller.
    EXPECT_EQ(VornUtilsComponentes::MontaSQLTabelaPreco(sql, 3, false), MontaSQLTabelaPreco(sql, 3, false));
    EXPECT_EQ(VornUtilsComponentes::MontaSubSelectPreco(QStringLiteral("PRECO_A_VISTA"), QStringLiteral("P"), 3),
              MontaSubSelectPreco(QStringLiteral("PRECO_A_VISTA"), QStringLiteral("P"), 3));
}
