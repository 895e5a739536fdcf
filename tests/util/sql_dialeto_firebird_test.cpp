/*
 * Runs statements rewritten by ConverteSQLParaSQLServer for the INTERBASE kind on an embedded
 * Firebird database, checking both that Firebird accepts the generated SQL and that the expanded
 * prices are correct. SetUp creates stock items with stored prices, parameter rows that pick a
 * price table for each price column per reseller, and price-table rows. Linhas converts a
 * statement with reseller 3, prepares it, optionally binds one value and returns each row as text.
 * Reseller 3 is passed in every case, so the parameter row for reseller 4 must never affect a
 * result.
 */
#include "util/sql_dialeto.h"

#include "tests/support/banco_teste.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <gtest/gtest.h>

using namespace ombrexa;

namespace {

// Price expansion runs for every database kind, so the statements it produces must run on the embedded Firebird.
class PrecoNoFirebird : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Firebird tables with only the columns the price look-up reads.
        banco.Executa(QStringLiteral(
            "CREATE TABLE PEC_ITEM_ESTOQUE (EMPRESA INTEGER, ITEM_ESTOQUE INTEGER, PRECO_PUBLICO_ATUAL NUMERIC(15,2),"
            " PRECO_GARANTIA NUMERIC(15,2), PRECO_ALTERNATIVO NUMERIC(15,2), PRECO_A_VISTA NUMERIC(15,2));"
            "CREATE TABLE PEC_PARAMETRO (EMPRESA INTEGER, REVENDA INTEGER, PRECO_PUBLICO_ATUAL INTEGER,"
            " PRECO_GARANTIA INTEGER, PRECO_ALTERNATIVO INTEGER, PRECO_A_VISTA INTEGER);"
            "CREATE TABLE PEC_TABELA_PRECO_ITEM (EMPRESA INTEGER, TABELA INTEGER, ITEM_ESTOQUE INTEGER, PRECO NUMERIC(15,2));"));
        // For reseller 3 the public price uses table 5, garantia 6, alternativo 7 and a vista 8.
        // So item 10's public price becomes 111 (table 5), item 20's a vista becomes 166 (table
        // 8), and any column without a matching table row falls back to the stored value. The 999
        // in table 9 belongs to reseller 4 only.
        banco.Executa(QStringLiteral(
            "INSERT INTO PEC_ITEM_ESTOQUE VALUES (1, 10, 100, 90, 80, 70);"
            "INSERT INTO PEC_ITEM_ESTOQUE VALUES (1, 20, 200, 190, 180, 170);"
            "INSERT INTO PEC_PARAMETRO VALUES (1, 3, 5, 6, 7, 8);"
            "INSERT INTO PEC_PARAMETRO VALUES (1, 4, 9, 9, 9, 9);"
            "INSERT INTO PEC_TABELA_PRECO_ITEM VALUES (1, 5, 10, 111);"
            "INSERT INTO PEC_TABELA_PRECO_ITEM VALUES (1, 8, 20, 166);"
            "INSERT INTO PEC_TABELA_PRECO_ITEM VALUES (1, 9, 10, 999);"));
    }

    // Every row of the rewritten statement, columns joined by "|".
    QStringList Linhas(const QString &sql, bool parametros = false, const QVariant &item = QVariant())
    {
        const QString convertido = ConverteSQLParaSQLServer(sql, QStringLiteral("INTERBASE"), 3, parametros);
        QSqlQuery q(banco.Conexao());
        QStringList r;
        // A prepare failure reports the converted text, so a bad rewrite shows exactly what
        // Firebird rejected.
        if (!q.prepare(convertido)) {
            ADD_FAILURE() << q.lastError().text().toStdString() << "\n" << convertido.toStdString();
            return r;
        }
        // Binds the first placeholder only when a value was given.
        if (item.isValid())
            q.bindValue(0, item);
        if (!q.exec()) {
            ADD_FAILURE() << q.lastError().text().toStdString() << "\n" << convertido.toStdString();
            return r;
        }
        while (q.next()) {
            QStringList colunas;
            for (int i = 0; i < q.record().count(); ++i)
                colunas << QString::number(q.value(i).toDouble());
            r << colunas.join(QLatin1Char('|'));
        }
        return r;
    }

    teste::BancoTeste banco{false};
};

} // namespace

TEST_F(PrecoNoFirebird, ConsultasReescritasExecutam)
{
    // Every case must run and match: item 20's public price keeps 200 because table 5 has no row
    // for it, and item 10's a vista and garantia keep 70 and 90 because tables 8 and 6 have none
    // for item 10. In the "> 150" case the expanded 111 for item 10 is filtered out.
    struct {
        const char *sql;
        QStringList linhas;
    } casos[] = {
        {"SELECT PIE.ITEM_ESTOQUE, PIE.PRECO_PUBLICO_ATUAL FROM PEC_ITEM_ESTOQUE PIE WHERE PIE.EMPRESA = 1 ORDER BY "
         "PIE.ITEM_ESTOQUE",
         {QStringLiteral("10|111"), QStringLiteral("20|200")}},
        {"SELECT P.PRECO_PUBLICO_ATUAL, P.ITEM_ESTOQUE FROM PEC_ITEM_ESTOQUE P WHERE P.PRECO_PUBLICO_ATUAL > 150 ORDER BY "
         "P.PRECO_PUBLICO_ATUAL",
         {QStringLiteral("200|20")}},
        {"SELECT PRECO_PUBLICO_ATUAL, ITEM_ESTOQUE FROM PEC_ITEM_ESTOQUE WHERE PRECO_PUBLICO_ATUAL > 0 ORDER BY ITEM_ESTOQUE",
         {QStringLiteral("111|10"), QStringLiteral("200|20")}},
        {"SELECT ITEMX.PRECO_A_VISTA FROM PEC_ITEM_ESTOQUE ITEMX WHERE ITEMX.ITEM_ESTOQUE = 20", {QStringLiteral("166")}},
        {"SELECT P.ITEM_ESTOQUE,P.PRECO_A_VISTA FROM PEC_ITEM_ESTOQUE P ORDER BY 1",
         {QStringLiteral("10|70"), QStringLiteral("20|166")}},
        {"SELECT P.PRECO_A_VISTA PRECO_A_VISTA FROM PEC_ITEM_ESTOQUE P WHERE P.ITEM_ESTOQUE = 10", {QStringLiteral("70")}},
        {"SELECT P.PRECO_GARANTIA, P.ITEM_ESTOQUE FROM PEC_ITEM_ESTOQUE P WHERE P.ITEM_ESTOQUE = 10", {QStringLiteral("90|10")}},
        {"SELECT P.ITEM_ESTOQUE, MAX(P.PRECO_GARANTIA)PRECO_GARANTIA FROM PEC_ITEM_ESTOQUE P GROUP BY P.ITEM_ESTOQUE",
         {QStringLiteral("10|90"), QStringLiteral("20|190")}},
        {"SELECT P.ITEM_ESTOQUE, P.PRECO_PUBLICO_ATUAL FROM PEC_ITEM_ESTOQUE P GROUP BY P.EMPRESA, P.ITEM_ESTOQUE, "
         "P.PRECO_PUBLICO_ATUAL",
         {QStringLiteral("10|111"), QStringLiteral("20|200")}},
        {"SELECT\r\n  PRECO_PUBLICO_ATUAL,\r\n ITEM_ESTOQUE FROM PEC_ITEM_ESTOQUE ORDER BY 2",
         {QStringLiteral("111|10"), QStringLiteral("200|20")}},
    };
    for (const auto &c : casos)
        EXPECT_EQ(Linhas(QString::fromUtf8(c.sql)), c.linhas) << c.sql;
}

TEST_F(PrecoNoFirebird, MarcadoresDeParametroFicamNoLugar)
{
    const QString sql = QStringLiteral("SELECT P.PRECO_A_VISTA FROM PEC_ITEM_ESTOQUE P WHERE P.ITEM_ESTOQUE = :ITEM");
    // :ITEM is bound to 20. With the flag, the a vista price comes from table 8 as 166; without
    // it, the stored 170 is returned.
    EXPECT_EQ(Linhas(sql, true, 20), QStringList{QStringLiteral("166")});
    EXPECT_EQ(Linhas(sql, false, 20), QStringList{QStringLiteral("170")}); // not expanded without the flag
}
