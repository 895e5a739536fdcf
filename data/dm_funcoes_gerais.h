#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include "platform/core/datetime.h"

namespace ombrexa {

class TAplicacao;
class TClientDataSet;
class TDataSet;
struct TPacoteDados;
struct TContextoInsercaoPecas;
struct TColunasSelecaoPecas;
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

    // Prices, DIFAL switches, leads, margins and the appraisal hand-over: forwarders to the server twin
    // (dm_funcoes_gerais_fiscal.cpp). PovoaUsa4CasasDecimais runs once after a successful logon.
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
    QString BuscaTipoFamilia(const QString &sPfChassi);
    // The shared ICMS-ST computation with the current branch's state added.
    void CalculaValorICMSRetido(const QString &PPara_ICMS_Retido, double Quantidade, double Valor_IPI,
                                double Pct_Margem_Lucro, double Base_ICMS_Retido, double Valor_Total_Item,
                                double Aliquota_ICMS, double Aliq_ICMS_Retido, double ICMS_Interestadual,
                                double &BaseF_ICMS_Retido, double &Valor_ICMS_Retido,
                                double &Valor_ICMS_Operacao_Propria, double &PValFCP, const QString &PSuframa,
                                double ValorTotalItemICMSNormal, double PPctCargaTribMedia,
                                bool PUtilizaSuframaNordeste, const QString &PSomaIPIICMSCalcST,
                                double PctBaseICMSRetido, const QString &PUFCliente, double PPctFECP,
                                double PAliqFCPST, bool PbFCPCompoeICMSSTDIFAL, const QString &PEhOrgaoPublico,
                                bool PbSomaICMSSTBasePCC, double PValICMSComoDesconto, int PNroOS,
                                const QString &PConsumidorFinal);
    // Spreads the sale's freight, insurance, charges and packaging over the lines of dtsTabelaRateio (the data
    // source's dataset); an error is shown and the lines already posted stay.
    void RateioDadosAdicionais(TDataSet &dtsTabelaRateio, int PContato, const QString &POrigem,
                               const QString &PEmpresa, const QString &PRevenda, double PTotalPecas,
                               const QString &QuantidadeQTde);
    bool ProcuraStringEmString(const QString &pCampo, const QString &pCaracter);
    QString MotivosDesoneracaoAceitos(const QString &sPCST);
    QString DescricaoMotivosDesoneracao(const QString &sPLista);
    bool VerificaMotivoDesoneracaoPorCST(const QString &sPCST, const QString &sPMotivoDesoneracao, QString &sPErro);
    bool CalculaPercentualOrigemPeca(int pEmpresa, int pRevenda, double &percentual, const QString &origem);
    // The parts insertion of the server twin, with the same arguments.
    void InsereSelecao(TPacoteDados &pcdsSelecao, const TPacoteDados &pcdsSelecionado,
                       const TContextoInsercaoPecas &contexto, const TColunasSelecaoPecas &colunas);
    void InsereUmItem(int Ordem, int itemestoque, double quantidade, double valor, double desconto, double pctdesconto,
                      double val_frete, TPacoteDados &pcdsSelecao, const TContextoInsercaoPecas &contexto);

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
