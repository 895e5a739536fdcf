#pragma once

namespace ombrexa {

// Installs this folder's services behind the business module's methods (data/servicos_negocio.h).
void InstalaServicosNegocio();

} // namespace ombrexa
