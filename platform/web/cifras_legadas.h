#pragma once

namespace ombrexa {

// Makes OpenSSL's legacy algorithms available to the whole process (once). A1 files exported by older tools
// encrypt their certificates with RC2-40, which OpenSSL 3 leaves in its legacy provider; without it such a file
// cannot be opened even with the right password. Where the provider is not installed, those files stay unreadable
// and are reported as unsupported by whoever opens them.
void CarregaCifrasLegadas();

} // namespace ombrexa
