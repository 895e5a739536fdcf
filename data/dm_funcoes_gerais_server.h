#pragma once

#include <QObject>
#include <QString>

#include "data/vinculo_modulos.h"
#include "platform/core/datetime.h"

namespace ombrexa {

class TAplicacao;
class TMessageCallback;
struct TPacoteDados;
class TClientDataSet;
class TDataSet;
class TDataSetProvider;
class TSQLConnection;
class TSQLDataSet;

// The in-process server twin of the business module: its SQL datasets and providers, the session of the closed
// general-functions library, and the company-branch condition helpers.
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

    // Income tax, CSTs, invoice totals, business days and business switches (rules of fiscal/). Company and
    // branch codes below are the caller's; missing rows give the defaults named by each rule.
    double BuscaAliquotaIR(int PCliente, const QString &PTipo);
    QString RetornaCSTIPI(const QString &PEmpresa, const QString &PRevenda, const QString &PTipoTransacao,
                          const QString &PCFOP, const QString &PPessoaFisicaJurica, const QString &PComSemValorIPI,
                          const QString &PPosicaoFiscal, const QString &PComSemBaseIPI);
    QString RetornaCSTPisCofins(const QString &PEmpresa, const QString &PRevenda, const QString &PTipoTransacao,
                                const QString &PCFOP, const QString &PPessoaFisicaJurica,
                                const QString &PComSemValorPisCofins, const QString &PPosicaoFiscal,
                                QString &sPfNatOperacaoCred, const QString &PComSemBasePisCofins,
                                QString &sPfNAT_REC);
    QString RetornaCSTPisCofinsPorRegra(double PBasePisCofins, const QString &PCFOP, const QString &PSubTipo,
                                        const QString &PPessoaFisJur);
    // Re-totals the header of the packet's first row from its own rows (its CONTADOR included).
    void TotalizaNF(const TPacoteDados &cdsPCapa);
    // Dates as text in the process-wide format; a calendar that runs out raises naming company, branch and date.
    QString ProximoDiaUtil(int iLcEmpresa, int iLcRevenda, int iLcQtdDias, const QString &pParamDataReferencia,
                           bool bLcParamConsiderarSabado, bool bLcParamConsiderarMeioExpediente,
                           bool bLcDiasCorridos);
    bool UtilizaDataLake(int PEmpresa);
    bool UtilizaCardex(int PEmpresa, int PRevenda);
    bool UtilizaPagarme(int PEmpresa, int PRevenda);
    bool UtilizaWebVeiculos(int PEmpresa, int PRevenda);
    bool UsaPrecoMarkUp(int PEmpresa, int PRevenda);
    bool UsaSMS(int PEmpresa, int PRevenda);
    void RetornaIndicadorPresencaConsumidorFinal(int PEmpresa, int PRevenda, int PContato, const QString &POrigem,
                                                 int &PIndicadorPresenca, bool &PConsumidorFinal);
    int RetornaIndTotCFOP(int pEmpresa, int pRevenda, int pCFOP);
    QString RetornaUFCliente(int Empresa, int Revenda, int Cliente);
    QString EnviaSMS(int iPfEmpresa, int iPfRevenda, int iPfContato, const QString &sPfProvedor,
                     TMessageCallback *cbPfMensagem);
    int CalculaKmMedia(double pKm, TDateTime pDataVenda);
    // Recomputes the stored averages of the whole months from pDtaInicio to pDtaFim (PitemEstoque below 1: every
    // item) when the branch's state uses them; the period's rows are replaced in one transaction. pPastaLog: the
    // logs' folder ("/*label*/folder" also walks the purchases before the period for the opening averages).
    void BuscaMediaImpostos(int pEmpresa, int pRevenda, int PitemEstoque, TDateTime pDtaInicio, TDateTime pDtaFim,
                            const QString &pPastaLog);
    QString EscreveLogSemData(const QString &sLcArquivo, const QString &sLcErro);
    // ICMS relief: the formula mode of the customer's state ("N" none, "D" base formula, else gross-up by CST) and
    // the relieved amount of a parts row, a vehicle and a free-discount line; -1 company or branch is the logged-on
    // one. No CFOP found sends "[Erro 2081] ..." through the callback and gives 0.
    QString RetornaICMSDESONERADO_NOVAFORMULA(int PCodigoClienteNFrm);
    double CalculaICMSItem(int PCodigoItem, int PCodigoCliente, const QString &PCodigoTransacao,
                           double PValLiquidoItem_I, TMessageCallback *cbPfMensagem, int pEmpresa, int pRevenda,
                           int PIndicadorPresenca, bool PConsumidorFinal);
    double CalculaICMSDesoneradoVeiculo(const QString &PVeiculo, int PCodigoCliente, const QString &PCodigoTransacao,
                                        int PCodigoTributacaoVeiculo, double PValLiquidoVeiculo,
                                        TMessageCallback *cbPfMensagem, int pEmpresa, int pRevenda,
                                        int PIndicadorPresenca, bool PConsumidorFinal);
    double CalculaICMSDesoneradoDescLivre(int PCodigoCliente, const QString &PCodigoTransacao, int PCodigoTributacao,
                                          int PCodigoOperacao, double PValLiquido, TMessageCallback *cbPfMensagem,
                                          int pEmpresa, int pRevenda, int PIndicadorPresenca,
                                          double PValorPisMaisValorCofins);
};

extern TdmFuncoesGeraisServer *dmFuncoesGeraisServer;

} // namespace ombrexa
