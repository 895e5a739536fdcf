#pragma once

#include <QString>

#include "platform/core/datetime.h"

namespace ombrexa {

class TdmFuncoesGerais;
class TdmFuncoesGeraisServer;
class TdmGeral;
class TdmGeralServer;
class TSQLConnection;
class TDataSet;
struct TPacoteDados;
struct TContextoInsercaoPecas;
struct TColunasSelecaoPecas;
class TMessageCallback;

// The tax rules of the data modules (CFOP, tax codes, prices, ICMS, reform rows, fiscal settings of a branch) are
// built in fiscal/, above this folder. Each module keeps its methods, so callers go on writing
// dmFuncoesGeraisServer->GravaArquivoXML(...); the method hands over to the rules installed at the program's start
// (and by the test set-up). One interface per module; each operation receives the module it was called on.

class IRegrasFiscaisGeral {
public:
    virtual ~IRegrasFiscaisGeral() = default;
};

class IRegrasFiscaisGeralServer {
public:
    virtual ~IRegrasFiscaisGeralServer() = default;
    // Tax codes, CFOP, rates and ISSQN rounding; cost, promotion and replacement prices; presumed credit; stock
    // movement, discounts and loyalty cost (the methods of TdmGeralServer with the same names).
    virtual int RetornaCFO(TdmGeralServer &dm, int Empresa, int Revenda, const QString &UF,
                           const QString &TipoTransacao, int Cliente, int Tributacao, const QString &TipoItem,
                           const QString &UFForaMunicipio, const QString &NCM, int PIndicadorPresenca,
                           double EndClienteEmissaoNF) = 0;
    virtual int RetornaCodTributacaoBenef(TdmGeralServer &dm, int Empresa, int Revenda, const QString &TipoTransacao,
                                          int CodTributacao, QString &vCodigoBeneficioFiscal, int pCodCliente,
                                          const QString &NCM, int PIndicadorPresenca) = 0;
    virtual QString RetornaCodigoCST(TdmGeralServer &dm, int PEmpresa, int PCodTributacao) = 0;
    virtual QString RetornaSubstituicao(TdmGeralServer &dm, int PEmpresa, int PCodTributacao) = 0;
    virtual void RetornaPctPisPctCofins(TdmGeralServer &dm, int Empresa, int Revenda, const QString &UF,
                                        const QString &TipoTransacao, int Cliente, int Tributacao,
                                        const QString &TipoItem, const QString &UFForaMunicipio, const QString &NCM,
                                        double &PctPISRefNCM, double &PctCOFINSRefNCM, double &PBasePISNCM,
                                        double &PBaseCOFINSNCM) = 0;
    virtual bool ItemTributaIPI(TdmGeralServer &dm, int PEmpresa, int CodigoInterno) = 0;
    virtual double BuscaAliquotaICMS(TdmGeralServer &dm, int PCfop, int pEmpresa, int pRevenda) = 0;
    virtual double BuscaAliquotaFCPSTARecolher(TdmGeralServer &dm, int pEmpresa, int pRevenda, int PCFOP,
                                               const QString &PUFFornecedor) = 0;
    virtual double ArredondamentoISSQN(TdmGeralServer &dm, const QString &PArredondaISSQN, double PBaseISSQN,
                                       double PAliquotaISSQN) = 0;
    virtual bool AchouSchemaNfe(TdmGeralServer &dm) = 0;
    virtual void RetornaIndPresEConsFinal(TdmGeralServer &dm, int PEmpresa, int PRevenda, int PContato,
                                          int &PIndPres, QString &PConsFinal, const QString &PUFRevenda,
                                          bool &PEhZonaFrancaManaus) = 0;
    virtual double CalculaICMSFSEE(TdmGeralServer &dm, const QString &PArredonda, const QString &PBCReduz,
                                   double PValor, double PAliq_ICMS, int PCodtributacao, double &PValIsento,
                                   double &PValOutros, double &PValBase, double &PICMS_Reduzido,
                                   bool &PSubstituicao) = 0;
    virtual double CalculaPrecoCusto(TdmGeralServer &dm, int Empresa, int Revenda, int ItemEstoque,
                                     const QString &TipoTransacao, int pCliente) = 0;
    virtual double CalculaPrecoAcrescimo(TdmGeralServer &dm, int PEmpresa, int PRevenda, int PItemEstoque,
                                         const QString &PTipoTransacao, double PValor) = 0;
    virtual double CalculaCustoReposicao(TdmGeralServer &dm, int Empresa, int Revenda, int ItemEstoque) = 0;
    virtual int ItemEmPromocao(TdmGeralServer &dm, int PEmpresa, int PRevenda, int CodigoInterno,
                               double &PrecoPromocao, const QString &PData) = 0;
    virtual QString RetornaCodBenefCredPresumido(TdmGeralServer &dm, int pEmpresa, int pRevenda, int pCliente,
                                                 int PCodTributacao, const QString &pTipoTransacao,
                                                 const QString &pUF, const QString &PNCM,
                                                 int PIndicadorPresenca) = 0;
    virtual void CalculaValorCredPresumido(TdmGeralServer &dm, double pBaseICMS, double pAliqICMS, double pValICMS,
                                           int PCodFiscal, double &pAliqICMSEFetiva, double &pValCredPresumido) = 0;
    virtual double MovimentaItem(TdmGeralServer &dm, TSQLConnection *PConexao, int PEmpresa, int PRevenda,
                                 int Codigo_Interno, const QString &PCampo, const QString &Opcao, double Quantidade,
                                 bool UsaTransacao) = 0;
    virtual bool LancaEncerramentoItem(TdmGeralServer &dm, int PEmpresa, int PRevenda, int Codigo_Interno,
                                       const QString &pDataInicialMovimento, bool pEncerramento) = 0;
    virtual bool DevolveItemOS(TdmGeralServer &dm, int Empresa, int Revenda, int Contato, int NroSolicitacao,
                               int NroLancamento, double Quantidade) = 0;
    virtual int Desconto_Individual(TdmGeralServer &dm, int Item_Estoque, double Pct_Desconto, double Vlr_Peca,
                                    bool VerificarPermissaoItem, int Nro_cliente, int Politica,
                                    const QString &OrigemContato) = 0;
    virtual double CalculaCustoFidelidade(TdmGeralServer &dm, int PEmpresa, int PRevenda, int Codigo_Interno,
                                          double Perc_Lote, bool pGeral) = 0;
    virtual int ImpressoraRomaneio(TdmGeralServer &dm, int Item_Estoque) = 0;
    virtual void CalculaCustoFidelidadeDataset(TdmGeralServer &dm, TPacoteDados &pCds) = 0;
    virtual bool GravaPecaPendenteOS(TdmGeralServer &dm, int Empresa, int Revenda, int Contato, int Nro_Solicitacao,
                                     int Nro_Lancamento, int Nro_OS, TMessageCallback *cbPfMensagem) = 0;
};

class IRegrasFiscaisFuncoesGerais {
public:
    virtual ~IRegrasFiscaisFuncoesGerais() = default;
    // Additional-value apportionment, relief reasons and the parts-origin policy (the methods of TdmFuncoesGerais with
    // the same names).
    virtual void RateioDadosAdicionais(TdmFuncoesGerais &dm, TDataSet &dtsTabelaRateio, int PContato,
                                       const QString &POrigem, const QString &PEmpresa, const QString &PRevenda,
                                       double PTotalPecas, const QString &QuantidadeQTde) = 0;
    virtual bool ProcuraStringEmString(TdmFuncoesGerais &dm, const QString &pCampo, const QString &pCaracter) = 0;
    virtual QString MotivosDesoneracaoAceitos(TdmFuncoesGerais &dm, const QString &sPCST) = 0;
    virtual QString DescricaoMotivosDesoneracao(TdmFuncoesGerais &dm, const QString &sPLista) = 0;
    virtual bool VerificaMotivoDesoneracaoPorCST(TdmFuncoesGerais &dm, const QString &sPCST,
                                                 const QString &sPMotivoDesoneracao, QString &sPErro) = 0;
    virtual bool CalculaPercentualOrigemPeca(TdmFuncoesGerais &dm, int pEmpresa, int pRevenda, double &percentual,
                                             const QString &origem) = 0;
};

class IRegrasFiscaisFuncoesGeraisServer {
public:
    virtual ~IRegrasFiscaisFuncoesGeraisServer() = default;

    // "90" when the branch's normal UF is served by a virtual authorizer ("SV"), else empty.
    virtual QString TipoAutorizadorNFe(TdmFuncoesGeraisServer &dm, int pEmpresa, int pRevenda) = 0;
    // The cancellation and event addresses of the branch's contingency UF for the current environment, written
    // into the settings object. Database errors raise.
    virtual void BuscaUrlsEventoNFe(TdmFuncoesGeraisServer &dm, int pEmpresa, int pRevenda) = 0;
    // Writes pXml as {pPasta}/{pNome}-{pSufixo}.xml; never raises.
    virtual void GravaArquivoXML(TdmFuncoesGeraisServer &dm, const QString &pPasta, const QString &pNome,
                                 const QString &pXml, const QString &pSufixo) = 0;

    // Public price and 4-decimal option; DIFAL switches, leads and the appraisal hand-over; margins, FCP-ST and
    // PIS/COFINS bases by NCM.
    virtual double RetornaPrecoPublico(TdmFuncoesGeraisServer &dm, const QString &pValorizacao, bool pUsaPrecoMarkUp,
                                       int CodItem) = 0;
    virtual void PovoaUsa4CasasDecimais(TdmFuncoesGeraisServer &dm) = 0;
    virtual bool RetornaICMSSTPelaDIFAL(TdmFuncoesGeraisServer &dm, const QString &pUFCliente) = 0;
    virtual bool CalculaStVeiculoNovoPorDIFAL(TdmFuncoesGeraisServer &dm, const QString &pUFCliente) = 0;
    virtual bool RetornaFCPCompoeICMSSTDIFAL(TdmFuncoesGeraisServer &dm, const QString &pUFCliente) = 0;
    virtual bool ExisteContatoLead(TdmFuncoesGeraisServer &dm, int iLcParamEmpresa, int iLcParamRevenda,
                                   int iLcParamContato) = 0;
    virtual void AtualizaVMotors(TdmFuncoesGeraisServer &dm, int pAvaliacao, int pIDVMotors,
                                 const QString &pJSon) = 0;
    virtual double BuscaPercMargemLucro(TdmFuncoesGeraisServer &dm, int pEmpresa, int pRevenda, int pCliente,
                                        int PCodTributacao, const QString &pTipoTransacao, const QString &pUF,
                                        const QString &PNCM, const QString &PItemOriginal) = 0;
    virtual double RetornaAliqFCPST(TdmFuncoesGeraisServer &dm, int pEmpresa, int pRevenda, int pCodCFO,
                                    int pCodCliente, const QString &pUFRevenda) = 0;
    virtual void RetornaBasePisCofinsRefNCM(TdmFuncoesGeraisServer &dm, int Empresa, int Revenda, const QString &UF,
                                            const QString &TipoTransacao, int Cliente, int Tributacao,
                                            const QString &TipoItem, const QString &UFForaMunicipio,
                                            const QString &NCM, int PIndicadorPresenca, double &PBasePISRefNCM,
                                            double &PBaseCOFINSRefNCM, double &PPctPisRefNCM,
                                            double &PPctCofinsRefNCM) = 0;
    virtual QString BuscaTipoFamilia(TdmFuncoesGeraisServer &dm, const QString &sPfChassi) = 0;
    // Parts composed into a sales document (one row per part).
    virtual void InsereSelecao(TdmFuncoesGeraisServer &dm, TPacoteDados &pcdsSelecao,
                               const TPacoteDados &pcdsSelecionado, const TContextoInsercaoPecas &contexto,
                               const TColunasSelecaoPecas &colunas) = 0;
    virtual void InsereUmItem(TdmFuncoesGeraisServer &dm, int Ordem, int itemestoque, double quantidade, double valor,
                              double desconto, double pctdesconto, double val_frete, TPacoteDados &pcdsSelecao,
                              const TContextoInsercaoPecas &contexto) = 0;
};

// The rules in force; a module left out keeps what was installed before it.
struct TRegrasFiscais {
    IRegrasFiscaisGeral *Geral = nullptr;
    IRegrasFiscaisGeralServer *GeralServer = nullptr;
    IRegrasFiscaisFuncoesGerais *FuncoesGerais = nullptr;
    IRegrasFiscaisFuncoesGeraisServer *FuncoesGeraisServer = nullptr;
};

void InstalaRegrasFiscais(const TRegrasFiscais &regras);
// Forgets every installed rule (tests).
void RemoveRegrasFiscais();

// The rules of each module; a call before installation raises "Regras fiscais não instaladas." so a program built
// without them fails loudly instead of answering defaults.
IRegrasFiscaisGeral &RegrasFiscaisGeral();
IRegrasFiscaisGeralServer &RegrasFiscaisGeralServer();
IRegrasFiscaisFuncoesGerais &RegrasFiscaisFuncoesGerais();
IRegrasFiscaisFuncoesGeraisServer &RegrasFiscaisFuncoesGeraisServer();

} // namespace ombrexa
