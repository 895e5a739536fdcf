#pragma once

#include "platform/core/datetime.h"

#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

namespace ombrexa {

class TAplicacao;
class TClientDataSet;
class TDataSet;
class TSQLConnection;
class TSQLDataSetVorn;
class TdmFuncoesGeraisServer;
class TSQLConnection;
struct TItemMarcado;

// What a client operation shows while a long server call runs: the hourglass and a waiting panel, both gone when
// the object is destroyed, whichever way the call ends.
class TAvisoEspera {
public:
    virtual ~TAvisoEspera() = default;
};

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

    // Fiscal and sales checks (defined in docservices/operations, VaiParaC500 here).
    static bool VaiParaC500(const QString &sPfModelo, const QString &sPfCFOP);
    static QString RetornaBlocoPisCofins(const QString &sPfModeloDoc, const QString &sPfCFOP);
    QString RetornaCodigoMD5();
    bool ValidaMarca();
    bool VerificaCentroCustoInativo(int pEmpresa, int pRevenda, int pVendedor, QString &pMensagemInativo);
    void ConsisteMovimentosLocacoes();
    // The credit limit from the outside ERP behind the waiting panel (defined in integrations/).
    bool VerificaClienteSAP(int pCliente, double &pVlrLimite, double &pVlrUtilizado, double &pVlrDisponivel,
                            int &pCodClienteFaturamento);
    // The waiting panel (installed by the forms layer): owner and caption; nothing is shown without one.
    using TCriaAvisoEspera = std::function<std::unique_ptr<TAvisoEspera>(QObject *, const QString &)>;
    static TCriaAvisoEspera CriaAvisoEspera;

    // Vehicle stock (defined in docservices/operations). A failing query answers false with an empty code.
    bool ExisteVeiculosMaisAntigos(int pfEmpresa, int pfRevenda, int pfProposta, const QString &pfVeiculo,
                                   QString &pfVeiculoMaisAntigo);
    // The SQL expression of the internal services to take off a vehicle's cost, "0" while the flag is off. The
    // three arguments are column references of the outer query ("VV.EMPRESA"); anything else raises.
    QString DesconsideraServicos(const QString &pEmpresa, const QString &pRevenda_Origem, const QString &pChassi);
    // Set by the vehicle-stock report builder before it builds its SQL.
    bool bPvDesconsideraServicos = false;

    // Forwarders of the small look-ups (defined in business/).
    bool KmValida(TSQLConnection *Conexao, const QString &pChassi, int pKM, int pNroVirada,
                  const QString &pDataEmissao);
    bool PlublicaConsultaCxGrid(const QList<TItemMarcado> &LstUsuarios, const QString &pFormulario,
                                int PConsultaSalvar);
    bool UsaIntegracaoSimova(int iPfEmpresa, int iPfRevenda);
    bool DeveReabrirOS(int iPfFatOperacaoOri, QString &sPfTipoOS, QString &sPfTipoNFOS, int &iPfContatoOS,
                       QString &sPfSolicitacoesOs);
    bool RetornaCMC7Dividido(const QString &pCMC7, int &pBanco, int &pAgencia, int &pNroCheque, QString &pConta);
    QString RetornaCodPropriedadeVeiculoInventario(int pEmpresa, int pRevenda, const QString &Veiculo,
                                                   TDateTime DataLimite, int &pCliente, QString &pFisJur);
    QString RetornaContratosManutencao(const QString &pChassi);
    QString BuscaOrigem(int PEmpresa, int PRevenda, int PNumeroNota, int PContador, const QString &PSerieNota,
                        const QString &PTipoTransacao);
    // The value of an account as a number of at most zero: an edit box's text, then the row of CODIGO = sLcConta
    // of dtsValor's dataset, then of cdsValor, each source given replacing the one before; any error gives 0.
    double SnapOn_ObtemValorContaNegativa(QObject *Sender, TDataSet *dtsValor, const QString &sLcConta,
                                          TDataSet *cdsValor);

    bool bPbMontaSQLMostraMarca = false;
    bool FApenasConfirmaMultiSelecaoRegistros = false;
    QString FTextoJanela;
    int EmpresaA = -1;
    QString RevendaA = QStringLiteral("-1");
    QString dir_imagem_cliente, dir_imagem_nota_fiscal, separador, terminacao, Cliente;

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
