#pragma once

#include <QString>
#include <QStringList>

namespace ombrexa {

// Opening a file or folder with the desktop's own program for it (the shell's "open"). The program uses the
// desktop's opener; tests install a recorder, so nothing is really opened.
class IAreaTrabalho {
public:
    virtual ~IAreaTrabalho() = default;
    // True when the opener could be started; the path travels as one argument, never through a shell.
    virtual bool Abre(const QString &caminho) = 0;
};

IAreaTrabalho &AreaTrabalho();
// Installs a service (not owned) and returns the one it replaces; nullptr restores the default.
IAreaTrabalho *InstalaAreaTrabalho(IAreaTrabalho *servico);

// The default: "xdg-open" with the path; without a display only a line on standard error, and false.
class AreaTrabalhoPadrao : public IAreaTrabalho {
public:
    bool Abre(const QString &caminho) override;
};

// Test double: keeps every path asked for and answers true; installed for its lifetime.
class GravadorAreaTrabalho : public IAreaTrabalho {
public:
    GravadorAreaTrabalho();
    ~GravadorAreaTrabalho() override;
    GravadorAreaTrabalho(const GravadorAreaTrabalho &) = delete;
    GravadorAreaTrabalho &operator=(const GravadorAreaTrabalho &) = delete;

    bool Abre(const QString &caminho) override;
    const QStringList &Abertos() const { return m_abertos; }
    void Limpa() { m_abertos.clear(); }

private:
    QStringList m_abertos;
    IAreaTrabalho *m_anterior = nullptr;
};

} // namespace ombrexa
