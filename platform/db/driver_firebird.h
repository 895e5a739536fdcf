#pragma once

#include "platform/db/erro_banco.h"

#include <QSqlDriver>

#include <memory>

namespace ombrexa {

class ResultadoFirebird;

// Qt Sql driver for Firebird on the engine's own client API. A statement is prepared once per connection and
// runs in any transaction: results take prepared statements from a bounded pool keyed by the SQL text and give
// them back when they are done, so a statement text seen before costs no preparation, whatever transaction it
// runs in. Values, NULLs, blobs, text and errors come back as the QIBASE driver gave them (scaled numerics as
// double, blobs as bytes, CHAR padded to its width in bytes, the engine's messages joined by " - " with the
// SQLCODE as the native error code). Outside an explicit transaction each execution runs in a transaction of its
// own, committed when the statement ends (a select: when its rows are all read or the query is finished).
class DriverFirebird : public QSqlDriver {
    Q_OBJECT
public:
    // Statements kept prepared while no query uses them; the least recently used beyond this are released.
    static constexpr int kLimiteComandosLivres = 64;

    explicit DriverFirebird(QObject *parent = nullptr);
    ~DriverFirebird() override;

    bool hasFeature(DriverFeature recurso) const override;
    bool open(const QString &banco, const QString &usuario, const QString &senha, const QString &host, int porta,
              const QString &opcoes) override;
    void close() override;
    QSqlResult *createResult() const override;
    bool beginTransaction() override;
    bool commitTransaction() override;
    bool rollbackTransaction() override;

    // The next explicit transaction waits at most this many seconds on a row another transaction holds, then its
    // statement fails with a lock time-out (0 or less: it waits as long as the lock is held). Later ones wait as
    // long as it takes again. A call of that transaction is given the wait on top of the limit after which a call is
    // cut (LimiteEsperaMs), so a bounded lock wait always ends as a lock time-out, whatever the two settings.
    void TempoLockProximaTransacao(int segundos);
    // The next explicit transaction only reads: a write in it fails. It is the connection's one read-only,
    // read-committed transaction, started on first use and kept until the connection closes (it sees every commit
    // as it is made, holds back no garbage collection, and its commit or rollback only gives it back), so reading
    // after a commit costs no transaction start. Where the database refuses a transaction that only reads (a trigger
    // ON TRANSACTION START that writes), each is a read-write transaction of its own instead.
    void SomenteLeituraProximaTransacao();

    // What the engine said of an error this connection reported lately (its codes, the other transaction of an
    // update conflict); empty for any other error.
    ErroBanco DetalheDoErro(const QSqlError &erro) const;

    // Statements sent to the engine for preparation since the connection opened, and statements now pooled.
    quint64 Preparacoes() const;
    int ComandosLivres() const;

    struct Dados;

private:
    friend class ResultadoFirebird;
    // A transaction call while another call of the connection waits in the engine: refused with the error set.
    bool Recusa();
    std::unique_ptr<Dados> d;
};

// How long a call to a Firebird server (an attachment included) may wait before it is cut: the setting
// OMBREXA_TEMPO_LIMITE_BANCO in seconds, else five minutes.
qint64 LimiteEsperaMs();

// How long the attachment to a Firebird server now in progress has waited (0 when none is): the one call to a
// server that nothing can cut.
qint64 EsperaAnexoRemotoMs();

// The program was asked to stop: a call to a Firebird server still waiting a few seconds from now is cut, so the
// stop cannot be held by a server that answers nothing. Safe in a signal handler.
void PedeParadaAoBanco();

} // namespace ombrexa
