#pragma once

#include <QString>

namespace ombrexa {

// The savepoint statements of a database kind ("INTERBASE", "SQLSERVER", "ORACLE", "DB2"; any other gets
// Firebird's): mark it, undo back to it, release it. A kind that has no release leaves it empty: the savepoint then
// simply ends with the caller's transaction.
struct TComandosPonto {
    QString marca, desfaz, libera;
};
TComandosPonto ComandosPontoTransacao(const QString &bancoDados);

// Work that must land whole on the shared connection: a transaction of its own when none is open, else a savepoint
// inside the caller's, so a failure undoes only this work and leaves the caller's transaction to the caller. Undone
// on destruction unless confirmed. Failures to begin or confirm raise EDatabaseError.
class TTransacaoLocal {
public:
    TTransacaoLocal();
    ~TTransacaoLocal();
    TTransacaoLocal(const TTransacaoLocal &) = delete;
    TTransacaoLocal &operator=(const TTransacaoLocal &) = delete;

    void Confirma();

private:
    TComandosPonto m_ponto;
    bool m_propria = false;
    bool m_encerrada = false;
};

} // namespace ombrexa
