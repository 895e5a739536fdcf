/*
 * Sends each request to open a path through one replaceable service. AreaTrabalho hands out the
 * installed one or the built-in default, and a recorder installs itself when built and puts back
 * the one it replaced when destroyed, so nested recorders must end in reverse order.
 */
#include "platform/core/area_trabalho.h"

#include "platform/core/dialogos.h"

#include <QProcess>

namespace ombrexa {

namespace {
AreaTrabalhoPadrao g_padrao;
IAreaTrabalho *g_instalada = nullptr;
} // namespace

IAreaTrabalho &AreaTrabalho()
{
    return g_instalada ? *g_instalada : g_padrao;
}

IAreaTrabalho *InstalaAreaTrabalho(IAreaTrabalho *servico)
{
    IAreaTrabalho *anterior = g_instalada;
    g_instalada = servico;
    return anterior;
}

bool AreaTrabalhoPadrao::Abre(const QString &caminho)
{
    if (SemTela()) {
        EscreveErro(QStringLiteral("Abrir: ") + caminho);
        return false;
    }
    // The result only tells whether xdg-open could be started, not whether it managed to open the
    // path.
    return QProcess::startDetached(QStringLiteral("xdg-open"), {caminho});
}

GravadorAreaTrabalho::GravadorAreaTrabalho() : m_anterior(InstalaAreaTrabalho(this)) {}

GravadorAreaTrabalho::~GravadorAreaTrabalho()
{
    InstalaAreaTrabalho(m_anterior);
}

bool GravadorAreaTrabalho::Abre(const QString &caminho)
{
    m_abertos << caminho;
    return true;
}

} // namespace ombrexa
