#include "platform/web/cifras_legadas.h"

#include <mutex>
#include <openssl/provider.h>

namespace ombrexa {

void CarregaCifrasLegadas()
{
    static std::once_flag carregadas;
    std::call_once(carregadas, [] {
        // Loading a provider by hand stops the default one from loading on its own, so it is loaded first.
        OSSL_PROVIDER_try_load(nullptr, "default", 1);
        OSSL_PROVIDER_try_load(nullptr, "legacy", 1);
    });
}

} // namespace ombrexa
