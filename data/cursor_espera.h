#pragma once

namespace ombrexa {

// The hourglass while a long server operation runs, put back on every way out (also when it raises). Without a
// graphical application only the count changes.
class TCursorEspera {
public:
    TCursorEspera();
    ~TCursorEspera();
    TCursorEspera(const TCursorEspera &) = delete;
    TCursorEspera &operator=(const TCursorEspera &) = delete;

    // How many operations hold the hourglass now.
    static int Ativos();
};

} // namespace ombrexa
