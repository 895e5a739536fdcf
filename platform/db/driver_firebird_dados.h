#pragma once

#include "platform/db/driver_firebird.h"
#include "platform/db/espera_banco.h"
#include "platform/db/status_firebird.h"

#include <QHash>
#include <QSet>
#include <QString>

#include <firebird/Interface.h>

#include <atomic>
#include <list>
#include <vector>

namespace ombrexa {

namespace firebird {
struct Preparado;
}

// What a connection of DriverFirebird holds: the attachment, its transaction, the pool of prepared statements
// (comando_firebird.cpp), the results open on it, and what the watch reads (vigia_firebird.h).
struct DriverFirebird::Dados {
    firebird::ErrosDaConexao erros;
    firebird::Status st{&erros};
    Firebird::IAttachment *anexo = nullptr;
    // When the call to the engine now in progress began (ms of the monotonic clock), 0 between calls: the watch
    // reads it from its own thread.
    std::atomic<qint64> emEsperaDesde{0};
    Firebird::ITransaction *transacao = nullptr;
    // The connection's read-only, read-committed transaction, started once and lent to every explicit transaction
    // that only reads (see SomenteLeituraProximaTransacao); transacao is it while one is lent.
    Firebird::ITransaction *leitura = nullptr;
    // The database refused a transaction that only reads (a trigger ON TRANSACTION START that writes): each one is
    // then a read-write transaction of its own, never kept.
    bool leituraRecusada = false;
    // What a result let go of while a call of the connection waited: its cursor, the transaction of its own and its
    // statement, ended by the connection's next call (TerminaAdiados).
    struct Adiado {
        Firebird::IResultSet *cursor = nullptr;
        Firebird::ITransaction *propria = nullptr;
        firebird::Preparado *preparado = nullptr;
    };
    std::vector<Adiado> adiados;
    std::list<firebird::Preparado *> livres; // most recently given back first
    QHash<unsigned, QString> colacoes; // names by the engine's text type (see NomeColacao)
    QSet<ResultadoFirebird *> resultados;
    quint64 preparacoes = 0;

    // Seconds the next explicit transaction waits on a lock before it fails; 0: as long as the lock is held.
    int tempoLockProxima = 0;
    // The next explicit transaction only reads.
    bool somenteLeituraProxima = false;
    // The lock wait of the explicit transaction in progress, in ms (0: none, or one without a bound): a call of
    // that transaction may wait that long on a row and is not cut for it, so the watch adds it to its limit.
    std::atomic<qint64> esperaLockMs{0};

    Firebird::ITransaction *IniciaTransacao(int tempoLock = 0, bool somenteLeitura = false);
    // The transaction lent to one that only reads: the kept one, started on first use.
    Firebird::ITransaction *EmprestaLeitura();
    bool Emprestada() const { return transacao && transacao == leitura; }
    // A call of the connection waits in the engine and this thread handles its events meanwhile (see
    // ConexaoEmEspera): nothing may reach the engine on the connection until it has ended.
    bool Ocupada() const { return ConexaoEmEspera(this); }
    void TerminaAdiados();
    firebird::Preparado *Obtem(const QString &sql, QSqlError &erro);
    void Devolve(firebird::Preparado *p);
    QString NomeColacao(unsigned tipoTexto);
    bool MontaEntrada(firebird::Preparado &p, const std::vector<unsigned> &comprimentos, QSqlError &erro);
    // A cursor of the connection's transaction must end before that transaction does.
    void FechaCursoresDaTransacao();
    void LiberaLivres();
};

} // namespace ombrexa
