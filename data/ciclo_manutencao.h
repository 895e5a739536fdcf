#pragma once

#include <QString>

namespace ombrexa {

class TdmFuncoesGeraisServer;
class TMessageCallback;
class TSQLConnection;

// The maintenance cycle of the followed vehicles (their revision schedule) and the special-customer classification
// that rests on it are built in integrations/, above this folder. The business twin keeps its methods and hands
// over to the services installed at the program's start (and by the test set-up).
class IServicosCicloManutencao {
public:
    virtual ~IServicosCicloManutencao() = default;

    // Rebuilds the schedule of one chassis, or of every vehicle of the cycle selection when pChassi is empty, on
    // the shared connection. Failures of single rows go through the callback; other database errors raise.
    virtual void CalculaPeriodicos(TdmFuncoesGeraisServer &dm, const QString &pChassi, int pKM_Atual,
                                   TMessageCallback *cbPfMensagem, const QString &pMarca, const QString &pFamilia,
                                   const QString &pModelo, const QString &pCodigoTabelaPeriodico,
                                   bool pRecalcularRealizados) = 0;
    // Links the contacts of realised revisions of the cycle table to their schedule rows, on Conexao.
    virtual void AtualizaTipoRevisaoContatos(TdmFuncoesGeraisServer &dm, TSQLConnection *Conexao,
                                             const QString &pCodigoTabelaPeriodico,
                                             TMessageCallback *cbPfMensagem) = 0;

    // Each on a module of its own, made for the call and freed afterwards; database errors raise.
    virtual int ClassificaCliente(TSQLConnection *Conexao, int Empresa, int Revenda, int Cliente,
                                  const QString &BancoDados, const QString &DataProcessamento, int Opcao) = 0;
    virtual bool TestaParametroClassificacao(TSQLConnection *Conexao, int Empresa, int Cliente, int NroVeiculos,
                                             int Aquisicao, int Condicao, const QString &Marca,
                                             const QString &Modelo, const QString &Local, const QString &NovoUsado,
                                             const QString &BancoDados, const QString &DataProcessamento) = 0;
    virtual int BuscaNroRevisoes(TSQLConnection *Conexao, const QString &Chassi, const QString &BancoDados,
                                 int Empresa, const QString &DataProcessamento, int &TotalRevisoes) = 0;
};

void InstalaServicosCicloManutencao(IServicosCicloManutencao *servicos);
// A call before installation raises "Serviços do ciclo de manutenção não instalados.".
IServicosCicloManutencao &ServicosCicloManutencao();

} // namespace ombrexa
