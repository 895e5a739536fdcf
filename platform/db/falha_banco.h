#pragma once

#include "platform/db/erro_banco.h"

namespace ombrexa {

// Whom a failed statement failed, as the database's own codes tell it:
// - Documento: the values of this statement (a value too long or not convertible, a trigger's exception, a
//   constraint); the same statement with other values may pass.
// - Banco: what every statement of its kind needs (the database read-only, full or failing, a table, column,
//   procedure, character set or collation missing, no permission).
// - NotaEmUso: a row another transaction holds, still held when the wait on it ran out.
// - Conflito: a row another transaction changed meanwhile (or a deadlock); done again, it may pass.
// - Cancelado: the statement was cancelled from outside (an administrator, the monitoring tables).
// - ConexaoPerdida: the connection is gone or was refused.
// - Desconhecida: the database gave no code with the error, so its kind cannot be told.
enum class TFalhaBanco { Documento, Banco, NotaEmUso, Conflito, Cancelado, ConexaoPerdida, Desconhecida };

// By Firebird's status codes; by the ODBC SQLSTATE and native code (SQL Server, Oracle, DB2) when there are none.
TFalhaBanco ClassificaErroBanco(const ErroBanco &erro);
TFalhaBanco ClassificaEstadoSql(const QString &estadoSql, qint64 codigoNativo);

// The database takes no writes at all: it is read-only (Firebird's read-only mode, SQLSTATE 25006 elsewhere).
bool BancoSomenteLeitura(const ErroBanco &erro);

// A text longer than its column (Firebird's string truncation, SQLSTATE 22001 elsewhere).
bool TextoLongoDemais(const ErroBanco &erro);

// For the log: what kind of failure it was, in a few words.
QString DescricaoFalhaBanco(TFalhaBanco falha);

} // namespace ombrexa
