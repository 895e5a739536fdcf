#include "platform/core/exception.h"
#include "platform/db/client_dataset.h"
#include "platform/db/driver_firebird.h"
#include "platform/db/provider.h"
#include "platform/db/sql_connection.h"
#include "platform/db/sql_dataset.h"
#include "tests/support/banco_teste.h"

#include <QSqlError>
#include <QSqlQuery>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace ombrexa;

namespace {

class DriverTeste : public ::testing::Test {
protected:
    void SetUp() override
    {
        banco.Executa(QStringLiteral(
            "create table R (ID integer not null primary key, I integer, G bigint, N numeric(15,2), D double precision,"
            " DT date, H time, TS timestamp, TX varchar(20), C char(4), B blob, BT blob sub_type text)"));
        conexao.SetDriverName(QStringLiteral("Firebird"));
        conexao.Params() = QStringList{QStringLiteral("DataBase=") + banco.Caminho(),
                                       QStringLiteral("User_Name=SYSDBA"), QStringLiteral("Password=x")};
        conexao.Open();
    }

    DriverFirebird *Driver() const { return qobject_cast<DriverFirebird *>(conexao.Banco().driver()); }

    teste::BancoTeste banco;
    TSQLConnection conexao;
};

QByteArray Binario(int n)
{
    QByteArray b(n, '\0');
    for (int i = 0; i < n; ++i)
        b[i] = static_cast<char>(i * 7 % 256);
    return b;
}

// Fixed-width text comes back padded to its width in bytes (four per character in UTF8).
QString PreenchidoAteBytes(const QString &texto, int bytes)
{
    return texto + QString(bytes - static_cast<int>(texto.toUtf8().size()), QLatin1Char(' '));
}

// A look-up and the rows it must find.
struct CasoBusca {
    const char *sql;
    QVariantList valores;
    QList<int> ids;
};

// Each look-up through a query of its own and through one dataset kept for them all, as the program reads.
void ConfereBuscas(TSQLConnection &conexao, const std::vector<CasoBusca> &casos)
{
    TSQLDataSet sds;
    sds.SetSQLConnection(&conexao);
    for (const CasoBusca &caso : casos) {
        SCOPED_TRACE(std::string(caso.sql) + " / " + caso.valores.value(0).toString().left(30).toStdString() + " (" +
                     caso.valores.value(0).typeName() + ")");
        QSqlQuery q(conexao.Banco());
        ASSERT_TRUE(q.prepare(QString::fromUtf8(caso.sql)));
        for (const QVariant &v : caso.valores)
            q.addBindValue(v);
        QList<int> ids;
        try {
            if (!q.exec())
                throw EDatabaseError(TextoErroSql(q.lastError()));
            while (LeProximaLinha(q))
                ids << q.value(0).toInt();
            EXPECT_EQ(ids, caso.ids);
        } catch (const EDatabaseError &e) {
            ADD_FAILURE() << e.Message().toStdString();
        }

        sds.Close();
        sds.SetCommandText(QString::fromUtf8(caso.sql));
        sds.Params().Clear();
        for (const QVariant &v : caso.valores)
            sds.Params().Add(QString(), v);
        try {
            sds.Open();
            EXPECT_EQ(sds.RecordCount(), caso.ids.size());
        } catch (const EDatabaseError &e) {
            ADD_FAILURE() << "dataset: " << e.Message().toStdString();
        }
    }
}

// Columns that measure their texts otherwise: a collation (whose id the engine describes in the high byte of the
// parameter's character set), a one-byte set, bytes, and plain UTF8.
void CriaTabelaConjuntos(teste::BancoTeste &banco)
{
    banco.Executa(QStringLiteral(
        "create table S (ID integer not null primary key, CI varchar(10) character set UTF8 collate UNICODE_CI,"
        " N varchar(5) character set NONE, O varchar(5) character set OCTETS, U varchar(5) character set UTF8);"
        "create index IX_S_CI on S (CI);"
        "insert into S (ID, CI, N, O, U) values (1, 'ABC', 'ab', 'ab', 'ab');"
        "insert into S (ID, CI, N, O, U) values (2, 'Ação', 'çã', x'0102', 'ção');"
        "insert into S (ID, O) values (3, x'FFFE')"));
}

struct LinhaTipos {
    const char *caso;
    QVariantList valores; // I, G, N, D, DT, H, TS, TX, C, B, BT (null QVariant = NULL)
    QVariantList esperados;
};

} // namespace

TEST_F(DriverTeste, TypesRoundTripThroughStatementsPreparedOnceAcrossTransactions)
{
    const QDateTime momento(QDate(2026, 2, 28), QTime(23, 59, 58, 123));
    const QString acentos = QStringLiteral("Ação à São Tomé ç");
    const QByteArray grande = Binario(100000); // more than one blob segment
    const std::vector<LinhaTipos> casos = {
        {"valores comuns",
         {42, Q_INT64_C(9000000000), 1234.56, 0.125, QDate(2024, 1, 31), QTime(8, 5, 3, 250), momento, acentos,
          QStringLiteral("AB"), Binario(300), acentos},
         {42, Q_INT64_C(9000000000), 1234.56, 0.125, QDate(2024, 1, 31), QTime(8, 5, 3, 250), momento, acentos,
          PreenchidoAteBytes(QStringLiteral("AB"), 16), Binario(300), acentos.toUtf8()}},
        {"extremos",
         {-2147483647 - 1, Q_INT64_C(-9223372036854775807), -0.01, -1.5e300, QDate(1858, 11, 17), QTime(0, 0),
          QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59, 999)), QString(QStringLiteral("")),
          QStringLiteral("ÇÃÕÉ"), grande, QByteArray("")},
         {-2147483647 - 1, Q_INT64_C(-9223372036854775807), -0.01, -1.5e300, QDate(1858, 11, 17), QTime(0, 0),
          QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59, 999)), QStringLiteral(""),
          PreenchidoAteBytes(QStringLiteral("ÇÃÕÉ"), 16),
          grande, QByteArray("")}},
        {"nulos",
         QVariantList(11, QVariant()),
         QVariantList(11, QVariant())},
    };

    TSQLDataSet insere;
    insere.SetSQLConnection(&conexao);
    insere.SetCommandText(QStringLiteral(
        "insert into R (ID, I, G, N, D, DT, H, TS, TX, C, B, BT) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    TSQLDataSet le;
    le.SetSQLConnection(&conexao);
    le.SetCommandText(QStringLiteral("select I, G, N, D, DT, H, TS, TX, C, B, BT from R where ID = ?"));
    QSqlQuery direta(conexao.Banco());
    ASSERT_TRUE(direta.prepare(QStringLiteral("select I, G, N, D, DT, H, TS, TX, C, B, BT from R where ID = ?")));

    const quint64 antes = Driver()->Preparacoes();
    int id = 0;
    for (const LinhaTipos &caso : casos) {
        SCOPED_TRACE(caso.caso);
        ++id;
        conexao.StartTransaction();
        insere.Params().Clear();
        insere.Params().Add(QString(), id);
        for (const QVariant &v : caso.valores)
            insere.Params().Add(QString(), v);
        EXPECT_EQ(insere.ExecSQL(), 1);
        conexao.Commit();

        conexao.StartTransaction();
        direta.addBindValue(id);
        ASSERT_TRUE(direta.exec()) << direta.lastError().text().toStdString();
        ASSERT_TRUE(direta.next()) << direta.lastError().text().toStdString();
        for (int c = 0; c < caso.esperados.size(); ++c) {
            SCOPED_TRACE(c);
            const QVariant lido = direta.value(c);
            if (caso.esperados[c].isNull()) {
                EXPECT_TRUE(lido.isNull());
                EXPECT_TRUE(direta.isNull(c));
                continue;
            }
            EXPECT_EQ(lido.typeId(), caso.esperados[c].typeId());
            EXPECT_EQ(lido, caso.esperados[c]);
        }
        EXPECT_FALSE(direta.next());
        conexao.Commit();

        // The datasets read in a transaction of their own when none is open.
        le.Close();
        le.Params().Clear();
        le.Params().Add(QString(), id);
        le.Open();
        ASSERT_EQ(le.RecordCount(), 1);
        EXPECT_EQ(le.FieldByName(QStringLiteral("TX"))->Value(), caso.esperados[7]);
        EXPECT_EQ(le.FieldByName(QStringLiteral("C"))->IsNull(), caso.esperados[8].isNull());
    }
    // One preparation per statement text, whatever the transaction it ran in.
    EXPECT_EQ(Driver()->Preparacoes() - antes, 2u);
    EXPECT_EQ(banco.Conta(QStringLiteral("R")), 3);
    EXPECT_EQ(banco.Valor(QStringLiteral("select TX from R where ID = 1")).toString(), acentos);
}

TEST_F(DriverTeste, EngineErrorsKeepTheirTextAndCode)
{
    struct Caso {
        const char *sql;
        QVariantList valores;
        const char *codigo;
        const char *trecho;
    };
    banco.Executa(QStringLiteral("insert into R (ID, TX) values (1, 'um')"));
    const std::vector<Caso> casos = {
        {"insert into R (ID) values (?)", {1}, "-803", "violation of PRIMARY or UNIQUE KEY constraint"},
        {"selec ID from R", {}, "-104", "Token unknown"},
        {"select ID from NAO_EXISTE", {}, "-204", "NAO_EXISTE"},
        {"insert into R (ID, TX) values (?, ?)", {2, QStringLiteral("texto longo demais para vinte")}, "-802",
         "string right truncation"},
        {"insert into R (ID, I) values (?, ?)", {3, QStringLiteral("x")}, "", "conversion"},
    };
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.sql);
        QSqlQuery q(conexao.Banco());
        bool ok = q.prepare(QString::fromUtf8(caso.sql));
        if (ok) {
            for (const QVariant &v : caso.valores)
                q.addBindValue(v);
            ok = q.exec();
        }
        EXPECT_FALSE(ok);
        if (QByteArray(caso.codigo).size() > 0) {
            EXPECT_EQ(q.lastError().nativeErrorCode(), QString::fromLatin1(caso.codigo));
        }
        EXPECT_TRUE(TextoErroSql(q.lastError()).contains(QString::fromUtf8(caso.trecho), Qt::CaseInsensitive))
            << TextoErroSql(q.lastError()).toStdString();
    }
    // A failed statement leaves nothing behind and the connection usable.
    EXPECT_EQ(banco.Conta(QStringLiteral("R")), 1);
    QSqlQuery q(conexao.Banco());
    ASSERT_TRUE(q.exec(QStringLiteral("select count(*) from R")));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), 1);
}

// An error that the engine raises only while it hands out rows (a later row divides by zero, the first row's value
// overflows its type) fails the query in every reader, never ends its rows early as if they were all, and leaves the
// statement ready for the next opening.
TEST_F(DriverTeste, AnErrorWhileRowsAreFetchedFailsTheQueryInEveryReader)
{
    banco.Executa(QStringLiteral("insert into R (ID, I) values (0, 1);"
                                 "insert into R (ID, I) values (1, 1);"
                                 "insert into R (ID, I) values (2, 100000)"));
    struct Caso {
        const char *sql;
        const char *trecho;
    };
    const Caso casos[] = {
        {"select 10 / (2 - ID) from R order by ID", "divide by zero"},
        {"select cast(I as smallint) from R order by ID desc", "overflow"},
    };
    TSQLDataSet sds;
    sds.SetSQLConnection(&conexao);
    TDataSetProvider dsp;
    dsp.SetDataSet(&sds);
    dsp.SetOptions(poAllowCommandText);
    TClientDataSet cds;
    cds.SetProvider(&dsp);
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.sql);
        const QString sql = QString::fromUtf8(caso.sql);
        auto falha = [&](auto &&abre) {
            try {
                abre();
            } catch (const EDatabaseError &e) {
                return e.Message();
            }
            return QStringLiteral("(no error)");
        };
        QSqlQuery q(conexao.Banco());
        ASSERT_TRUE(q.exec(sql));
        EXPECT_THAT(falha([&] {
                        while (LeProximaLinha(q)) {
                        }
                    }).toStdString(),
                    ::testing::HasSubstr(caso.trecho));
        sds.SetCommandText(sql);
        EXPECT_THAT(falha([&] { sds.Open(); }).toStdString(), ::testing::HasSubstr(caso.trecho));
        EXPECT_FALSE(sds.Active());
        cds.SetCommandText(sql);
        EXPECT_THAT(falha([&] { cds.Open(); }).toStdString(), ::testing::HasSubstr(caso.trecho));
        EXPECT_FALSE(cds.Active());
    }
    // The same dataset opens a sound query afterwards, all its rows there.
    sds.SetCommandText(QStringLiteral("select ID from R order by ID"));
    sds.Open();
    EXPECT_EQ(sds.RecordCount(), 3);
}

// The engine gives a "?" the type of the column it meets, so a longer text used to be refused ("string right
// truncation", on opening or only once a row reached the comparison). It compares as SQL compares it now, in every
// reader: no row for "=", "IN", STARTING WITH or CONTAINING, a LIKE pattern with wildcards still matches, trailing
// blanks still match, and the column's index still serves.
TEST_F(DriverTeste, TextLongerThanItsColumnComparesAsSQLDoes)
{
    banco.Executa(QStringLiteral("create index IX_R_TX on R (TX);"
                                 "insert into R (ID, TX, C) values (1, '12345678901234567890', 'ABCD');"
                                 "insert into R (ID, TX, C) values (2, 'ação', 'AB')"));
    const QString vinte = QStringLiteral("12345678901234567890");
    const QString longo = vinte + QStringLiteral("X");
    // Beyond the longest text the engine takes in one piece (8191 characters of four bytes).
    const QString enorme = vinte + QString(9000, QLatin1Char('Z'));
    const std::vector<CasoBusca> casos = {
        {"select ID from R where TX = ?", {vinte}, {1}},
        {"select ID from R where TX = ?", {longo}, {}},
        {"select ID from R where TX = ?", {vinte + QStringLiteral("     ")}, {1}},
        {"select ID from R where TX = ?", {enorme}, {}},
        {"select ID from R where TX = ?", {QStringLiteral("ação") + QString(30, QLatin1Char(' '))}, {2}},
        {"select ID from R where TX in (?, ?) order by ID", {longo, QStringLiteral("ação")}, {2}},
        {"select ID from R where TX like ?", {QStringLiteral("1234%") + QString(30, QLatin1Char('%'))}, {1}},
        {"select ID from R where TX like ?", {vinte + QStringLiteral("%")}, {1}},
        {"select ID from R where TX like ?", {enorme}, {}},
        {"select ID from R where TX starting with ?", {longo}, {}},
        {"select ID from R where TX containing ?", {longo}, {}},
        {"select ID from R where C = ?", {QStringLiteral("ABCD")}, {1}},
        {"select ID from R where C = ?", {QStringLiteral("ABCDE")}, {}},
        {"select ID from R where C = ?", {QStringLiteral("AB")}, {2}},
        {"select ID from R where C = ? or ID = ? order by ID", {QStringLiteral("ABCDE"), 2}, {2}},
        // A quoted "?" and one in a comment are no parameters.
        {"select ID from R where TX = ? and '?' = '?' /* ? */ and ID > ? -- ?\n order by ID", {longo, 0}, {}},
    };
    ConfereBuscas(conexao, casos);
}

// A column's collation, a one-byte character set and bound bytes are measured as the engine measures them: a value
// longer than the column is compared, not refused, and the comparison keeps the column's collation (a
// case-insensitive column still finds "ABC" for "abc" with trailing blanks or a LIKE pattern full of wildcards).
// NONE and OCTETS count bytes, and bytes bound to them compare as they are.
TEST_F(DriverTeste, TextsAreMeasuredAsTheColumnsCollationAndCharacterSetMeasureThem)
{
    CriaTabelaConjuntos(banco);
    const auto brancos = [](const QString &texto, int n) { return texto + QString(n, QLatin1Char(' ')); };
    const auto curingas = [](const QString &texto, int n) { return texto + QString(n, QLatin1Char('%')); };
    const QString onzeX(11, QLatin1Char('X'));
    const QString enormeX(9000, QLatin1Char('X'));
    const QByteArray seisBytes("\x01\x02\x03\x04\x05\x06");
    const std::vector<CasoBusca> casos = {
        {"select ID from S where CI = ?", {QStringLiteral("abc")}, {1}},
        {"select ID from S where CI = ?", {brancos(QStringLiteral("abc"), 20)}, {1}},
        {"select ID from S where CI = ?", {brancos(QStringLiteral("abc"), 50)}, {1}},
        {"select ID from S where CI = ?", {brancos(QStringLiteral("abc"), 9000)}, {1}},
        {"select ID from S where CI = ?", {brancos(QStringLiteral("AÇÃO"), 30)}, {2}},
        {"select ID from S where CI = ?", {onzeX}, {}},
        {"select ID from S where CI = ?", {QString(41, QLatin1Char('X'))}, {}},
        {"select ID from S where CI = ?", {enormeX}, {}},
        {"select ID from S where CI = ?", {QByteArray("abc") + QByteArray(20, ' ')}, {1}},
        {"select ID from S where CI = ?", {QByteArray(11, 'X')}, {}},
        {"select ID from S where CI like ?", {curingas(QStringLiteral("AB"), 20)}, {1}},
        {"select ID from S where CI like ?", {curingas(QStringLiteral("ab"), 50)}, {1}},
        {"select ID from S where CI like ?", {curingas(QStringLiteral("ab"), 9000)}, {1}},
        {"select ID from S where CI in (?, ?) order by ID", {onzeX, QStringLiteral("ação")}, {2}},
        {"select ID from S where CI starting with ?", {QStringLiteral("ab") + onzeX}, {}},
        {"select ID from S where CI containing ?", {QStringLiteral("BC") + onzeX}, {}},
        {"select ID from S where N = ?", {QStringLiteral("çã")}, {2}},
        {"select ID from S where N = ?", {QStringLiteral("ççç")}, {}},
        {"select ID from S where N = ?", {brancos(QStringLiteral("çã"), 10)}, {2}},
        {"select ID from S where N like ?", {QStringLiteral("ç%%%%")}, {2}},
        {"select ID from S where N starting with ?", {QStringLiteral("ççç")}, {}},
        {"select ID from S where N containing ?", {QStringLiteral("ççç")}, {}},
        {"select ID from S where N = ?", {QByteArray("ab")}, {1}},
        {"select ID from S where N = ?", {QByteArray("ab\xFF\xFF\xFF\xFF")}, {}},
        {"select ID from S where O = ?", {QByteArray("\x01\x02")}, {2}},
        {"select ID from S where O = ?", {QByteArray("\xFF\xFE")}, {3}},
        {"select ID from S where O = ?", {seisBytes}, {}},
        {"select ID from S where O = ?", {QByteArray(40000, '\x01')}, {}},
        {"select ID from S where O in (?, ?) order by ID", {seisBytes, QByteArray("ab")}, {1}},
        {"select ID from S where O starting with ?", {QByteArray("\x01")}, {2}},
        {"select ID from S where O starting with ?", {seisBytes}, {}},
        {"select ID from S where O containing ?", {seisBytes}, {}},
        {"select ID from S where O = ?", {QStringLiteral("ççç")}, {}},
        {"select ID from S where U = ?", {QByteArray("ção")}, {2}},
        {"select ID from S where U = ?", {QByteArray("ab") + QByteArray(10, ' ')}, {1}},
        {"select ID from S where U = ?", {QByteArray("abcdefgh")}, {}},
        {"select ID from S where U = ?", {QByteArray("çãoxyz")}, {}},
    };
    ConfereBuscas(conexao, casos);
}

// Assigning a longer text to a column still fails with the engine's own error and stores nothing, also through a
// statement that was widened for an earlier longer value, whatever the column's collation or character set and
// whether the value is text or bytes.
TEST_F(DriverTeste, TextLongerThanItsColumnIsStillRefusedWhenStored)
{
    banco.Executa(QStringLiteral("insert into R (ID, TX) values (1, 'um')"));
    CriaTabelaConjuntos(banco);
    const auto conjuntos = [&] {
        return banco.Valor(QStringLiteral("select list(ID || ':' || coalesce(CI, '') || ':' || coalesce(N, '') || ':' ||"
                                          " coalesce(hash(O), '') || ':' || coalesce(U, ''), ' ') from S"))
            .toString();
    };
    const QString antes = conjuntos();
    const QString longo = QStringLiteral("texto longo demais para vinte");
    struct Caso {
        const char *sql;
        QVariantList valores;
    };
    const Caso casos[] = {
        {"insert into R (ID, TX) values (?, ?)", {2, longo}},
        {"update R set TX = ? where ID = ?", {longo, 1}},
        {"update R set TX = ? where TX = ?", {longo, QStringLiteral("um")}},
        {"update R set C = ? where ID = ?", {QStringLiteral("ABCDE"), 1}},
        {"update S set CI = ? where ID = ?", {QString(11, QLatin1Char('X')), 1}},
        {"update S set CI = ? where CI = ?", {QString(41, QLatin1Char('X')), QStringLiteral("abc")}},
        {"update S set N = ? where ID = ?", {QStringLiteral("ççç"), 1}},
        {"update S set O = ? where ID = ?", {QByteArray("\x01\x02\x03\x04\x05\x06"), 1}},
        {"update S set N = ? where N = ?", {QByteArray("abcdef"), QByteArray("ab")}},
        {"insert into S (ID, U) values (?, ?)", {9, QByteArray("abcdefgh")}},
    };
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.sql);
        QSqlQuery q(conexao.Banco());
        ASSERT_TRUE(q.prepare(QString::fromUtf8(caso.sql)));
        for (const QVariant &v : caso.valores)
            q.addBindValue(v);
        EXPECT_FALSE(q.exec());
        EXPECT_THAT(TextoErroSql(q.lastError()).toStdString(), ::testing::HasSubstr("string right truncation"));
    }
    EXPECT_EQ(banco.Valor(QStringLiteral("select TX from R where ID = 1")).toString(), QStringLiteral("um"));
    EXPECT_EQ(banco.Conta(QStringLiteral("R")), 1);
    EXPECT_EQ(conjuntos(), antes);
    // Trailing blanks beyond the width are no loss: the engine stores the value cut to the width, as before.
    QSqlQuery q(conexao.Banco());
    ASSERT_TRUE(q.prepare(QStringLiteral("update R set TX = ? where ID = ?")));
    q.addBindValue(QStringLiteral("dois") + QString(30, QLatin1Char(' ')));
    q.addBindValue(1);
    ASSERT_TRUE(q.exec()) << TextoErroSql(q.lastError()).toStdString();
    EXPECT_EQ(banco.Valor(QStringLiteral("select TX from R where ID = 1")).toString(),
              QStringLiteral("dois").leftJustified(20));
}

// The widened comparison still walks the column's index: the attachment's own record counters show no table scan.
// A text beyond the longest one the engine takes goes as a text blob, which no index serves; only the execution that
// needed it reads the whole table: the same query or dataset, given a text that fits (or one widened as a text)
// afterwards, walks the index again.
TEST_F(DriverTeste, AWidenedComparisonStillUsesTheColumnsIndex)
{
    banco.Executa(QStringLiteral("create index IX_R_TX on R (TX)"));
    conexao.StartTransaction();
    QSqlQuery insere(conexao.Banco());
    ASSERT_TRUE(insere.prepare(QStringLiteral("insert into R (ID, TX) values (?, ?)")));
    for (int i = 1; i <= 3000; ++i) {
        insere.addBindValue(i);
        insere.addBindValue(QStringLiteral("NOME %1").arg(i));
        ASSERT_TRUE(insere.exec());
    }
    conexao.Commit();
    auto leiturasSequenciais = [&] {
        QSqlQuery q(conexao.Banco());
        EXPECT_TRUE(q.exec(QStringLiteral("select sum(r.MON$RECORD_SEQ_READS) from MON$RECORD_STATS r "
                                          "join MON$ATTACHMENTS a on a.MON$STAT_ID = r.MON$STAT_ID "
                                          "where a.MON$ATTACHMENT_ID = current_connection")));
        EXPECT_TRUE(LeProximaLinha(q));
        return q.value(0).toLongLong();
    };
    const QString sql = QStringLiteral("select ID from R where TX = ?");
    const QString enorme = QStringLiteral("NOME 16") + QString(9000, QLatin1Char(' '));
    const QString largo18 = QStringLiteral("NOME 18") + QString(40, QLatin1Char(' '));
    const QString largo17 = QStringLiteral("NOME 17") + QString(40, QLatin1Char(' '));
    struct Caso {
        const char *caso;
        QStringList antes; // run first (the first of a kind prepares its statement, which reads the catalogue)
        QString medido;
    };
    const Caso casos[] = {
        {"widened as text", {largo18}, largo17},
        {"fits after a blob", {enorme}, QStringLiteral("NOME 17")},
        {"widened as text after a blob", {largo18, enorme}, largo17},
    };
    for (const bool porDataSet : {false, true}) {
        for (const Caso &caso : casos) {
            SCOPED_TRACE(std::string(caso.caso) + (porDataSet ? " (dataset)" : " (query)"));
            // One query or dataset kept prepared for every execution, as the program keeps them.
            QSqlQuery q(conexao.Banco());
            ASSERT_TRUE(q.prepare(sql));
            TSQLDataSet sds;
            sds.SetSQLConnection(&conexao);
            sds.SetCommandText(sql);
            auto busca = [&](const QString &valor) {
                QList<int> ids;
                if (porDataSet) {
                    sds.Close();
                    sds.Params().Clear();
                    sds.Params().Add(QString(), valor);
                    sds.Open();
                    for (sds.First(); !sds.Eof(); sds.Next())
                        ids << sds.FieldByName(QStringLiteral("ID"))->AsInteger();
                    return ids;
                }
                q.addBindValue(valor);
                EXPECT_TRUE(q.exec()) << TextoErroSql(q.lastError()).toStdString();
                while (LeProximaLinha(q))
                    ids << q.value(0).toInt();
                return ids;
            };
            for (const QString &valor : caso.antes)
                EXPECT_EQ(busca(valor), QList<int>{valor.trimmed().mid(5).toInt()});
            const qint64 antes = leiturasSequenciais();
            const quint64 preparadas = Driver()->Preparacoes();
            EXPECT_EQ(busca(caso.medido), QList<int>{17});
            // Going back to a statement seen before takes it from the pool.
            EXPECT_EQ(Driver()->Preparacoes(), preparadas);
            // The monitoring snapshot itself reads its own tables sequentially, the same amount each time.
            const qint64 depois = leiturasSequenciais();
            const qint64 soSnapshot = leiturasSequenciais() - depois;
            EXPECT_EQ(depois - antes, soSnapshot) << "R was scanned";
        }
    }
}

TEST_F(DriverTeste, ParameterCountMustMatch)
{
    for (const QVariantList &valores : {QVariantList{}, QVariantList{1, 2}}) {
        QSqlQuery q(conexao.Banco());
        ASSERT_TRUE(q.prepare(QStringLiteral("select ID from R where ID = ?")));
        for (const QVariant &v : valores)
            q.addBindValue(v);
        EXPECT_FALSE(q.exec());
        EXPECT_TRUE(q.lastError().isValid());
    }
}

TEST_F(DriverTeste, SameTextOpenTwiceAtOnceAndPoolStaysBounded)
{
    banco.Executa(QStringLiteral("insert into R (ID) values (1); insert into R (ID) values (2)"));
    const QString sql = QStringLiteral("select ID from R order by ID");
    QSqlQuery fora(conexao.Banco());
    fora.setForwardOnly(true);
    ASSERT_TRUE(fora.exec(sql));
    QList<int> pares;
    while (fora.next()) {
        QSqlQuery dentro(conexao.Banco());
        dentro.setForwardOnly(true);
        ASSERT_TRUE(dentro.exec(sql)) << dentro.lastError().text().toStdString();
        while (dentro.next())
            pares << fora.value(0).toInt() * 10 + dentro.value(0).toInt();
    }
    EXPECT_EQ(pares, (QList<int>{11, 12, 21, 22}));

    for (int i = 0; i < DriverFirebird::kLimiteComandosLivres + 10; ++i) {
        QSqlQuery q(conexao.Banco());
        ASSERT_TRUE(q.exec(QStringLiteral("select %1 from RDB$DATABASE").arg(i)));
    }
    EXPECT_EQ(Driver()->ComandosLivres(), DriverFirebird::kLimiteComandosLivres);
    // A text seen recently is taken from the pool, not prepared again.
    const quint64 antes = Driver()->Preparacoes();
    QSqlQuery q(conexao.Banco());
    ASSERT_TRUE(q.exec(QStringLiteral("select %1 from RDB$DATABASE").arg(DriverFirebird::kLimiteComandosLivres + 9)));
    EXPECT_EQ(Driver()->Preparacoes(), antes);
    q.finish();
    conexao.Close();
    EXPECT_FALSE(q.exec(QStringLiteral("select 1 from RDB$DATABASE")));
}

TEST_F(DriverTeste, ScrollingQueriesKeepTheirRowsAfterTheCommit)
{
    banco.Executa(QStringLiteral("insert into R (ID) values (1); insert into R (ID) values (2);"
                                 "insert into R (ID) values (3)"));
    conexao.StartTransaction();
    QSqlQuery q(conexao.Banco());
    ASSERT_TRUE(q.exec(QStringLiteral("select ID from R order by ID")));
    ASSERT_TRUE(q.last());
    EXPECT_EQ(q.value(0).toInt(), 3);
    ASSERT_TRUE(q.first());
    EXPECT_EQ(q.value(0).toInt(), 1);
    conexao.Commit();
    ASSERT_TRUE(q.seek(1));
    EXPECT_EQ(q.value(0).toInt(), 2);

    // An update in a rolled-back transaction leaves no trace.
    conexao.StartTransaction();
    QSqlQuery u(conexao.Banco());
    ASSERT_TRUE(u.exec(QStringLiteral("delete from R")));
    EXPECT_EQ(u.numRowsAffected(), 3);
    conexao.Rollback();
    EXPECT_EQ(banco.Conta(QStringLiteral("R")), 3);
}

TEST_F(DriverTeste, AFailedStatementIsPreparedAfreshAndSeesChangedMetadata)
{
    banco.Executa(QStringLiteral("insert into R (ID) values (1);"
                                 "create exception E_RECUSA 'recusado';"
                                 "SET TERM ^ ;"
                                 "create trigger T_RECUSA for R before update as begin "
                                 "if (new.TX = 'nao') then exception E_RECUSA; end^"
                                 "SET TERM ; ^"));
    const QString sql = QStringLiteral("update R set TX = ? where ID = 1");
    {
        QSqlQuery q(conexao.Banco());
        ASSERT_TRUE(q.prepare(sql));
        q.addBindValue(QStringLiteral("nao"));
        EXPECT_FALSE(q.exec());
        EXPECT_TRUE(TextoErroSql(q.lastError()).contains(QLatin1String("recusado")));
    }
    banco.Executa(QStringLiteral("drop trigger T_RECUSA"));
    const quint64 antes = Driver()->Preparacoes();
    QSqlQuery q(conexao.Banco());
    ASSERT_TRUE(q.prepare(sql));
    q.addBindValue(QStringLiteral("nao"));
    EXPECT_TRUE(q.exec()) << q.lastError().text().toStdString();
    EXPECT_EQ(Driver()->Preparacoes(), antes + 1);
    EXPECT_EQ(banco.Valor(QStringLiteral("select TX from R where ID = 1")).toString(), QStringLiteral("nao"));
}

TEST_F(DriverTeste, TextBoundToNumbersAndDatesReadsAsTheValueOrFailsWithTheDriversError)
{
    struct Caso {
        const char *coluna;
        QString texto;
        QVariant esperado; // invalid: the text does not read as the column's type
    };
    const QDate dia(2024, 1, 31);
    const std::vector<Caso> casos = {
        {"I", QStringLiteral("42"), 42},
        {"I", QStringLiteral("  -7 "), -7},
        {"I", QStringLiteral("abc"), QVariant()},
        {"I", QStringLiteral("12x"), QVariant()},
        {"I", QStringLiteral(""), QVariant()},
        {"N", QStringLiteral("1234.56"), 1234.56},
        {"N", QStringLiteral(" -0.5\t"), -0.5},
        {"N", QStringLiteral("1,5"), QVariant()},
        {"DT", QStringLiteral("2024-01-31"), dia},
        {"DT", QStringLiteral(" 2024-01-31 "), dia},
        {"DT", QStringLiteral("31/01/2024"), QVariant()},
        {"DT", QStringLiteral("2024-02-30"), QVariant()},
        {"TS", QStringLiteral("2026-02-28T23:59:58.123"), QDateTime(QDate(2026, 2, 28), QTime(23, 59, 58, 123))},
        {"TS", QStringLiteral("2024-01-31"), QDateTime(dia, QTime(0, 0))},
        {"TS", QStringLiteral("ontem"), QVariant()},
    };
    int id = 0;
    for (const Caso &caso : casos) {
        SCOPED_TRACE(std::string(caso.coluna) + " <- [" + caso.texto.toStdString() + "]");
        ++id;
        QSqlQuery q(conexao.Banco());
        ASSERT_TRUE(q.prepare(QStringLiteral("insert into R (ID, %1) values (?, ?)").arg(QLatin1String(caso.coluna))));
        q.addBindValue(id);
        q.addBindValue(caso.texto);
        const bool ok = q.exec();
        const QString lido = QStringLiteral("select %1 from R where ID = %2").arg(QLatin1String(caso.coluna)).arg(id);
        if (!caso.esperado.isValid()) {
            EXPECT_FALSE(ok);
            EXPECT_EQ(q.lastError().nativeErrorCode(), QStringLiteral("-413"));
            EXPECT_EQ(TextoErroSql(q.lastError()),
                      QStringLiteral("conversion error from string \"%1\"").arg(caso.texto));
            EXPECT_EQ(banco.Conta(QStringLiteral("R"), QStringLiteral("ID = %1").arg(id)), 0);
            continue;
        }
        ASSERT_TRUE(ok) << TextoErroSql(q.lastError()).toStdString();
        QSqlQuery le(conexao.Banco());
        ASSERT_TRUE(le.exec(lido));
        ASSERT_TRUE(le.next());
        EXPECT_EQ(le.value(0), caso.esperado);
    }
}

TEST_F(DriverTeste, TheAffectedCountIsGivenWhenAskedAfterTheStatementIsDone)
{
    banco.Executa(QStringLiteral("insert into R (ID) values (1); insert into R (ID) values (2);"
                                 "insert into R (ID) values (3)"));
    struct Caso {
        const char *caso;
        bool transacao;
        const char *sql;
        int linhas;
    };
    const std::vector<Caso> casos = {
        {"fora de transação", false, "update R set I = 1 where ID < 3", 2},
        {"em transação", true, "update R set I = 2", 3},
        {"nenhuma linha", false, "update R set I = 3 where ID = 99", 0},
    };
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.caso);
        if (caso.transacao)
            conexao.StartTransaction();
        TSQLDataSet sds;
        sds.SetSQLConnection(&conexao);
        sds.SetCommandText(QString::fromUtf8(caso.sql));
        EXPECT_EQ(sds.ExecSQL(), caso.linhas);
        QSqlQuery q(conexao.Banco());
        ASSERT_TRUE(q.exec(QString::fromUtf8(caso.sql)));
        if (caso.transacao)
            conexao.Commit();
        EXPECT_EQ(q.numRowsAffected(), caso.linhas);
    }
    // Running without the count still runs the statement.
    TSQLDataSet sds;
    sds.SetSQLConnection(&conexao);
    sds.SetCommandText(QStringLiteral("update R set I = 4 where ID = 3"));
    sds.ExecutaSemContagem();
    EXPECT_EQ(banco.Valor(QStringLiteral("select I from R where ID = 3")).toInt(), 4);
}

namespace {

// What the engine says of the transaction a statement runs in: its number, whether it only reads, its isolation.
struct TransacaoVista {
    qint64 numero = 0;
    int somenteLeitura = -1;
    int isolamento = -1;
};

TransacaoVista TransacaoAtual(TSQLConnection &conexao)
{
    TSQLDataSet ds;
    ds.SetSQLConnection(&conexao);
    ds.SetCommandText(QStringLiteral("select T.MON$TRANSACTION_ID, T.MON$READ_ONLY, T.MON$ISOLATION_MODE "
                                     "from MON$TRANSACTIONS T where T.MON$TRANSACTION_ID = current_transaction"));
    ds.Open();
    TransacaoVista v;
    if (!ds.Eof())
        v = {ds.Fields(0)->AsLargeInt(), ds.Fields(1)->AsInteger(),
             ds.Fields(2)->AsInteger()};
    ds.Close();
    return v;
}

} // namespace

// A transaction that only reads is the connection's one read-committed transaction, kept from its first use: every
// later one is the same (no transaction is started for it), it sees each commit of the connection as it is made, and
// its writes are refused. A database whose rule at every transaction's start writes refuses such a transaction: each
// one is then a read-write transaction of its own, and the reads still work.
TEST_F(DriverTeste, ATransactionThatOnlyReadsIsKeptAndSeesEveryCommit)
{
    for (const bool regraQueGrava : {false, true}) {
        SCOPED_TRACE(regraQueGrava ? "regra ON TRANSACTION START que grava" : "banco sem regras");
        teste::BancoTeste outro;
        outro.Executa(QStringLiteral("create table R (ID integer not null primary key, TX varchar(20))"));
        if (regraQueGrava)
            outro.Executa(QStringLiteral("create table AUDITORIA (QUANDO timestamp);"
                                         "SET TERM ^ ;"
                                         "create trigger T_AUDITORIA on transaction start as begin "
                                         "insert into AUDITORIA values (current_timestamp); end^"
                                         "SET TERM ; ^"));
        TSQLConnection c;
        c.SetDriverName(QStringLiteral("Firebird"));
        c.Params() = QStringList{QStringLiteral("DataBase=") + outro.Caminho(), QStringLiteral("User_Name=SYSDBA"),
                                 QStringLiteral("Password=x")};
        c.Open();
        const auto le = [&] {
            c.StartTransaction(0, true);
            const TransacaoVista v = TransacaoAtual(c);
            TSQLDataSet ds;
            ds.SetSQLConnection(&c);
            ds.SetCommandText(QStringLiteral("select count(*) from R"));
            ds.Open();
            const int linhas = ds.Fields(0)->AsInteger();
            ds.Close();
            c.Commit();
            return std::make_pair(v, linhas);
        };
        const auto [primeira, antes] = le();
        c.StartTransaction();
        c.ExecuteDirect(QStringLiteral("insert into R values (1, 'um')"));
        c.Commit();
        const auto [segunda, depois] = le();
        EXPECT_EQ(antes, 0);
        EXPECT_EQ(depois, 1);
        // 2 and 3: read committed, with or without record versions.
        EXPECT_TRUE(segunda.isolamento == 2 || segunda.isolamento == 3) << segunda.isolamento;
        if (regraQueGrava) {
            EXPECT_EQ(segunda.somenteLeitura, 0);
            EXPECT_NE(primeira.numero, segunda.numero);
        } else {
            EXPECT_EQ(primeira.somenteLeitura, 1);
            EXPECT_EQ(primeira.numero, segunda.numero);
            c.StartTransaction(0, true);
            EXPECT_THROW(c.ExecuteDirect(QStringLiteral("insert into R values (2, 'dois')")), EDatabaseError);
            c.Rollback();
        }
        c.Close();
    }
}
