#pragma once

namespace ombrexa {

// Installs the system's tax rules behind the data modules (data/regras_fiscais.h). Called once at the program's
// start and by the tests' set-up; calling again changes nothing.
void InstalaRegrasFiscaisPadrao();

} // namespace ombrexa
