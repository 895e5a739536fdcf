/*
 * Checks how database failures are sorted into TFalhaBanco kinds, from the ODBC side by SQLSTATE
 * plus native code and from the Firebird side by the status codes in an ErroBanco. Every ODBC row
 * goes through both ClassificaEstadoSql and ClassificaErroBanco, the latter with an empty code
 * list, so the two entry points must agree. Firebird rows carry only codes, with an empty SQLSTATE
 * and a zero native code. An ErroBanco with no codes and no SQLSTATE is Desconhecida. The last
 * test reads a real SQLSTATE off an ODBC handle that the driver manager left with a failed
 * connect.
 */
#include "platform/db/estado_odbc.h"
#include "platform/db/falha_banco.h"

#include <gtest/gtest.h>
#include <ibase.h>
#include <sql.h>
#include <sqlext.h>

using namespace ombrexa;

// SQL Server, Oracle and DB2 through ODBC: the kind of a failure by its SQLSTATE, and by the native code where the
// SQLSTATE is a general one ("42000", "HY000"), as each database reports the cases the update task tells apart.
TEST(FalhaBanco, OdbcFailuresAreToldBySqlstateAndNativeCode)
{
    // One row of the table: a label for SCOPED_TRACE, the SQLSTATE as Latin-1 text, the native
    // code, and the kind both functions must return.
    struct Caso {
        const char *nome;
        const char *estado;
        qint64 nativo;
        TFalhaBanco esperado;
    };
    // The SQLSTATE alone cannot decide. "HY000" is NotaEmUso with 1222, Conflito with 60,
    // ConexaoPerdida with 3113 and Documento with 50000. "40001" is NotaEmUso with -911 but
    // Conflito with 1205 or 0. Where the native code is not one the table lists, as in "25006" or
    // "53100" with 0, the SQLSTATE gives the kind.
    const Caso casos[] = {
        // read-only
        {"standard read-only transaction", "25006", 0, TFalhaBanco::Banco},
        {"SQL Server read-only database", "42000", 3906, TFalhaBanco::Banco},
        {"Oracle read-only database", "HY000", 16000, TFalhaBanco::Banco},
        {"DB2 read-only", "42000", -817, TFalhaBanco::Banco},
        // missing objects
        {"ODBC table not found", "42S02", 208, TFalhaBanco::Banco},
        {"ODBC column not found", "42S22", 207, TFalhaBanco::Banco},
        {"SQL Server procedure not found", "42000", 2812, TFalhaBanco::Banco},
        {"Oracle table not found", "42S02", 942, TFalhaBanco::Banco},
        {"Oracle invalid identifier", "HY000", 904, TFalhaBanco::Banco},
        {"DB2 undefined object", "42704", -204, TFalhaBanco::Banco},
        {"DB2 undefined column", "42703", -206, TFalhaBanco::Banco},
        {"DB2 routine not found", "42884", -440, TFalhaBanco::Banco},
        // permission
        {"SQL Server permission denied", "42000", 229, TFalhaBanco::Banco},
        {"Oracle insufficient privileges", "HY000", 1031, TFalhaBanco::Banco},
        {"DB2 no privilege", "42501", -551, TFalhaBanco::Banco},
        // disk full or failing
        {"SQL Server filegroup full", "42000", 1105, TFalhaBanco::Banco},
        {"DB2 resource unavailable", "57011", -904, TFalhaBanco::Banco},
        {"standard disk full", "53100", 0, TFalhaBanco::Banco},
        // lock time-out
        {"SQL Server lock request time-out", "HY000", 1222, TFalhaBanco::NotaEmUso},
        {"Oracle wait time-out", "HY000", 30006, TFalhaBanco::NotaEmUso},
        {"Oracle resource busy", "HY000", 54, TFalhaBanco::NotaEmUso},
        {"DB2 lock time-out", "40001", -911, TFalhaBanco::NotaEmUso},
        {"DB2 lock time-out without rollback", "57033", -913, TFalhaBanco::NotaEmUso},
        {"ODBC driver time-out", "HYT00", 0, TFalhaBanco::NotaEmUso},
        // conflicts
        {"SQL Server deadlock victim", "40001", 1205, TFalhaBanco::Conflito},
        {"Oracle deadlock", "HY000", 60, TFalhaBanco::Conflito},
        {"standard serialization failure", "40001", 0, TFalhaBanco::Conflito},
        // cancelled
        {"ODBC operation cancelled", "HY008", 0, TFalhaBanco::Cancelado},
        {"DB2 processing cancelled", "57014", -952, TFalhaBanco::Cancelado},
        {"Oracle user requested cancel", "HY000", 1013, TFalhaBanco::Cancelado},
        // the connection
        {"communication link failure", "08S01", 0, TFalhaBanco::ConexaoPerdida},
        {"connection refused", "08001", 0, TFalhaBanco::ConexaoPerdida},
        {"Oracle end-of-file on channel", "HY000", 3113, TFalhaBanco::ConexaoPerdida},
        {"DB2 communication error", "HY000", -30081, TFalhaBanco::ConexaoPerdida},
        // the document's own values
        {"string data right truncation", "22001", 8152, TFalhaBanco::Documento},
        {"integrity constraint", "23000", 547, TFalhaBanco::Documento},
        {"trigger's error", "HY000", 50000, TFalhaBanco::Documento},
        {"DB2 check constraint", "23513", -545, TFalhaBanco::Documento},
    };
    for (const Caso &caso : casos) {
        // Tags any failing expectation with the row's label, so a broken case is named in the
        // output.
        SCOPED_TRACE(caso.nome);
        EXPECT_EQ(ClassificaEstadoSql(QString::fromLatin1(caso.estado), caso.nativo), caso.esperado);
        // Builds the same error as a whole ErroBanco, with no Firebird codes, to show it reaches
        // the SQLSTATE rules.
        EXPECT_EQ(ClassificaErroBanco(ErroBanco{{}, QString::fromLatin1(caso.estado), caso.nativo, 0}), caso.esperado);
    }
}

// Firebird: the kind of a failure by the status codes of its vector, whichever comes first among them.
TEST(FalhaBanco, FirebirdFailuresAreToldByTheirStatusCodes)
{
    // The codes are a list because a Firebird status vector reports several codes for one error.
    struct Caso {
        const char *nome;
        QList<qint64> codigos;
        TFalhaBanco esperado;
    };
    // isc_transliteration_failed appears in a Banco row and a Documento row. What separates them
    // is the code ahead of it: isc_arith_except first makes the row Documento.
    const Caso casos[] = {
        {"lock time-out", {isc_lock_conflict, isc_lock_timeout}, TFalhaBanco::NotaEmUso},
        {"update conflict", {isc_deadlock, isc_update_conflict, isc_concurrent_transaction}, TFalhaBanco::Conflito},
        {"cancelled", {isc_cancelled}, TFalhaBanco::Cancelado},
        {"connection lost", {isc_network_error, isc_net_read_err}, TFalhaBanco::ConexaoPerdida},
        {"attachment shut down", {isc_att_shutdown}, TFalhaBanco::ConexaoPerdida},
        {"read-only", {isc_read_only_database}, TFalhaBanco::Banco},
        {"disk full", {isc_io_error, isc_io_write_err}, TFalhaBanco::Banco},
        {"column unknown", {isc_dsql_error, isc_sqlerr, isc_dsql_field_err}, TFalhaBanco::Banco},
        {"no permission", {isc_no_priv}, TFalhaBanco::Banco},
        {"character set not installed", {isc_transliteration_failed, isc_charset_not_installed}, TFalhaBanco::Banco},
        {"character set not defined", {isc_charset_not_found}, TFalhaBanco::Banco},
        {"collation not installed", {isc_collation_not_installed}, TFalhaBanco::Banco},
        {"text subtype missing", {isc_text_subtype}, TFalhaBanco::Banco},
        {"a character outside the column's set", {isc_arith_except, isc_transliteration_failed}, TFalhaBanco::Documento},
        {"value too long", {isc_arith_except, isc_string_truncation}, TFalhaBanco::Documento},
        {"trigger's exception", {isc_except}, TFalhaBanco::Documento},
        {"conversion", {isc_convert_error}, TFalhaBanco::Documento},
    };
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.nome);
        // The SQLSTATE is left empty and the native code zero, so only the codes can decide.
        EXPECT_EQ(ClassificaErroBanco(ErroBanco{caso.codigos, QString(), 0, 0}), caso.esperado);
    }
}

// An error the database gave nothing with (neither codes nor a SQLSTATE) is of no kind that can be told.
TEST(FalhaBanco, AnErrorWithoutCodesIsOfNoKnownKind)
{
    // A default ErroBanco has neither codes nor a SQLSTATE.
    EXPECT_EQ(ClassificaErroBanco(ErroBanco{}), TFalhaBanco::Desconhecida);
    // A native code with no SQLSTATE is not enough. 1205 is the deadlock row's code above, yet
    // here it gives Desconhecida.
    EXPECT_EQ(ClassificaErroBanco(ErroBanco{{}, QString(), 1205, 0}), TFalhaBanco::Desconhecida);
    // Even the unknown kind has a text to show the user.
    EXPECT_FALSE(DescricaoFalhaBanco(TFalhaBanco::Desconhecida).isEmpty());
}

// The SQLSTATE is read off the handle as Qt's ODBC driver hands it out: here a connection handle whose attempt named
// a data source that does not exist ("IM002" of the driver manager).
TEST(FalhaBanco, TheSqlstateIsReadOffTheOdbcHandle)
{
    SQLHENV ambiente = SQL_NULL_HENV;
    // A real environment handle from the ODBC driver manager. Its version attribute is set next,
    // because ODBC requires it before a connection handle can be allocated.
    ASSERT_TRUE(SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &ambiente)));
    SQLSetEnvAttr(ambiente, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    SQLHDBC conexao = SQL_NULL_HDBC;
    ASSERT_TRUE(SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_DBC, ambiente, &conexao)));
    // A data source name that is not configured, so SQLConnect fails and leaves an IM002
    // diagnostic on the connection handle.
    SQLCHAR fonte[] = "OMBREXA_FONTE_QUE_NAO_HA";
    EXPECT_FALSE(SQL_SUCCEEDED(SQLConnect(conexao, fonte, SQL_NTS, nullptr, 0, nullptr, 0)));
    SQLHANDLE handle = conexao;
    // The QVariant holds the handle itself as a void*, built from the address of the local that
    // holds it.
    EXPECT_EQ(EstadoSqlOdbc(QVariant(QMetaType::fromType<void *>(), &handle), true), QStringLiteral("IM002"));
    // A variant of another type is not taken as a handle and gives an empty state.
    EXPECT_EQ(EstadoSqlOdbc(QVariant(42), true), QString()) << "no ODBC handle";
    SQLHANDLE nulo = nullptr;
    // A null handle also gives an empty state.
    EXPECT_EQ(EstadoSqlOdbc(QVariant(QMetaType::fromType<void *>(), &nulo), true), QString());
    // The connection handle is freed before the environment it was allocated from, as ODBC
    // requires.
    SQLFreeHandle(SQL_HANDLE_DBC, conexao);
    SQLFreeHandle(SQL_HANDLE_ENV, ambiente);
}
