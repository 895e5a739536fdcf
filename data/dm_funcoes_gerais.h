#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include "data/regras_fiscais.h"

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

    // Tax reform (CBS, IBS, IS) and dual taxation of parts: forwarders to the rules of fiscal/.
    TAplicacao *AplicacaoDoModulo() const { return m_apl; }
    QString RetornaFileLogImpostos();
    QString ChamaAPICalculoMovimentoImpostos(int PEmpresa, int PRevenda, const QString &PTipoTransacao,
                                             const QString &POrigemDaTabelaImpostos, const QString &PRealizaGravacao,
                                             int PContato, int PCodigoCliente, const QString &PVeiculoServico,
                                             int PItemEstoque, int POrdemDoItem, const QString &PNCM,
                                             double PBaseCalculo, int PPropostaVeiculo, int PNegociacaoVeiculo,
                                             int PNroOs, int PNroLancamento, int PNroSolicitacao,
                                             int PNroLancamentoSol, double PNBSServico, double dPQuantidade,
                                             const QString &sPfUf, const QString &sPfMunicipio,
                                             int iPfCategoriaCliente);
    bool EntraComValoresRTCNaRetaguarda(const QString &pModalidade, const QString &pTipoNfCredDeb);
    bool ConsiderarReformaTributaria2025();
    QString RetornaSQLItensDaNF(int PNumeroNota, const QString &PSerieNota, const QString &PTipoTransacao,
                                const QString &PTipoItem, int PContadorNota, int iPfEmpresa, int iPfRevenda);
    void RetornaIdTabelaGerCst(int &iPfIdCstIs, int &iPfIdCstIbsCbs, int &iPfIdCstRegular,
                               QString &sPfIdReferenciaCst, const QString &sPfTipoTransacao,
                               const QString &sPfCodFornecedor, const QString &sPfCodClassifIs,
                               const QString &sPfCodClassifCbsIbs, const QString &sPfClassTribReg);
    QString ConsisteBaseECodCSTReforma(double dPfBaseCbsIbs, double dPfBaseIs, double dPfValTribCbsReg,
                                       double dPfValTribIbsMunReg, double dPfValTribIbsUfReg,
                                       const QString &sCstCbsIbs, const QString &sCstIs, const QString &sCstReg);
    TResultArray BuscaCOD_CLASSIF_CBSIBS(const QString &sPfImposto, const QString &sPfCOD_CLASSIF_CBSIBS_Atual,
                                         const QString &sPfFiltroGer_CST);
    bool InsereMovimentoImpostos(int iPfNumeroNota, const QString &sPfSerieNota, const QString &sPfTipoTransacao,
                                 const QString &sPfTipoItem, const QString &sPfOrigemDaTabelaImpostos, int iPfContato,
                                 int iPfContadorNota, int iPfNumeroOs, bool bPfEhNFEletronicaServicos,
                                 bool bPfFormularioEhNFe, QString &sPfMensagem, bool &bPfEmitiuNFeDePecas,
                                 QString &sPfSQLInsert, QString &sPfMsgException, int iPfEmpresaDest = 0,
                                 int iPfRevendaDest = 0, int iPfEmpresaOrig = 0, int iPfRevendaOrig = 0);
    bool AtualizarImpostosNaCapaDaNF(int iPfNumeroNota, int iPfServidorPublico, int iPfTipoEnteGov,
                                     int iPfTipoOperGov, int iPfContadorNota, const QString &sPfSerieNota,
                                     const QString &sPfTipoTransacao, double dPfPercentualRedutorGov,
                                     bool bPfEhSuframa, bool bPfEhOrgaoPublico, bool bPfEhZonaFranca,
                                     QString &sPfMsgException, int iPfEmpresa, int iPfRevenda,
                                     const QString &sPfIndBemMovelUsado);
    void RetornaUfMunicipioCategoriaCliente(int iPfCodigoCliente, int iPfEmpresaDest, int iPfRevendaDest,
                                            int iPfContato, QString &sPfUf, QString &sPfMunicipio,
                                            int &iPfCategoriaCliente, int &iPfClienteEntrega);
    QString BuscaIdMovImp();
    int BuscaClienteTomador(int PContato);
    // PIS/COFINS/CSLL withheld on a service invoice, apportioned line by line; the last line of a "T" calculation
    // takes the difference to the total of the accumulated base.
    void CalculaPCCServico(int iPfContadorItem, int iPfQtdServico, const QString &sPfTipoCalculo,
                           const QString &sPfArredondaTruncaPCC, double dPfValServico, double dPfPAliquota,
                           double &dPfValBaseAcumulada, double &dPfValItemAcumulado, double &dPfValItemCalculado,
                           double &dPfDiferenca);
    bool VerificaSeJaTemLancamentoNoOrcamento(int pOrcamento, int pNroLancamento, int pItemEstoque, int pEmpresa,
                                              int pRevenda, int pContato, int pNroSolicitacao);
    void ChamaGravaNotaPecPecaDuasTributacoes(int pEmpresa, int pRevenda, double pNumeroNotaFiscal,
                                              const QString &pSerieNotaFiscal, const QString &pTipoTransacao,
                                              int pContador);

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
