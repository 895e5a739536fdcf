/*
 * Keeps the business factories installed at start and lets the general-functions module hand out
 * layouts and the payroll client through them, raising an Exception on any call before
 * installation.
 */
#include "data/servicos_negocio.h"

#include "data/dm_funcoes_gerais.h"
#include "platform/core/exception.h"

namespace ombrexa {

namespace {
TFabricasNegocio g_fabricas;
bool g_instaladas = false;
} // namespace

void InstalaFabricasNegocio(const TFabricasNegocio &fabricas)
{
    g_fabricas = fabricas;
    // The flag, not the functions' contents, marks installation: a set with empty functions still
    // counts as installed, and calling an empty one throws std::bad_function_call.
    g_instaladas = true;
}

const TFabricasNegocio &FabricasNegocio()
{
    if (!g_instaladas)
        throw Exception(QStringLiteral("Serviços de negócio não instalados."));
    return g_fabricas;
}

std::shared_ptr<ILayoutTXT> TdmFuncoesGerais::CriaLayoutTXT(const QString &Separador)
{
    return FabricasNegocio().CriaLayoutTXT(Separador);
}

std::shared_ptr<IHumanusAPI> TdmFuncoesGerais::CriaHumanusAPI()
{
    return FabricasNegocio().CriaHumanusAPI();
}

std::shared_ptr<ILayoutTXT> TdmFuncoesGerais::CriaLayoutTXTHumanus()
{
    return FabricasNegocio().CriaLayoutTXTHumanus();
}

} // namespace ombrexa
