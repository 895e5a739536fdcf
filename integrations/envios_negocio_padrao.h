#pragma once

namespace ombrexa {

// Installs the mail and payment-hub services of the server twin (emails_servidor.cpp, cardex.cpp) behind the
// business module's forwarders; the program's start calls it.
void InstalaEnviosNegocioPadrao();

} // namespace ombrexa
