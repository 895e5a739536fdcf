#pragma once

namespace ombrexa {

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
    bool m_propria = false;
    bool m_encerrada = false;
};

} // namespace ombrexa
