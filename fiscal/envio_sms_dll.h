#pragma once

#include <QString>
#include <functional>

namespace ombrexa {

class TMessageCallback;

// The SMS sending of the closed general-functions library (company, branch, contact, provider, message callback,
// session id; the library's text comes back). Without one installed the call raises: no SMS is sent.
using TEnvioSMSBiblioteca = std::function<QString(int empresa, int revenda, int contato, const QString &provedor,
                                           TMessageCallback *callback, int sessao)>;
void DefineEnvioSMSDLL(TEnvioSMSBiblioteca envio);
QString ChamaEnvioSMSDLL(int empresa, int revenda, int contato, const QString &provedor, TMessageCallback *callback,
                         int sessao);

} // namespace ombrexa
