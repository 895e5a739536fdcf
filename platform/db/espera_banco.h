#pragma once

#include <functional>
#include <memory>

namespace ombrexa {

// A call to the database engine may block for long: an update waiting for a row another transaction holds (up to
// the transaction's lock time-out), a slow trigger, a busy server. A thread that must stay responsive meanwhile (a
// window's thread during its run) installs a TEsperaBanco for that time. The engine calls of that thread that may
// wait then run on a helper thread of the TEsperaBanco, and when one takes longer than a moment the calling thread
// runs `aguarda` over and over until the call has ended. `aguarda` handles the thread's own events and returns when
// woken (a call that ends wakes the thread's event dispatcher). Nothing the thread does meanwhile may reach the
// connection whose call waits: the engine would run it beside the waiting call, and both work the connection's one
// status and transaction from two threads (the waiting call's outcome overwritten, its transaction committed under
// it). The driver asks ConexaoEmEspera and refuses such a call with an error; a call on another connection runs on
// the calling thread meanwhile. Without a TEsperaBanco, or on another thread, the calls run on the calling thread as
// always.
class TEsperaBanco {
public:
    explicit TEsperaBanco(std::function<void()> aguarda);
    ~TEsperaBanco();
    TEsperaBanco(const TEsperaBanco &) = delete;
    TEsperaBanco &operator=(const TEsperaBanco &) = delete;

    struct Dados;

private:
    std::unique_ptr<Dados> m_d;
};

// Runs one engine call on `conexao` (any address that tells the connection apart) that may wait, as the TEsperaBanco
// of the calling thread says (see above). An exception of the call reaches the caller.
void ChamadaQuePodeEsperar(const void *conexao, const std::function<void()> &chamada);

// True while a call of the calling thread on `conexao` waits in the engine and the thread handles its events: what
// an event then asks of that connection must not reach the engine.
bool ConexaoEmEspera(const void *conexao);

} // namespace ombrexa
