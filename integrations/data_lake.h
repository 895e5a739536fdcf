#pragma once

#include "data/dm_funcoes_gerais_server.h"
#include "platform/core/datetime.h"

#include <QList>
#include <QString>

namespace ombrexa {

class TSQLConnection;

// One registration post as it leaves the caller: everything the post reads is copied here when the send starts, so
// that a settings load for another branch cannot change a running post.
struct TEnvioDataLake {
    QString Operacao;
    QString Empresa; // the trade name of the branch ("Demonstracao" is put in its place in the test environment)
    QString CNPJ;
    QString Ambiente; // "H" test, "P" production
    QString CodigoMunicipio;
    QString RazaoSocial;
    QString Login;
    TDateTime DataReferencia = 0;
    QString Vendas; // sales detail: sales JSON, plate, chassis and origin separated by "|"
    QString Documento;
};

// Posts one registration form to the configured endpoint and logs request and reply (when the switch file is
// there). Answers true only for a reply of status 2xx; a reply of another status or a transport failure is logged
// and answers false. Never raises: a log file that cannot be written does not stop the post.
bool PostaDataLake(const TEnvioDataLake &envio);

// One line of the day's data-lake log, "[login hh:nn:ss]-> texto", only when the switch file "VornDmsDlkNfe.cfg"
// is in the data-lake folder. Lines of concurrent sends are written one at a time. Answers false when the line
// could not be written (it is then lost); never raises.
bool GravaLinhaLogDataLake(const QString &login, const QString &texto);
// The folder of the switch file: the configured one, else the program's folder.
QString PastaDataLake();
// The day's log file: in the data-lake folder when it is writable, else in the user's data folder.
QString ArquivoLogDataLake();

// Starts the post of a built document on a thread of its own and returns at once. When the post fails, the thread
// puts back the marks the builder set (each row's mark from before) through its own clone of base, which it touches
// for nothing else. The program waits for these threads at its end (AguardaEnviosDataLake).
void DisparaEnvioDataLake(const TEnvioDataLake &envio, const QList<TdmFuncoesGeraisServer::TMarcaDataLake> &marcas,
                          TSQLConnection *base);
// The fiscal classification as the data lake takes it: empty or "99" give "00000000", more than seven characters
// their first eight, anything else its first two.
QString NCMDataLake(const QString &posicaoFiscal);
// A GTIN worth sending: not empty and not the "SEM GTIN" marker.
bool GtinDataLake(const QString &gtin);
// Local date and time written with a closing "Z", as the data lake reads it.
QString DataHoraDataLake(const QDateTime &momento);

// The 300-row limit of a batch of unsent rows on the database kind: inicio goes right after "select " (Firebird
// "first 300 ", SQL Server "top 300 "), fim closes the statement, which ends with its condition (Oracle
// " and ROWNUM <= 300", DB2 " fetch first 300 rows only").
struct TLimiteLoteDataLake {
    QString inicio, fim;
};
TLimiteLoteDataLake LimiteLoteDataLake(const QString &bancoDados);
// The latest purchase of one stock item (parameters: company, branch, item) as the database kind takes it: the
// newest entry alone, by Firebird's "first 1" or SQL Server's "top 1" after the select, DB2's "fetch first 1 rows
// only" after the order, or Oracle's ROWNUM over the ordered select.
QString ComandoUltimaEntradaDataLake(const QString &bancoDados);

// Waits until no send is running, at most ms milliseconds; answers true when none is left.
bool AguardaEnviosDataLake(int ms);
// The configured time-out of one post plus a margin: how long the program's end waits for running sends.
int TempoEsperaEnviosDataLakeMs();

} // namespace ombrexa
