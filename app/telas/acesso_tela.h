#pragma once

namespace ombrexa {

// Gives the general data module its access to screen widgets (period snapshots, configuration files) and, with a
// display, the waiting window.
void InstalaAcessoTela();

} // namespace ombrexa
