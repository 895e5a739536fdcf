#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include "platform/core/datetime.h"

namespace ombrexa {

class TAplicacao;
class TClientDataSet;
class TDataSet;
class TSQLConnection;
class TSQLDataSetVorn;
class TdmFuncoesGeraisServer;

// Kind of NF-e integration behind the DANFE.
enum class TTipoIntegracaoNFe { tiKestor = 0, tiTolvVorn = 1 };

// The business client module: a few client datasets bound to the business twin (case-sensitive names), the
// version handshake of the closed general-functions library, the audit trail of master data and the small
// client-side rules of the module.
class TdmFuncoesGerais : public QObject {
    Q_OBJECT
public:
    explicit TdmFuncoesGerais(TAplicacao *apl, QObject *owner = nullptr);
    ~TdmFuncoesGerais() override;

    TClientDataSet *Cds(const QString &nome) const;
    TdmFuncoesGeraisServer *Servidor() const;

    void SetaConexao();
    void cdsPadraoBeforeOpen(TDataSet &DataSet);
    bool VersaoRecusada() const { return m_versaoRecusada; }
    QString MensagemVersaoRecusada() const { return m_mensagemRecusa; }

    // Hands the program's name (the executable's file name in upper case when pAplicacao is empty) and build
    // stamp to the library; a refusal raises.
    void VerificaVersao(const QString &pVersao, const QString &pAplicacao = QString());
    // Forwards to the server twin (defined in docservices/operations).
    void VerificaCertificados();
    // Forwards to the server twin (defined in docservices/operations).
    void CriaImprimeDanfe(int pEmpresa, int pRevenda, const QString &pChaveNFe,
                          TTipoIntegracaoNFe &pTipoIntegracaoNFe, QString &pLogotipo, QString &pMarcaDagua,
                          bool PUtiliza4DecimaisPecas);

    // Audit trail of one row: the header of GER_LOG_CADASTROS and one GER_LOG_CADASTROS_ITENS row per changed
    // field ("I" inserted, "A" changed, "E" deleted); -1 company or branch means the logged-on one.
    void GravaLogAlteracao(TDataSet &DataSet, const QString &sPfTabela, const QString &sPfChave,
                           const QString &sPfTipo, int pEmpresa, int pRevenda);

    // One GER_LOG_ERRO row: blank texts and, when company or branch is below 1, both of them become null; the date
    // is the settings object's (processing date, branch time zone). False when the insert failed.
    bool GravaLogErro(int PUsuario, const QString &PFormulario, const QString &PEMessage, const QString &PSQL,
                      const QString &PMensagem, int PEmpresa, int PRevenda, const QString &pVornDMS);

    // Client-side rules.
    bool ClienteAptoParaDifal(int PCliente);
    void CarregaGridDTC(TClientDataSet &dPfCdsGrid, TDataSet &dPfCdsFonte, bool bPfCriarLinhas);
    int BuscaProximoNroLancamento(int Contato);
    bool CarregaParametrosImagem();
    void ApenasConfirmaMultiSelecaoRegistros(const QString &ATextoJanela);
    static QString PegaDescricaoCategoria(const QString &pTipoCategPeca);
    // The companies that receive the master data of PEmpresaOrigem: EMPRESAS_DESTINO split at "," (a piece that is
    // no number gives 0), only for a master company (EMPRESA_MASTER 'S') and a logged-on branch that is a store
    // of the parts-distribution network (TIPO_LOJA 'L'); otherwise none.
    static QList<int> EmpresasDuplicacao(int PEmpresaOrigem);
    static QString RetornaNatBCCreditoPISCOFINSPorRegra(const QString &sPfCST);
    bool UtilizaSalesForceFord();
    bool UtilizaAgendaOnlineFCA();
    QString VerificaEmpresaRevenda(const QString &sPfCampo, const QString &sPfEmpresaRevenda, int iPfMenu,
                                   int iPfUsuario);
    void CalculaValorICMSRetidoOP(double quantidade, double Base_ICMS_Operacao_Propria, double Valor_Total_Item,
                                  double Pct_Margem_Lucro, double Aliquota_ICMS_Ret, double &Basef_ICMS_Retido,
                                  double &Valor_ICMS_Retido, double &Valor_ICMS_Operacao_Propria);

    bool bPbMontaSQLMostraMarca = false;
    bool FApenasConfirmaMultiSelecaoRegistros = false;
    QString FTextoJanela;
    int EmpresaA = -1;
    QString RevendaA = QStringLiteral("-1");
    QString dir_imagem_cliente, dir_imagem_nota_fiscal, separador, terminacao, Cliente;

    // Interstate ICMS, income tax, CSTs, invoice totals, business days and switches: the interstate difference and
    // the income tax of the lines are rules of this module, the rest forward to the server twin.
    void VeSeCalcICMSOperInter(const QString &PCliente, const QString &PCodCFOP, const QString &Porigem,
                               int PContato, double PValorLiq, double PValIPI, QString &PUFCliente,
                               bool &PCalcICMSOperInter, double &PPctParilhaICMSInter, double &PAliqICMSUFDest,
                               double &PAliqICMSUFEnvol, double &PAliqICMSCombPobre, double &PValICMSPartilUFRem,
                               double &PValICMSPartilUFDest, double &PValICMSCombPobreza, double &PVBCUFDest,
                               double &PBCFCP, double &pPCT_FCP_DIFERIDO, double &pVAL_FCP_DIFERIDO,
                               double &pVAL_FCP_EFETIVO, double &pVAL_ICMS_Normal);
    void ConfereEnderecoEntrega(const QString &PCliente, const QString &POrigem, int PContato,
                                QString &pUF_ClienteEntrega, QString &pConsumidorFinal_ClienteEntrega,
                                QString &pContribuinte_ClienteEntrega, QString &pIndicadorPresencao_ClienteEntrega);
    double BuscaAliquotaIR(int PCliente, const QString &PTipo);
    void CalculaIrServico(int PClienteEmissaoNFServ, int PContadorItem, int PQtdServico, const QString &PTipoCalculo,
                          double PValTotal, double &PBaseTotalIR, double &PValorIrItem, double &PValorTotalItem,
                          double &PSomatorioIRItem, double &PAliquotaIrServico, const QString &PArredondaTruncaIR);
    void CalcularIrPecas_PorItem(const QString &PEmpresa, const QString &PTipoNota, const QString &PSomaICMSRetido,
                                 const QString &POrgaoPublico, int PProduto, int PCliente, double PValTotal,
                                 double PValIcmsRetido, QString &Pcategoria, QString &PDescCategoria,
                                 double &PBaseIRItem, double &PBaseTotalIR, double &PValorIrItem,
                                 double &PSomatorioIRItem, double &PAliquotaIRItem);
    void CalcularIrPecas_PorTotal(const QString &PEmpresa, const QString &PTipoNota, const QString &PTipoServicoS,
                                  const QString &PSomaICMSRetido, const QString &POrgaoPublico, int PIdentificador,
                                  int PCliente, double &PValorIrItem);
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
    // Sends the whole packet of cdsCapa.
    void TotalizaNF(TClientDataSet &cdsCapa);
    TDateTime ProximoDiaUtil(int iLcEmpresa, int iLcRevenda, int iLcQtdDias, TDateTime dLcParamDataReferencia,
                             bool bLcParamConsiderarSabado, bool bLcParamConsiderarMeioExpediente,
                             bool bLcDiasCorridos);
    bool UtilizaDataLake(int PEmpresa);
    bool UtilizaCardex(int PEmpresa, int PRevenda);
    bool UtilizaCardex();
    bool UtilizaPagarme(int PEmpresa, int PRevenda);
    bool UtilizaPagarme();
    bool UtilizaWebVeiculos(int PEmpresa, int PRevenda);
    bool UtilizaWebVeiculos();
    bool UsaPrecoMarkUp(int PEmpresa, int PRevenda);
    bool UsaSMS(int PEmpresa, int PRevenda);
    void RetornaIndicadorPresencaConsumidorFinal(int PEmpresa, int PRevenda, int PContato, const QString &POrigem,
                                                 int &PIndicadorPresenca, bool &PConsumidorFinal);
    int RetornaIndTotCFOP(int pEmpresa, int pRevenda, int pCFOP);
    QString RetornaUFCliente(int Empresa, int Revenda, int PCliente);
    int CalculaKmMedia(double pKm, TDateTime pDataVenda);
    void BuscaMediaImpostos(int pEmpresa, int pRevenda, int PitemEstoque, TDateTime pDtaInicio, TDateTime pDtaFim,
                            const QString &pPastaLog);
    QString RetornaICMSDESONERADO_NOVAFORMULA(int PCodigoClienteNFrm);
    // These add the general module's message callback for what the twin tells the user.
    double CalculaICMSItem(int PCodigoItem, int PCodigoCliente, const QString &PCodigoTransacao,
                           double PValLiquidoItem_I, int pEmpresa, int pRevenda, int PIndicadorPresenca,
                           bool PConsumidorFinal);
    double CalculaICMSDesoneradoVeiculo(const QString &PVeiculo, int PCodigoCliente, const QString &PCodigoTransacao,
                                        int PCodigoTributacaoVeiculo, double PValLiquidoVeiculo, int pEmpresa,
                                        int pRevenda, int PIndicadorPresenca, bool PConsumidorFinal);
    double CalculaICMSDesoneradoDescLivre(int PCodigoCliente, const QString &PCodigoTransacao, int PCodigoTributacao,
                                          int PCodigoOperacao, double PValLiquido, int pEmpresa, int pRevenda,
                                          int PIndicadorPresenca, double PValorPisMaisValorCofins);
    QString EnviaSMS(int iPfEmpresa, int iPfRevenda, int iPfContato, const QString &sPfProvedor);
    void BuscaUrlsEventoNFe(int pEmpresa, int pRevenda);
    void GravaArquivoXML(const QString &pPasta, const QString &pNome, const QString &pXml, const QString &pSufixo);

    TAplicacao *AplicacaoModulo() const { return m_apl; }

    // State of the interstate difference: sPvTipoOS replaces the origin when set, iPvAnoDevolucao (a returned
    // invoice's year) replaces the branch's split; the last two are written for the callers of form "P".
    QString sPvTipoOS;
    int iPvAnoDevolucao = 0;
    double dPvValICMSInterUFEnv = 0;
    QString sPvFormaCalcImpostosNT201503;

private:
    TAplicacao *m_apl;
    bool m_versaoRecusada = false;
    QString m_mensagemRecusa;
    QString m_salesForce;
};

extern TdmFuncoesGerais *dmFuncoesGerais;

// The audit trail of the client modules' edits, written through the current general-functions module (nothing
// while none exists). Before a post: the row's change, "A" edited or "I" inserted, with its key. After a delete:
// the changes applied at once; a refused deletion is put back and not logged, else the row of the snapshot taken
// before the delete (when there is one) is logged as "E" with its old key.
void AuditaAntesGravar(TDataSet &ds, const QString &tabela, const QStringList &chaves);
void AuditaAposExcluir(TDataSet &ds, TClientDataSet *copia, const QString &tabela, const QStringList &chaves);

} // namespace ombrexa
