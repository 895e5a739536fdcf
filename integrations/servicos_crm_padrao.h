#pragma once

namespace ombrexa {

// Installs the customer-relations services of the general modules (see data/servicos_crm.h). The program's start
// calls it, and so does the set-up of every test that reaches those operations.
void InstalaServicosCRMPadrao();

} // namespace ombrexa
