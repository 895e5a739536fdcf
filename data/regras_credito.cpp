#include "data/regras_credito.h"

#include "platform/core/exception.h"

namespace ombrexa {

namespace {
IRegrasCredito *g_regras = nullptr;
}

void InstalaRegrasCredito(IRegrasCredito *regras)
{
    g_regras = regras;
}

IRegrasCredito &RegrasCredito()
{
    if (!g_regras)
        throw Exception(QStringLiteral("Regras de crédito não instaladas."));
    return *g_regras;
}

} // namespace ombrexa
