/*
 * Builds the data modules in start-up order and reports whether the program may go on.
 * CriaModulosDados first hooks the SQL-opening routine onto the connection twin. It then creates
 * each module with dono as owner and runs the caller's steps between them. A refused version or a
 * failed connection returns at once with that module's message.
 */
#include "data/inicio_modulos.h"

#include "app/aplicacao.h"
#include "app/dm_conexao.h"
#include "app/dm_conexao_server.h"
#include "data/abertura_sql.h"
#include "data/dm_funcoes_gerais.h"
#include "data/dm_geral.h"
#include "data/dm_geral_bd.h"
#include "data/dm_relatorios_kestor.h"
#include "platform/core/exception.h"
#include "platform/db/sql_dataset.h"

namespace ombrexa {

void InstalaAberturaConexao(TAplicacao *apl)
{
    // An existing hook is left in place, so repeated calls keep the first one.
    if (!dmConexaoServer || dmConexaoServer->sdsPadraoBeforeOpen || !apl)
        return;
    dmConexaoServer->sdsPadraoBeforeOpen = [apl](TSQLDataSet &ds) {
        AplicaAbertura(ds, apl->BancoDados(), apl->Revenda(), kAberturaConexaoServer);
    };
}

TdmGeralBD *CriaDMGeral(TAplicacao *apl, QObject *dono)
{
    return new TdmGeralBD(apl, dono);
}

TdmRelatoriosKestor *CriaDMRelatoriosKestor(TAplicacao *apl, QObject *dono)
{
    return new TdmRelatoriosKestor(apl, dono);
}

TResultadoModulosDados CriaModulosDados(TAplicacao *apl, QObject *dono, const TPassosModulosDados &passos)
{
    if (!apl || !dmConexao)
        throw Exception(QStringLiteral("Configuração e conexão precisam existir antes dos módulos de dados."));
    InstalaAberturaConexao(apl);
    auto *geral = new TdmGeral(apl, dono);
    if (geral->VersaoRecusada())
        return {false, geral->MensagemVersaoRecusada()};
    if (passos.CriaLogin)
        passos.CriaLogin();
    auto *funcoes = new TdmFuncoesGerais(apl, dono);
    if (funcoes->VersaoRecusada())
        return {false, funcoes->MensagemVersaoRecusada()};
    TdmGeralBD *bd = CriaDMGeral(apl, dono);
    CriaDMRelatoriosKestor(apl, dono);
    if (passos.AntesConexao)
        passos.AntesConexao();
    // This is checked only after AntesConexao has run and all modules exist.
    if (!geral->ConexaoOK())
        return {false, geral->MensagemFalhaConexao()};
    // This is reached only with a working connection.
    bd->PreparaCampos();
    return {true, QString()};
}

} // namespace ombrexa
