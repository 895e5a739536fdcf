#pragma once

#include <QObject>
#include <QString>

#include "data/vinculo_modulos.h"

namespace ombrexa {

class TAplicacao;
class TClientDataSet;
class TDataSet;
class TDataSetProvider;
class TSQLConnection;
class TSQLDataSet;
struct TPacoteDados;

// The in-process server twin of the business module: its SQL datasets and providers, the session of the closed
// general-functions library, and the company-branch condition helpers.
// The operation context of a parts insertion, in the order the callers hand it over (the order texts are taken
// from each selection row by InsereSelecao).
struct TContextoInsercaoPecas {
    QString Para_ICMS_Retido, TipoTransacao;
    bool pEnquadradoSimples = false;
    int CEmpresa = 0, CRevenda = 0;
    QString pValorizacao, SubTipoTransacao, pIpiVendaTransacao, Categoria_Pecas_ST, CalculaICMRetVendaDE, pUFCliente,
        pFisjur, pSuframa, pSomaIPIICMSCalcST;
    bool pUsaPrecoMarkUp = false, pCalculaIPIValorizacao = false;
    double ICMS_InterEstadual = 0, pPctCargaTribMedia = 0;
    QString pOrdemCompraCliente, pCodItemPedidoCompra;
    int PIndicadorPresenca = 0;
    bool pCalculaComDifal = false;
};

// The selection's column names (empty: the selection has no such column).
struct TColunasSelecaoPecas {
    QString pCampoOrdem, pCampoCodigo, pCampoQuantidade, pCampoPreco, pCampoDesconto, pCampoPreco4Casas,
        pCampoPerDesconto;
};

class TdmFuncoesGeraisServer : public TServidorDados {
    Q_OBJECT
public:
    TdmFuncoesGeraisServer(TAplicacao *apl, TSQLConnection *conexao, QObject *owner);
    ~TdmFuncoesGeraisServer() override;

    TClientDataSet *cdsFordFacil = nullptr;
    TClientDataSet *cdsFordSEIS = nullptr;
    TClientDataSet *cdsImpostos = nullptr;

    void SetaConexao();
    void sdsPadraoBeforeOpen(TSQLDataSet &ds);
    // Opens the library session for the database version; pVersaoDll gets the library's version in any case.
    bool CriadmServer(QString &pVersaoDll);
    bool InicializaSessaoDLL();
    // Closes the SQL dataset of that component name; a name that is not one of the twin's SQL datasets raises.
    void FechaSds(const QString &pNomeSds);
    // The version check of the running program; a refusal raises.
    void VerificaVersao(const QString &pPrograma, const QString &pVersao);

    QString SQLChaveComposta(const QString &PLista, const QString &PCampos, const QString &SeparadorCampos,
                             const QString &SeparadorRegistros, const QString &PFormato) const;
    // Pairs "company.branch" separated by Separador: Opcao 0 "(E = x and R = y) or ...", 1 "E in (x,...)", any
    // other the bare company list.
    static QString SQLEmpresaRevenda(const QString &PListaEmpresas, const QString &PCampoEmpresa,
                                     const QString &PCampoRevenda, int Opcao, const QString &Separador);
    // Keeps the companies ("E"), branches of the current company ("R") or pairs ("ER") of the list in which the
    // grouped user holds the menu right.
    QString VerificaEmpresaRevenda(const QString &sPfCampo, const QString &sPfEmpresaRevenda, int iPfMenu,
                                   int iPfUsuario);
    // GRUPO of the user (0 without a row).
    int BuscaGrupo(int PUsuario);

    // Starts the general-functions library's certificate check on a thread of its own and returns at once
    // (defined in docservices/operations).
    void VerificaCertificados();
    // The DANFE settings of a branch: always tiKestor (0), the branch's logo and an empty watermark; database
    // errors raise (defined in docservices/operations). PUtiliza4DecimaisPecas is not read.
    void CriaImprimeDanfe(int pEmpresa, int pRevenda, const QString &pChaveNFe, int &pTipoIntegracaoNFe,
                          QString &pLogotipo, QString &pMarcaDagua, bool PUtiliza4DecimaisPecas);

    // Tax operations, answered by the rules of fiscal/ (data/regras_fiscais.h).
    QString TipoAutorizadorNFe(int pEmpresa, int pRevenda);
    void BuscaUrlsEventoNFe(int pEmpresa, int pRevenda);
    void GravaArquivoXML(const QString &pPasta, const QString &pNome, const QString &pXml, const QString &pSufixo);

    int iPvIDSessao = 0;
    QString sPvMensagemErro;

    // Public price, DIFAL switches, leads, appraisal hand-over, margins and PIS/COFINS bases by NCM (answered by the
    // rules of fiscal/). Hands the settings and the shared connection to the general-functions library.
    void EntregaContextoDLL();
    double RetornaPrecoPublico(const QString &pValorizacao, bool pUsaPrecoMarkUp, int CodItem);
    void PovoaUsa4CasasDecimais();
    bool RetornaICMSSTPelaDIFAL(const QString &pUFCliente);
    bool CalculaStVeiculoNovoPorDIFAL(const QString &pUFCliente);
    bool RetornaFCPCompoeICMSSTDIFAL(const QString &pUFCliente);
    bool ExisteContatoLead(int iLcParamEmpresa, int iLcParamRevenda, int iLcParamContato);
    void AtualizaVMotors(int pAvaliacao, int pIDVMotors, const QString &pJSon);
    double BuscaPercMargemLucro(int pEmpresa, int pRevenda, int pCliente, int PCodTributacao,
                                const QString &pTipoTransacao, const QString &pUF, const QString &PNCM,
                                const QString &PItemOriginal);
    double RetornaAliqFCPST(int pEmpresa, int pRevenda, int pCodCFO, int pCodCliente, const QString &pUFRevenda);
    void RetornaBasePisCofinsRefNCM(int Empresa, int Revenda, const QString &UF, const QString &TipoTransacao,
                                    int Cliente, int Tributacao, const QString &TipoItem,
                                    const QString &UFForaMunicipio, const QString &NCM, int PIndicadorPresenca,
                                    double &PBasePISRefNCM, double &PBaseCOFINSRefNCM, double &PPctPisRefNCM,
                                    double &PPctCofinsRefNCM);
    QString BuscaTipoFamilia(const QString &sPfChassi);
    bool bPvUtiliza4DecimaisPecas = false;
    // Parts insertion: one composed row per selection row (InsereSelecao) or for one part (InsereUmItem), appended
    // to the document packet. A missing column, part or a pFisjur whose third character is no digit raises and
    // leaves the caller's packet as it was.
    void InsereSelecao(TPacoteDados &pcdsSelecao, const TPacoteDados &pcdsSelecionado,
                       const TContextoInsercaoPecas &contexto, const TColunasSelecaoPecas &colunas);
    void InsereUmItem(int Ordem, int itemestoque, double quantidade, double valor, double desconto, double pctdesconto,
                      double val_frete, TPacoteDados &pcdsSelecao, const TContextoInsercaoPecas &contexto);
    QString sPvUFClienteAux;
};

extern TdmFuncoesGeraisServer *dmFuncoesGeraisServer;

} // namespace ombrexa
