/*
 * Keeps the installed maintenance-cycle services in one file-level pointer. Installing replaces
 * it, and the accessor raises while it is null.
 */
#include "data/ciclo_manutencao.h"

#include "platform/core/exception.h"

namespace ombrexa {

namespace {
IServicosCicloManutencao *g_servicos = nullptr;
}

void InstalaServicosCicloManutencao(IServicosCicloManutencao *servicos)
{
    g_servicos = servicos;
}

IServicosCicloManutencao &ServicosCicloManutencao()
{
    if (!g_servicos)
        throw Exception(QString::fromUtf8("Serviços do ciclo de manutenção não instalados."));
    return *g_servicos;
}

} // namespace ombrexa
