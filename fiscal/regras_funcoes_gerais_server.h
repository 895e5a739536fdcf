/*
 * Declares the server-twin tax rule object behind IRegrasFiscaisFuncoesGeraisServer. Each override
 * takes the TdmFuncoesGeraisServer module it works on first, the class declares no instance
 * fields, and InstalaRegrasFiscaisPadrao keeps one static instance. Its only state of its own is
 * the static EnquadramentoIPI function object, declared with the parts-insertion calls and shared
 * by every instance, so replacing it, as tests may, affects every later caller. Several calls take
 * a TMessageCallback pointer alongside their data.
 */
#pragma once

#include "data/regras_fiscais.h"

#include <functional>

namespace ombrexa {

// The tax rules of the business server twin. Each topic keeps its operations in a source file of its own
// (funcoes_gerais_server_*.cpp).
class TRegrasFuncoesGeraisServer : public IRegrasFiscaisFuncoesGeraisServer {
public:
    // Takes company and branch as int here, while RetornaCSTIPI takes them as text.
    QString TipoAutorizadorNFe(TdmFuncoesGeraisServer &dm, int pEmpresa, int pRevenda) override;
    // Void with only company and branch, so whatever it looks up has no return path but dm.
    void BuscaUrlsEventoNFe(TdmFuncoesGeraisServer &dm, int pEmpresa, int pRevenda) override;
    // Four texts in (folder, name, XML content and suffix) and nothing returned, so this signature
    // reports no outcome.
    void GravaArquivoXML(TdmFuncoesGeraisServer &dm, const QString &pPasta, const QString &pNome,
                         const QString &pXml, const QString &pSufixo) override;

    // Fiscal printer control file, grid layouts and price history.
    bool ImpressoraFiscalOK(TdmFuncoesGeraisServer &dm, const QString &PCaixa,
                            TMessageCallback *cbPfMensagem) override;
    // Every output, counters and gross sale included, may be written as text through the five
    // references.
    void RetornaDadosUltimaRedZKestor(TdmFuncoesGeraisServer &dm, const QString &Pimpressora, QString &PDataReducao,
                                      QString &PUltimaContadorReducaoZ, QString &PUltimaContadorCOO,
                                      QString &PUltimaContadorCRO, QString &PUltimaVendaBruta) override;
    // Counters arrive as int, the gross sale as double, content and printer as text; the answer is
    // a bool.
    bool PodeRecomporArquivoEcfSC(TdmFuncoesGeraisServer &dm, int PContadorReducaoZ, int PContadorCRO,
                                  double PVendaBruta, const QString &PConteudo, const QString &PSerieOuValor,
                                  const QString &PImpressora) override;
    void AtualizaVendaBrutaEcf(TdmFuncoesGeraisServer &dm, const QString &PPastaArqCriptECF,
                               const QString &PSerieECF, double PGrandeTotal) override;
    // Takes the same user, unit, grid and counter as RestauraPadraoGrid plus a description; the
    // grid is a non-const reference in both, so each call works on the caller's grid itself.
    void GravaPadraoGrid(TdmFuncoesGeraisServer &dm, int pUsuario, const QString &pUnit, TcxDBGridTAV &pView,
                         int iLcPContador, const QString &sLcPDesConfiguracao) override;
    void RestauraPadraoGrid(TdmFuncoesGeraisServer &dm, int pUsuario, const QString &pUnit, TcxDBGridTAV &pView,
                            int pContador) override;
    bool GravaPrecoHistorico(TdmFuncoesGeraisServer &dm, int pEmpresa, int pItemEstoque, double pPreco,
                             TMessageCallback *cbPfMensagem, bool bPfAgenda) override;
    // Income tax, CSTs, invoice totals, business days and business switches.
    double BuscaAliquotaIR(TdmFuncoesGeraisServer &dm, int PCliente, const QString &PTipo) override;
    // Every business input, company and branch included, is text, and the answer is text too.
    QString RetornaCSTIPI(TdmFuncoesGeraisServer &dm, const QString &PEmpresa, const QString &PRevenda,
                          const QString &PTipoTransacao, const QString &PCFOP, const QString &PPessoaFisicaJurica,
                          const QString &PComSemValorIPI, const QString &PPosicaoFiscal,
                          const QString &PComSemBaseIPI) override;
    // The two outputs, sPfNatOperacaoCred and sPfNAT_REC, sit among the inputs rather than at the
    // end, so positional callers must watch their places.
    QString RetornaCSTPisCofins(TdmFuncoesGeraisServer &dm, const QString &PEmpresa, const QString &PRevenda,
                                const QString &PTipoTransacao, const QString &PCFOP,
                                const QString &PPessoaFisicaJurica, const QString &PComSemValorPisCofins,
                                const QString &PPosicaoFiscal, QString &sPfNatOperacaoCred,
                                const QString &PComSemBasePisCofins, QString &sPfNAT_REC) override;
    // A lighter variant taking a base, CFOP, subtype and person type instead of company and
    // branch.
    QString RetornaCSTPisCofinsPorRegra(TdmFuncoesGeraisServer &dm, double PBasePisCofins, const QString &PCFOP,
                                        const QString &PSubTipo, const QString &PPessoaFisJur) override;
    // The header package is const and the call is void, so no totals can be written back into
    // cdsPCapa through this parameter.
    void TotalizaNF(TdmFuncoesGeraisServer &dm, const TPacoteDados &cdsPCapa) override;
    // The reference date comes in as text and the answer is text; the three switches come last,
    // after the day count.
    QString ProximoDiaUtil(TdmFuncoesGeraisServer &dm, int iLcEmpresa, int iLcRevenda, int iLcQtdDias,
                           const QString &pParamDataReferencia, bool bLcParamConsiderarSabado,
                           bool bLcParamConsiderarMeioExpediente, bool bLcDiasCorridos) override;
    // These six switches share one shape, module plus company and branch (only company for
    // UtilizaDataLake), answering a bool.
    bool UtilizaDataLake(TdmFuncoesGeraisServer &dm, int PEmpresa) override;
    bool UtilizaCardex(TdmFuncoesGeraisServer &dm, int PEmpresa, int PRevenda) override;
    bool UtilizaPagarme(TdmFuncoesGeraisServer &dm, int PEmpresa, int PRevenda) override;
    bool UtilizaWebVeiculos(TdmFuncoesGeraisServer &dm, int PEmpresa, int PRevenda) override;
    bool UsaPrecoMarkUp(TdmFuncoesGeraisServer &dm, int PEmpresa, int PRevenda) override;
    bool UsaSMS(TdmFuncoesGeraisServer &dm, int PEmpresa, int PRevenda) override;
    // Both outputs, the presence indicator as int and the final-consumer flag as bool, follow the
    // inputs.
    void RetornaIndicadorPresencaConsumidorFinal(TdmFuncoesGeraisServer &dm, int PEmpresa, int PRevenda,
                                                 int PContato, const QString &POrigem, int &PIndicadorPresenca,
                                                 bool &PConsumidorFinal) override;
    int RetornaIndTotCFOP(TdmFuncoesGeraisServer &dm, int pEmpresa, int pRevenda, int pCFOP) override;
    QString RetornaUFCliente(TdmFuncoesGeraisServer &dm, int Empresa, int Revenda, int Cliente) override;
    QString EnviaSMS(TdmFuncoesGeraisServer &dm, int iPfEmpresa, int iPfRevenda, int iPfContato,
                     const QString &sPfProvedor, TMessageCallback *cbPfMensagem) override;
    int CalculaKmMedia(TdmFuncoesGeraisServer &dm, double pKm, TDateTime pDataVenda) override;
    // Weighted moving averages of stock taxes.
    void BuscaMediaImpostos(TdmFuncoesGeraisServer &dm, int pEmpresa, int pRevenda, int PitemEstoque,
                            TDateTime pDtaInicio, TDateTime pDtaFim, const QString &pPastaLog) override;
    QString EscreveLogSemData(TdmFuncoesGeraisServer &dm, const QString &sLcArquivo, const QString &sLcErro) override;
    // ICMS relief.
    QString RetornaICMSDESONERADO_NOVAFORMULA(TdmFuncoesGeraisServer &dm, int PCodigoClienteNFrm) override;
    // The three ICMS relief calculations return a double and share the callback, company, branch
    // and presence indicator; CalculaICMSItem and the vehicle variant also take the final-consumer
    // flag, while the free-discount variant takes the PIS plus COFINS value instead.
    double CalculaICMSItem(TdmFuncoesGeraisServer &dm, int PCodigoItem, int PCodigoCliente,
                           const QString &PCodigoTransacao, double PValLiquidoItem_I, TMessageCallback *cbPfMensagem,
                           int pEmpresa, int pRevenda, int PIndicadorPresenca, bool PConsumidorFinal) override;
    double CalculaICMSDesoneradoVeiculo(TdmFuncoesGeraisServer &dm, const QString &PVeiculo, int PCodigoCliente,
                                        const QString &PCodigoTransacao, int PCodigoTributacaoVeiculo,
                                        double PValLiquidoVeiculo, TMessageCallback *cbPfMensagem, int pEmpresa,
                                        int pRevenda, int PIndicadorPresenca, bool PConsumidorFinal) override;
    double CalculaICMSDesoneradoDescLivre(TdmFuncoesGeraisServer &dm, int PCodigoCliente,
                                          const QString &PCodigoTransacao, int PCodigoTributacao, int PCodigoOperacao,
                                          double PValLiquido, TMessageCallback *cbPfMensagem, int pEmpresa,
                                          int pRevenda, int PIndicadorPresenca,
                                          double PValorPisMaisValorCofins) override;
    // Public price, DIFAL switches, leads, margins and PIS/COFINS bases (funcoes_gerais_server_margens.cpp).
    double RetornaPrecoPublico(TdmFuncoesGeraisServer &dm, const QString &pValorizacao, bool pUsaPrecoMarkUp,
                                       int CodItem) override;
    // No inputs but the module and void, so its effect can only be on state reachable from dm.
    void PovoaUsa4CasasDecimais(TdmFuncoesGeraisServer &dm) override;
    // These three DIFAL switches take only the customer's UF, so company or branch can enter the
    // answer only through dm.
    bool RetornaICMSSTPelaDIFAL(TdmFuncoesGeraisServer &dm, const QString &pUFCliente) override;
    bool CalculaStVeiculoNovoPorDIFAL(TdmFuncoesGeraisServer &dm, const QString &pUFCliente) override;
    bool RetornaFCPCompoeICMSSTDIFAL(TdmFuncoesGeraisServer &dm, const QString &pUFCliente) override;
    bool ExisteContatoLead(TdmFuncoesGeraisServer &dm, int iLcParamEmpresa, int iLcParamRevenda,
                                   int iLcParamContato) override;
    void AtualizaVMotors(TdmFuncoesGeraisServer &dm, int pAvaliacao, int pIDVMotors,
                                 const QString &pJSon) override;
    // The NCM and original item arrive as text beside the int keys; the answer is a double.
    double BuscaPercMargemLucro(TdmFuncoesGeraisServer &dm, int pEmpresa, int pRevenda, int pCliente,
                                        int PCodTributacao, const QString &pTipoTransacao, const QString &pUF,
                                        const QString &PNCM, const QString &PItemOriginal) override;
    double RetornaAliqFCPST(TdmFuncoesGeraisServer &dm, int pEmpresa, int pRevenda, int pCodCFO,
                                    int pCodCliente, const QString &pUFRevenda) override;
    // Four references may be written, bases before rates; NCM and presence indicator sit just
    // before them.
    void RetornaBasePisCofinsRefNCM(TdmFuncoesGeraisServer &dm, int Empresa, int Revenda, const QString &UF,
                                            const QString &TipoTransacao, int Cliente, int Tributacao,
                                            const QString &TipoItem, const QString &UFForaMunicipio,
                                            const QString &NCM, int PIndicadorPresenca, double &PBasePISRefNCM,
                                            double &PBaseCOFINSRefNCM, double &PPctPisRefNCM,
                                            double &PPctCofinsRefNCM) override;
    QString BuscaTipoFamilia(TdmFuncoesGeraisServer &dm, const QString &sPfChassi) override;
    // Parts insertion with price and tax composition (funcoes_gerais_server_insercao_pecas.cpp). EnquadramentoIPI:
    // whether an IPI framing rule covers the operation (company, branch, transaction type, tax code, customer); by
    // default the business twin's look-up (tests may put their own answer here).
    static std::function<bool(int, int, const QString &, int, int)> EnquadramentoIPI;
    // pcdsSelecao is the one non-const package and may be written, while pcdsSelecionado, the
    // context and the column map are read-only inputs; InsereUmItem shares the same target package
    // and context.
    void InsereSelecao(TdmFuncoesGeraisServer &dm, TPacoteDados &pcdsSelecao, const TPacoteDados &pcdsSelecionado,
                       const TContextoInsercaoPecas &contexto, const TColunasSelecaoPecas &colunas) override;
    // Takes one item's order, stock item, quantity, value, discounts and freight explicitly;
    // pcdsSelecao is again the package that may change.
    void InsereUmItem(TdmFuncoesGeraisServer &dm, int Ordem, int itemestoque, double quantidade, double valor,
                      double desconto, double pctdesconto, double val_frete, TPacoteDados &pcdsSelecao,
                      const TContextoInsercaoPecas &contexto) override;
};

} // namespace ombrexa
