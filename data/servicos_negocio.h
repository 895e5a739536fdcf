#pragma once

// The business services (text layouts, the payroll client) are built in business/, above this folder. The business
// module hands them out through its methods (dmFuncoesGerais->CriaLayoutTXT(";")), which call the factories
// installed at the program's start (and by the test set-up).

#include <QString>

#include <functional>
#include <memory>

namespace ombrexa {

class ILayoutTXT;
class IHumanusAPI;

struct TFabricasNegocio {
    std::function<std::shared_ptr<ILayoutTXT>(const QString &Separador)> CriaLayoutTXT;
    std::function<std::shared_ptr<IHumanusAPI>()> CriaHumanusAPI;
    std::function<std::shared_ptr<ILayoutTXT>()> CriaLayoutTXTHumanus;
};

void InstalaFabricasNegocio(const TFabricasNegocio &fabricas);
// Raises "Serviços de negócio não instalados." before installation.
const TFabricasNegocio &FabricasNegocio();

} // namespace ombrexa
