/*
 * Supplies the default implementation of the maintenance-cycle service interface and registers one
 * static instance of it. Schedule operations build a TPeriodicosManutencao over the caller's
 * TdmFuncoesGeraisServer and forward to it. Classification and revision-count operations each run
 * inside NoModulo. NoModulo creates a fresh TdmIntegracaoVornDMSFuncoesGerais, publishes it
 * through the global dmIntegracaoVornDMSFuncoesGerais while the call runs, and clears that pointer
 * before the module is freed.
 */
#include "integrations/ciclo_manutencao_padrao.h"

#include "data/ciclo_manutencao.h"
#include "integrations/dm_integracao_vorn_dms_funcoes_gerais.h"
#include "integrations/periodicos_manutencao.h"

#include <memory>

namespace ombrexa {

namespace {

// A classification module made for one call, known as the global instance while the call runs and freed
// afterwards, also when the call raises.
template <class Chamada>
auto NoModulo(Chamada chamada)
{
    // The unique_ptr owns the module, so it is deleted when NoModulo returns or unwinds.
    std::unique_ptr<TdmIntegracaoVornDMSFuncoesGerais> modulo(new TdmIntegracaoVornDMSFuncoesGerais());
    dmIntegracaoVornDMSFuncoesGerais = modulo.get();
    // limpa is declared after modulo and is destroyed first, so the global is set to null before
    // the module it points to is deleted.
    struct TLimpa {
        ~TLimpa() { dmIntegracaoVornDMSFuncoesGerais = nullptr; }
    } limpa;
    // The lambda's return type becomes NoModulo's: int for ClassificaCliente, bool for
    // TestaParametroClassificacao.
    return chamada(*modulo);
}

class TServicosCicloManutencao : public IServicosCicloManutencao {
public:
    void CalculaPeriodicos(TdmFuncoesGeraisServer &dm, const QString &pChassi, int pKM_Atual,
                           TMessageCallback *cbPfMensagem, const QString &pMarca, const QString &pFamilia,
                           const QString &pModelo, const QString &pCodigoTabelaPeriodico,
                           bool pRecalcularRealizados) override
    {
        // A temporary TPeriodicosManutencao is built over dm for each call, so this service keeps
        // no state between calls.
        TPeriodicosManutencao(dm).CalculaPeriodicos(pChassi, pKM_Atual, cbPfMensagem, pMarca, pFamilia, pModelo,
                                                    pCodigoTabelaPeriodico, pRecalcularRealizados);
    }

    void AtualizaTipoRevisaoContatos(TdmFuncoesGeraisServer &dm, TSQLConnection *Conexao,
                                     const QString &pCodigoTabelaPeriodico, TMessageCallback *cbPfMensagem) override
    {
        TPeriodicosManutencao(dm).AtualizaTipoRevisaoContatos(Conexao, pCodigoTabelaPeriodico, cbPfMensagem);
    }

    int ClassificaCliente(TSQLConnection *Conexao, int Empresa, int Revenda, int Cliente, const QString &BancoDados,
                          const QString &DataProcessamento, int Opcao) override
    {
        // The lambda captures by reference; it is invoked inside NoModulo, before this method's
        // arguments leave scope.
        return NoModulo([&](TdmIntegracaoVornDMSFuncoesGerais &dm) {
            return dm.ClassificaCliente(Conexao, Empresa, Revenda, Cliente, BancoDados, DataProcessamento, Opcao);
        });
    }

    bool TestaParametroClassificacao(TSQLConnection *Conexao, int Empresa, int Cliente, int NroVeiculos,
                                     int Aquisicao, int Condicao, const QString &Marca, const QString &Modelo,
                                     const QString &Local, const QString &NovoUsado, const QString &BancoDados,
                                     const QString &DataProcessamento) override
    {
        return NoModulo([&](TdmIntegracaoVornDMSFuncoesGerais &dm) {
            return dm.TestaParametroClassificacao(Conexao, Empresa, Cliente, NroVeiculos, Aquisicao, Condicao, Marca,
                                                  Modelo, Local, NovoUsado, BancoDados, DataProcessamento);
        });
    }

    int BuscaNroRevisoes(TSQLConnection *Conexao, const QString &Chassi, const QString &BancoDados, int Empresa,
                         const QString &DataProcessamento, int &TotalRevisoes) override
    {
        // TotalRevisoes is forwarded by reference, so any value the module stores in it reaches
        // the caller.
        return NoModulo([&](TdmIntegracaoVornDMSFuncoesGerais &dm) {
            return dm.BuscaNroRevisoes(Conexao, Chassi, BancoDados, Empresa, DataProcessamento, TotalRevisoes);
        });
    }
};

} // namespace

void InstalaServicosCicloManutencaoPadrao()
{
    // A function-local static, so repeated calls install the same object, whose address stays
    // valid for the program's lifetime.
    static TServicosCicloManutencao servicos;
    InstalaServicosCicloManutencao(&servicos);
}

} // namespace ombrexa
