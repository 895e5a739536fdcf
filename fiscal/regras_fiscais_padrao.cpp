/*
 * Hands the four default rule objects to InstalaRegrasFiscais.
 */
#include "fiscal/regras_fiscais_padrao.h"

#include "data/regras_fiscais.h"
#include "fiscal/regras_funcoes_gerais.h"
#include "fiscal/regras_funcoes_gerais_server.h"
#include "fiscal/regras_geral.h"
#include "fiscal/regras_geral_server.h"

namespace ombrexa {

void InstalaRegrasFiscaisPadrao()
{
    // Function-local statics are built on the first call and outlive it, so the installed pointers
    // stay valid; later calls reinstall the same objects.
    static TRegrasGeral geral;
    static TRegrasGeralServer geralServer;
    static TRegrasFuncoesGerais funcoesGerais;
    static TRegrasFuncoesGeraisServer funcoesGeraisServer;
    TRegrasFiscais regras;
    regras.Geral = &geral;
    regras.GeralServer = &geralServer;
    regras.FuncoesGerais = &funcoesGerais;
    regras.FuncoesGeraisServer = &funcoesGeraisServer;
    InstalaRegrasFiscais(regras);
}

} // namespace ombrexa
