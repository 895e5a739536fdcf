/*
 * Builds the business module's table of factories for delimited text layouts, the Humanus payroll
 * API and the fixed Humanus layout, then installs that table through InstalaFabricasNegocio.
 */
#include "business/instala_negocio.h"

#include "business/humanus_api.h"
#include "business/layout_txt.h"
#include "data/servicos_negocio.h"

namespace ombrexa {

void InstalaServicosNegocio()
{
    TFabricasNegocio fabricas;
    fabricas.CriaLayoutTXT = [](const QString &Separador) { return CriaLayoutTXT(Separador); };
    fabricas.CriaHumanusAPI = [] { return CriaHumanusAPI(); };
    fabricas.CriaLayoutTXTHumanus = [] { return CriaLayoutTXTHumanus(); };
    InstalaFabricasNegocio(fabricas);
}

} // namespace ombrexa
