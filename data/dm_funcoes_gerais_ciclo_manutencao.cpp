// Maintenance schedule and special-customer classification of the business modules: the client forwards to its
// twin, the twin to the services of integrations/ (data/ciclo_manutencao.h).

#include "app/aplicacao.h"
#include "data/ciclo_manutencao.h"
#include "data/dm_funcoes_gerais.h"
#include "data/dm_funcoes_gerais_server.h"
#include "data/mensagem_callback.h"
#include "data/ponte_dll.h"

namespace ombrexa {

// Server-side entry. Only the chassis, mileage, callback, the pMarca/pFamilia/pModelo filter, the
// table code and pRecalcularRealizados reach ServicosCicloManutencao. Conexao, pGeral and
// pAtualizarDataRealizados are still accepted because the client forwarder passes them.
void TdmFuncoesGeraisServer::CalculaPeriodicos(TSQLConnection *Conexao, const QString &pChassi, int pKM_Atual,
                                               TMessageCallback *cbPfMensagem, bool pGeral, const QString &pMarca,
                                               const QString &pFamilia, const QString &pModelo,
                                               const QString &pCodigoTabelaPeriodico, bool pRecalcularRealizados,
                                               bool pAtualizarDataRealizados)
{
    // The schedule is always rebuilt on the shared connection; the other two switches never changed anything.
    (void)Conexao;
    (void)pGeral;
    (void)pAtualizarDataRealizados;
    // The service receives *this, the twin object, in place of Conexao; cbPfMensagem is whatever
    // callback the client passed, normally its cbMensagem.
    ServicosCicloManutencao().CalculaPeriodicos(*this, pChassi, pKM_Atual, cbPfMensagem, pMarca, pFamilia, pModelo,
                                                pCodigoTabelaPeriodico, pRecalcularRealizados);
}

void TdmFuncoesGeraisServer::AtualizaTipoRevisaoContatos(TSQLConnection *Conexao,
                                                         const QString &pCodigoTabelaPeriodico,
                                                         TMessageCallback *cbPfMensagem)
{
    // Unlike CalculaPeriodicos, this call hands the service both *this and the caller's Conexao,
    // in that order.
    ServicosCicloManutencao().AtualizaTipoRevisaoContatos(*this, Conexao, pCodigoTabelaPeriodico, cbPfMensagem);
}

int TdmFuncoesGeraisServer::ClassificaCliente(TSQLConnection *Conexao, int Empresa, int Revenda, int Cliente,
                                              const QString &BancoDados, const QString &DataProcessamento,
                                              int Opcao)
{
    // No *this here: the service works from Conexao and the keys alone. DataProcessamento already
    // arrives as text from the client's TextoDataHora, and the int returned is the service's own.
    return ServicosCicloManutencao().ClassificaCliente(Conexao, Empresa, Revenda, Cliente, BancoDados,
                                                       DataProcessamento, Opcao);
}

bool TdmFuncoesGeraisServer::TestaParametroClassificacao(TSQLConnection *Conexao, int Empresa, int Cliente,
                                                         int NroVeiculos, int Aquisicao, int Condicao,
                                                         const QString &Marca, const QString &Modelo,
                                                         const QString &Local, const QString &NovoUsado,
                                                         const QString &BancoDados,
                                                         const QString &DataProcessamento)
{
    // Every filter passes untouched, Marca, Modelo, Local and NovoUsado included, and the bool
    // comes straight from the service.
    return ServicosCicloManutencao().TestaParametroClassificacao(Conexao, Empresa, Cliente, NroVeiculos, Aquisicao,
                                                                 Condicao, Marca, Modelo, Local, NovoUsado,
                                                                 BancoDados, DataProcessamento);
}

int TdmFuncoesGeraisServer::BuscaNroRevisoes(TSQLConnection *Conexao, const QString &Chassi, int Empresa,
                                             const QString &DataProcessamento, int &TotalRevisoes)
{
    // BancoDados is not taken from the caller but read from BancoDadosApl() at call time.
    // TotalRevisoes is a reference the service fills alongside the int it returns.
    return ServicosCicloManutencao().BuscaNroRevisoes(Conexao, Chassi, BancoDadosApl(), Empresa, DataProcessamento,
                                                      TotalRevisoes);
}

// Client side: adds its own cbMensagem after pKM_Atual and passes every other argument, pGeral and
// pAtualizarDataRealizados included, although the twin drops them.
void TdmFuncoesGerais::CalculaPeriodicos(TSQLConnection *Conexao, const QString &pChassi, int pKM_Atual, bool pGeral,
                                         const QString &pMarca, const QString &pFamilia, const QString &pModelo,
                                         const QString &pCodigoTabelaPeriodico, bool pRecalcularRealizados,
                                         bool pAtualizarDataRealizados)
{
    Servidor()->CalculaPeriodicos(Conexao, pChassi, pKM_Atual, cbMensagem, pGeral, pMarca, pFamilia, pModelo,
                                  pCodigoTabelaPeriodico, pRecalcularRealizados, pAtualizarDataRealizados);
}

void TdmFuncoesGerais::AtualizaTipoRevisaoContatos(TSQLConnection *Conexao, const QString &pCodigoTabelaPeriodico)
{
    // Only cbMensagem is added; Conexao goes on to the service unchanged.
    Servidor()->AtualizaTipoRevisaoContatos(Conexao, pCodigoTabelaPeriodico, cbMensagem);
}

int TdmFuncoesGerais::ClassificaCliente(TSQLConnection *Conexao, int Empresa, int Revenda, int pCliente,
                                        const QString &BancoDados, TDateTime DataProcessamento, int Opcao)
{
    // The twin takes the date as a QString, so it is formatted with TextoDataHora here; pCliente
    // becomes the twin's Cliente.
    return Servidor()->ClassificaCliente(Conexao, Empresa, Revenda, pCliente, BancoDados,
                                         TextoDataHora(DataProcessamento), Opcao);
}

bool TdmFuncoesGerais::TestaParametroClassificacao(TSQLConnection *Conexao, int Empresa, int pCliente, int NroVeiculos,
                                                   int Aquisicao, int Condicao, const QString &Marca,
                                                   const QString &Modelo, const QString &Local,
                                                   const QString &NovoUsado, const QString &BancoDados,
                                                   TDateTime DataProcessamento)
{
    // DataProcessamento is converted the same way as in ClassificaCliente, and the filter values
    // pass in the same order.
    return Servidor()->TestaParametroClassificacao(Conexao, Empresa, pCliente, NroVeiculos, Aquisicao, Condicao, Marca,
                                                   Modelo, Local, NovoUsado, BancoDados,
                                                   TextoDataHora(DataProcessamento));
}

int TdmFuncoesGerais::BuscaNroRevisoes(TSQLConnection *Conexao, const QString &Chassi, int Empresa,
                                       TDateTime DataProcessamento, int &TotalRevisoes)
{
    // The client has no BancoDados parameter because the twin adds BancoDadosApl() itself.
    // TotalRevisoes passes by reference through both layers, so the service's count lands in the
    // caller's variable.
    return Servidor()->BuscaNroRevisoes(Conexao, Chassi, Empresa, TextoDataHora(DataProcessamento), TotalRevisoes);
}

} // namespace ombrexa
