/*
 * Holds the single process-wide set of installed customer-relations services and hands each one
 * out by reference, raising an Exception when that one was never installed or was removed.
 */
#include "data/servicos_crm.h"

#include "platform/core/exception.h"

namespace ombrexa {

namespace {

TServicosCRM g_servicos;

template <class T>
T &Instalado(T *servico)
{
    if (!servico)
        throw Exception(QStringLiteral("Serviços de CRM não instalados."));
    return *servico;
}

} // namespace

// Merges rather than replaces, so two partial installs in a row add up; a null pointer can never
// clear a service.
void InstalaServicosCRM(const TServicosCRM &servicos)
{
    if (servicos.Geral)
        g_servicos.Geral = servicos.Geral;
    if (servicos.GeralServer)
        g_servicos.GeralServer = servicos.GeralServer;
}

void RemoveServicosCRM()
{
    // A default set has both pointers null, so every later lookup raises until the next install.
    g_servicos = TServicosCRM();
}

IServicosCRMGeral &ServicosCRMGeral()
{
    return Instalado(g_servicos.Geral);
}

IServicosCRMGeralServer &ServicosCRMGeralServer()
{
    return Instalado(g_servicos.GeralServer);
}

} // namespace ombrexa
