#pragma once

#include <QString>
#include <functional>

namespace ombrexa {

class TMessageCallback;

// The SMS sending of the closed general-functions library (company, branch, contact, provider, message callback,
// session id; the library's text comes back). Installed where the library's stand-in is linked; until then a
// call raises "A biblioteca de envio de SMS não está disponível.", so no SMS is ever reported as sent.
using TEnvioSMSDLL = std::function<QString(int empresa, int revenda, int contato, const QString &provedor,
                                           TMessageCallback *callback, int sessao)>;
void DefineEnvioSMSDLL(TEnvioSMSDLL envio);
QString ChamaEnvioSMSDLL(int empresa, int revenda, int contato, const QString &provedor, TMessageCallback *callback,
                         int sessao);

} // namespace ombrexa
