/*
 * Keeps the tax rules in force in one file-level TRegrasFiscais and hands each module's rules out
 * through Instalada, which raises while that pointer is null. InstalaRegrasFiscais merges field by
 * field. RemoveRegrasFiscais resets all four pointers to null without deleting them.
 */
#include "data/regras_fiscais.h"

#include "platform/core/exception.h"

namespace ombrexa {

namespace {

TRegrasFiscais g_regras;

template <class T>
T &Instalada(T *regra)
{
    if (!regra)
        throw Exception(QStringLiteral("Regras fiscais não instaladas."));
    return *regra;
}

} // namespace

void InstalaRegrasFiscais(const TRegrasFiscais &regras)
{
    // Null fields are skipped, so installing cannot uninstall a module; only RemoveRegrasFiscais
    // clears them.
    if (regras.Geral)
        g_regras.Geral = regras.Geral;
    if (regras.GeralServer)
        g_regras.GeralServer = regras.GeralServer;
    if (regras.FuncoesGerais)
        g_regras.FuncoesGerais = regras.FuncoesGerais;
    if (regras.FuncoesGeraisServer)
        g_regras.FuncoesGeraisServer = regras.FuncoesGeraisServer;
}

void RemoveRegrasFiscais()
{
    g_regras = TRegrasFiscais();
}

IRegrasFiscaisGeral &RegrasFiscaisGeral()
{
    return Instalada(g_regras.Geral);
}

IRegrasFiscaisGeralServer &RegrasFiscaisGeralServer()
{
    return Instalada(g_regras.GeralServer);
}

IRegrasFiscaisFuncoesGerais &RegrasFiscaisFuncoesGerais()
{
    return Instalada(g_regras.FuncoesGerais);
}

IRegrasFiscaisFuncoesGeraisServer &RegrasFiscaisFuncoesGeraisServer()
{
    return Instalada(g_regras.FuncoesGeraisServer);
}

} // namespace ombrexa
