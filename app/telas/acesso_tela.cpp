/*
 * Points the general data module's screen-access hooks at the widget functions, and sets its
 * waiting-window hook only when a display exists, leaving it null otherwise.
 */
#include "app/telas/acesso_tela.h"

#include "data/dm_geral.h"
#include "platform/core/dialogos.h"
#include "ui/componentes_tela.h"

namespace ombrexa {

void InstalaAcessoTela()
{
    TdmGeral::AcessoTela.Componentes = ComponentesTela;
    TdmGeral::AcessoTela.Componente = ComponenteTela;
    TdmGeral::AcessoTela.DefineTexto = DefineTextoTela;
    TdmGeral::AcessoTela.DefineInteiro = DefineInteiroTela;
    TdmGeral::AcessoTela.DefineMarca = DefineMarcaTela;
    if (SemTela())
        TdmGeral::MostraEspera = nullptr;
    else
        TdmGeral::MostraEspera = MostraJanelaEspera;
}

} // namespace ombrexa
