#pragma once

namespace ombrexa {

// Installs the maintenance-cycle services of the business twin (see data/ciclo_manutencao.h): the schedule of the
// followed vehicles and the special-customer classification. The program's start calls it, and so does the set-up
// of every test that reaches those operations.
void InstalaServicosCicloManutencaoPadrao();

} // namespace ombrexa
