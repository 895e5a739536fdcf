#include "platform/db/falha_banco.h"

#include <ibase.h>

#include <algorithm>
#include <initializer_list>

namespace ombrexa {

namespace {

bool TemAlgum(const QList<qint64> &codigos, std::initializer_list<qint64> procurados)
{
    return std::any_of(procurados.begin(), procurados.end(), [&](qint64 c) { return codigos.contains(c); });
}

TFalhaBanco ClassificaCodigosFirebird(const QList<qint64> &codigos)
{
    if (TemAlgum(codigos, {isc_lock_timeout}))
        return TFalhaBanco::NotaEmUso;
    if (TemAlgum(codigos, {isc_update_conflict, isc_deadlock, isc_lock_conflict}))
        return TFalhaBanco::Conflito;
    if (TemAlgum(codigos, {isc_cancelled}))
        return TFalhaBanco::Cancelado;
    if (TemAlgum(codigos, {isc_network_error, isc_net_read_err, isc_net_write_err, isc_net_connect_err,
                           isc_net_connect_listen_err, isc_lost_db_connection, isc_conn_lost, isc_shutdown,
                           isc_att_shutdown, isc_bad_db_handle, isc_unavailable}))
        return TFalhaBanco::ConexaoPerdida;
    // Failures that every statement would meet alike: the database takes no writes (read-only, a full or failing
    // disk), the statements name what it lacks (a table, a column, a procedure, a character set or collation not
    // defined or whose module the engine cannot load), or the user may not do them.
    if (TemAlgum(codigos, {isc_read_only_database, isc_io_error, isc_io_create_err, isc_io_open_err, isc_io_read_err,
                           isc_io_write_err, isc_io_access_err, isc_io_32bit_exceeded_err, isc_sys_request,
                           isc_db_corrupt, isc_wrong_ods, isc_dsql_field_err, isc_dsql_relation_err,
                           isc_dsql_procedure_err, isc_dsql_function_err, isc_dsql_table_not_found, isc_no_priv,
                           isc_charset_not_found, isc_charset_not_installed, isc_collation_not_found,
                           isc_collation_not_installed, isc_text_subtype, isc_invalid_attachment_charset}))
        return TFalhaBanco::Banco;
    return TFalhaBanco::Documento;
}

} // namespace

// SQLSTATE classes are common to the three; a few conditions each reports under a general class ("42000",
// "HY000") are told by the native code: SQL Server's error numbers, Oracle's ORA- numbers, DB2's SQLCODE.
TFalhaBanco ClassificaEstadoSql(const QString &estadoSql, qint64 codigoNativo)
{
    const QString estado = estadoSql.trimmed().toUpper();
    const QStringView classe = QStringView(estado).left(2);
    const auto nativo = [&](std::initializer_list<qint64> codigos) {
        return std::find(codigos.begin(), codigos.end(), codigoNativo) != codigos.end();
    };
    // Lock time-outs: SQL Server 1222, Oracle ORA-30006 (and ORA-00054 of NOWAIT), DB2 -911 reason 68 / -913
    // (SQLSTATE 40001 / 57033 with those codes).
    if (nativo({1222, 30006, 54, -913}) || (estado == QLatin1String("40001") && codigoNativo == -911))
        return TFalhaBanco::NotaEmUso;
    if (estado == QLatin1String("40001") || classe == QLatin1String("40") || nativo({1205, 60}))
        return TFalhaBanco::Conflito;
    // Cancelled: ODBC's "operation canceled", DB2's and the standard's 57014, Oracle's ORA-01013, SQL Server 3980.
    if (estado == QLatin1String("HY008") || estado == QLatin1String("57014") || nativo({1013, 3980, -952}))
        return TFalhaBanco::Cancelado;
    if (classe == QLatin1String("08") || estado == QLatin1String("HYT01") || nativo({3113, 3114, 3135, -30081}))
        return TFalhaBanco::ConexaoPerdida;
    // The timeout of the driver's own (HYT00) on a statement that waited: with no lock time-out of the server's,
    // a held row is waited on until it.
    if (estado == QLatin1String("HYT00"))
        return TFalhaBanco::NotaEmUso;
    // Read-only (25006, SQL Server 3906, Oracle ORA-16000, DB2 -817), missing objects (42S02, 42S22, 42S12,
    // 42704, 42703, 42884, 42P01, ORA-00942 and -00904, SQL Server 208 and 207 and 2812), permission (42501,
    // SQL Server 229 and 230, ORA-01031, DB2 -551), a full or failing disk (53xxx, 58xxx, SQL Server 1105 and
    // 9002, ORA-01653 and -01654).
    static const char *const kBanco[] = {"25006", "42S02", "42S22", "42S12", "42704", "42703", "42884",
                                         "42P01", "42501", "42883"};
    for (const char *e : kBanco)
        if (estado == QLatin1String(e))
            return TFalhaBanco::Banco;
    if (classe == QLatin1String("53") || classe == QLatin1String("58") || classe == QLatin1String("57"))
        return TFalhaBanco::Banco;
    if (nativo({3906, 208, 207, 2812, 229, 230, 1105, 9002, 16000, 942, 904, 1031, 1653, 1654, -817, -204, -206,
                -551}))
        return TFalhaBanco::Banco;
    return TFalhaBanco::Documento;
}

TFalhaBanco ClassificaErroBanco(const ErroBanco &erro)
{
    if (!erro.codigos.isEmpty())
        return ClassificaCodigosFirebird(erro.codigos);
    if (!erro.estadoSql.isEmpty())
        return ClassificaEstadoSql(erro.estadoSql, erro.codigoNativo);
    return TFalhaBanco::Desconhecida;
}

bool BancoSomenteLeitura(const ErroBanco &erro)
{
    return erro.codigos.contains(isc_read_only_database) || erro.estadoSql.trimmed() == QLatin1String("25006");
}

bool TextoLongoDemais(const ErroBanco &erro)
{
    return erro.codigos.contains(isc_string_truncation) || erro.estadoSql.trimmed() == QLatin1String("22001");
}

QString DescricaoFalhaBanco(TFalhaBanco falha)
{
    switch (falha) {
    case TFalhaBanco::Documento: return QStringLiteral("recusa dos dados do documento");
    case TFalhaBanco::Banco: return QStringLiteral("falha do banco de dados");
    case TFalhaBanco::NotaEmUso: return QStringLiteral("registro em uso por outra transação");
    case TFalhaBanco::Conflito: return QStringLiteral("conflito com outra transação");
    case TFalhaBanco::Cancelado: return QStringLiteral("comando cancelado no banco de dados");
    case TFalhaBanco::ConexaoPerdida: return QStringLiteral("conexão com o banco de dados perdida");
    case TFalhaBanco::Desconhecida: break;
    }
    return QStringLiteral("tipo de falha não informado pelo banco de dados");
}

} // namespace ombrexa
