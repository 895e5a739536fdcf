#pragma once

#include <QString>
#include <array>

namespace ombrexa {

class TdmFuncoesGerais;
class TdmFuncoesGeraisServer;
class TdmGeral;
class TdmGeralServer;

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

    // Dual taxation of service-order parts.
    // Gives each linked quantity of the order's part back to its entry line and deletes the part's links, each row's
    // give-back and deletion committed together; true also when dual taxation is off, false when any row failed.
    virtual bool ExclusaoItemOS(TdmGeralServer &dm, int Empresa, int Revenda, int Contato, int NroSolicitacao,
                                int NroLancamento) = 0;
};

// Four texts answered by the classification choice: "S"/"N", the classification, its CST, unused.
using TResultArray = std::array<QString, 4>;

class IRegrasFiscaisFuncoesGerais {
public:
    virtual ~IRegrasFiscaisFuncoesGerais() = default;

    // Tax reform (CBS, IBS, IS) and dual taxation of parts.
    virtual QString RetornaFileLogImpostos(TdmFuncoesGerais &dm) = 0;
    virtual QString ChamaAPICalculoMovimentoImpostos(
        TdmFuncoesGerais &dm, int PEmpresa, int PRevenda, const QString &PTipoTransacao,
        const QString &POrigemDaTabelaImpostos, const QString &PRealizaGravacao, int PContato, int PCodigoCliente,
        const QString &PVeiculoServico, int PItemEstoque, int POrdemDoItem, const QString &PNCM, double PBaseCalculo,
        int PPropostaVeiculo, int PNegociacaoVeiculo, int PNroOs, int PNroLancamento, int PNroSolicitacao,
        int PNroLancamentoSol, double PNBSServico, double dPQuantidade, const QString &sPfUf,
        const QString &sPfMunicipio, int iPfCategoriaCliente) = 0;
    virtual bool EntraComValoresRTCNaRetaguarda(TdmFuncoesGerais &dm, const QString &pModalidade,
                                                const QString &pTipoNfCredDeb) = 0;
    virtual bool ConsiderarReformaTributaria2025(TdmFuncoesGerais &dm) = 0;
    virtual QString RetornaSQLItensDaNF(TdmFuncoesGerais &dm, int PNumeroNota, const QString &PSerieNota,
                                        const QString &PTipoTransacao, const QString &PTipoItem, int PContadorNota,
                                        int iPfEmpresa, int iPfRevenda) = 0;
    virtual void RetornaIdTabelaGerCst(TdmFuncoesGerais &dm, int &iPfIdCstIs, int &iPfIdCstIbsCbs,
                                       int &iPfIdCstRegular, QString &sPfIdReferenciaCst,
                                       const QString &sPfTipoTransacao, const QString &sPfCodFornecedor,
                                       const QString &sPfCodClassifIs, const QString &sPfCodClassifCbsIbs,
                                       const QString &sPfClassTribReg) = 0;
    virtual QString ConsisteBaseECodCSTReforma(TdmFuncoesGerais &dm, double dPfBaseCbsIbs, double dPfBaseIs,
                                               double dPfValTribCbsReg, double dPfValTribIbsMunReg,
                                               double dPfValTribIbsUfReg, const QString &sCstCbsIbs,
                                               const QString &sCstIs, const QString &sCstReg) = 0;
    virtual TResultArray BuscaCOD_CLASSIF_CBSIBS(TdmFuncoesGerais &dm, const QString &sPfImposto,
                                                 const QString &sPfCOD_CLASSIF_CBSIBS_Atual,
                                                 const QString &sPfFiltroGer_CST) = 0;
    virtual bool InsereMovimentoImpostos(TdmFuncoesGerais &dm, int iPfNumeroNota, const QString &sPfSerieNota,
                                         const QString &sPfTipoTransacao, const QString &sPfTipoItem,
                                         const QString &sPfOrigemDaTabelaImpostos, int iPfContato,
                                         int iPfContadorNota, int iPfNumeroOs, bool bPfEhNFEletronicaServicos,
                                         bool bPfFormularioEhNFe, QString &sPfMensagem, bool &bPfEmitiuNFeDePecas,
                                         QString &sPfSQLInsert, QString &sPfMsgException, int iPfEmpresaDest,
                                         int iPfRevendaDest, int iPfEmpresaOrig, int iPfRevendaOrig) = 0;
    virtual bool AtualizarImpostosNaCapaDaNF(TdmFuncoesGerais &dm, int iPfNumeroNota, int iPfServidorPublico,
                                             int iPfTipoEnteGov, int iPfTipoOperGov, int iPfContadorNota,
                                             const QString &sPfSerieNota, const QString &sPfTipoTransacao,
                                             double dPfPercentualRedutorGov, bool bPfEhSuframa,
                                             bool bPfEhOrgaoPublico, bool bPfEhZonaFranca, QString &sPfMsgException,
                                             int iPfEmpresa, int iPfRevenda, const QString &sPfIndBemMovelUsado) = 0;
    virtual void RetornaUfMunicipioCategoriaCliente(TdmFuncoesGerais &dm, int iPfCodigoCliente, int iPfEmpresaDest,
                                                    int iPfRevendaDest, int iPfContato, QString &sPfUf,
                                                    QString &sPfMunicipio, int &iPfCategoriaCliente,
                                                    int &iPfClienteEntrega) = 0;
    virtual QString BuscaIdMovImp(TdmFuncoesGerais &dm) = 0;
    virtual int BuscaClienteTomador(TdmFuncoesGerais &dm, int PContato) = 0;
    virtual void CalculaPCCServico(TdmFuncoesGerais &dm, int iPfContadorItem, int iPfQtdServico,
                                   const QString &sPfTipoCalculo, const QString &sPfArredondaTruncaPCC,
                                   double dPfValServico, double dPfPAliquota, double &dPfValBaseAcumulada,
                                   double &dPfValItemAcumulado, double &dPfValItemCalculado,
                                   double &dPfDiferenca) = 0;
    virtual bool VerificaSeJaTemLancamentoNoOrcamento(TdmFuncoesGerais &dm, int pOrcamento, int pNroLancamento,
                                                      int pItemEstoque, int pEmpresa, int pRevenda, int pContato,
                                                      int pNroSolicitacao) = 0;
    virtual void ChamaGravaNotaPecPecaDuasTributacoes(TdmFuncoesGerais &dm, int pEmpresa, int pRevenda,
                                                      double pNumeroNotaFiscal, const QString &pSerieNotaFiscal,
                                                      const QString &pTipoTransacao, int pContador) = 0;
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
