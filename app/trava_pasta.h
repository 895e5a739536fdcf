#pragma once

#include <QString>

namespace ombrexa {

// Takes a folder for one run: an advisory lock on the folder itself, held until released or destroyed. The
// kernel drops it when the process ends in any way, so a killed run never leaves the folder taken, and nothing is
// written into the folder.
class TTravaPasta {
public:
    TTravaPasta() = default;
    ~TTravaPasta();
    TTravaPasta(const TTravaPasta &) = delete;
    TTravaPasta &operator=(const TTravaPasta &) = delete;

    // False when another run holds the folder, or the folder cannot be opened (Erro() tells which).
    bool Trava(const QString &pasta);
    void Libera();
    bool Travada() const { return m_fd >= 0; }
    bool Ocupada() const { return m_ocupada; }
    QString Erro() const { return m_erro; }

private:
    int m_fd = -1;
    bool m_ocupada = false;
    QString m_erro;
};

} // namespace ombrexa
