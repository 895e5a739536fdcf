#pragma once

#include "app/mensagem_erro_geral.h"
#include "data/encaminhamento_crm.h"
#include "data/tela_periodo.h"
#include "platform/core/datetime.h"
#include "util/json/json_object.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <map>
#include <memory>

class QTimer;

namespace ombrexa {

class TAplicacao;
class TClientDataSet;
class TDataSet;
struct TPacoteDados;
class TField;
class TSQLConnection;
class TSQLDataSetVorn;
class TdmGeralServer;
class TGerLogLgpdContainer;
class TListaMenus;
class NotaFiscalModel;
struct TImpostosAjusteDLL;
struct TPacoteDados;
struct TTotaisNotaTexto;


// The general client data module: the client datasets of the general tables bound to the twin's providers, the
// version handshake of the closed general and parts libraries, the connection check, the error timer and the
// operations that forward to the twin.
class TdmGeral : public QObject {
    Q_OBJECT
public:
    // Runs DataModuleCreate: the twin, the binding and the handshake. A refusal shows its message and asks the
    // program to end (VersaoRecusada); the module still finishes its creation.
    explicit TdmGeral(TAplicacao *apl, QObject *owner = nullptr);
    ~TdmGeral() override;

    TClientDataSet *Cds(const QString &nome) const;
    TSQLDataSetVorn *Sds(const QString &nome) const;
    TdmGeralServer *Servidor() const;

    // Creation and binding.
    void SetaConexao();
    void cdsPadraoBeforeOpen(TDataSet &DataSet);
    bool VersaoRecusada() const { return m_versaoRecusada; }
    QString MensagemVersaoRecusada() const { return m_mensagemRecusa; }

    // Opens the database: first with the newer drivers, then once more with the standard ones. A second failure
    // shows "[Erro 2004] Não consegui conectar com o banco de dados." (unless bPbNaoMostraTela) and answers false.
    // The shown text carries the cause on a second line: the configuration's fault, else the driver's message.
    bool ConexaoOK();
    bool bPbNaoMostraTela = false;
    // "[Erro 2004] ..." with its cause after the last failed ConexaoOK; empty after a success.
    QString MensagemFalhaConexao() const { return m_mensagemFalhaConexao; }
    // "[Erro 2004] Não consegui conectar com o banco de dados." and, when known, the cause on the next line.
    static QString TextoErroConexao(const QString &causa);
    // Created with the module's callback by the connection check (the utilities unit's own callback).
    static std::function<void()> CriaCallbackUtilitarios;

    // Error records: the message callback queues each one and enables the timer; the timer turns every queued
    // record into a GER_LOG_ERRO row and the "Aviso de Erro" dialog, in order of arrival. The current module also
    // serves MensagemErroGeral (app/mensagem_erro_geral.h), whose records are shown at once.
    void RecebeRegistroErro(const IJsonObject &registro);
    void tmrMensagemErroTimer();
    void MensagemErro(const QString &PForm, const QString &PMens, const QString &PSQL, const QString &PEmesage,
                      int PUsuario, int PEmpresa, int PRevenda, TDateTime PDataHora);
    // The row of the error dialog: written through cdsLogErro (its after-post applies it), VORN_DMS "N". Never
    // raises: the error being reported matters more than its row. Answers what kept the row from being written
    // ("Não foi possível gravar o log de erro." and the cause), to be shown beside the error; empty once written.
    QString GravaLinhaLogErro(const QString &PForm, const QString &PMens, const QString &PSQL, const QString &PEmesage,
                           int PUsuario, int PEmpresa, int PRevenda, TDateTime PDataHora);
    QTimer *tmrMensagemErro;
    int ErrosPendentes() const { return static_cast<int>(m_filaErros.size()); }
    // The last record received (a member missing from the next record keeps its value here).
    const TRegistroErro &UltimoRegistroErro() const { return m_ultimo; }
    // The error dialog "Aviso de Erro" (installed by the forms layer): writes the row through GravaLinhaLogErro
    // and shows the form name, the date and the message. Without one the row is written and the message goes
    // through the dialog service.
    using TFormularioErro = std::function<void(TdmGeral &, const TRegistroErro &, TDateTime)>;
    static TFormularioErro FormularioErro;

    // Run-time fields.
    void PreparaCamposSds(const QString &sPfComando, TDataSet &MDataSet, bool pJaAberto);
    TField *IncluiCampoInteiroCalculado(TDataSet &MDataSet, const QString &Nome, const QString &Rotulo);
    TField *IncluiCampoFloatCalculado(TDataSet &MDataSet, const QString &Nome, const QString &Mascara,
                                      const QString &Rotulo, int Precisao);
    TField *IncluiCampoStringCalculado(TDataSet &MDataSet, const QString &Nome, const QString &Rotulo, int Tamanho);
    TField *IncluiCampoDataCalculado(TDataSet &MDataSet, const QString &Nome, const QString &Rotulo);
    TField *IncluiCampoLargeIntCalculado(TDataSet &MDataSet, const QString &Nome, const QString &Rotulo);
    TField *IncluiCampoStringLookUp(TDataSet &MDataSet, TDataSet &LkMDataSet, const QString &Nome,
                                    const QString &Rotulo, const QString &CampoChave, const QString &LkCampoChave,
                                    const QString &LkCampoResultado, int Tamanho);
    bool EncontrouCampo(const QString &lista, const QString &Campo) const;
    TField *IncluiCampoDataSet(TDataSet &MDataSet, const QString &Nome, const QString &Rotulo);

    // Forwarders to the current twin.
    int BuscaProximoNumero(int PEmpresa, int PRevenda, const QString &PTabela, const QString &PCampo,
                           int PIncremento = 1);
    int BuscaProximoNumeroTran(TSQLConnection *PConexao, int PEmpresa, int PRevenda, const QString &PTabela,
                               const QString &PCampo, int PIncremento = 1);
    TDateTime DataBD();
    TDateTime DataHoraBD(bool DataBanco, bool FusoHorario);
    // Forwarders of small look-ups of the twin (defined in business/).
    bool ExisteIndicadorPresenca(int PEmpresa, int PRevenda, int PContato);
    // True when an issued entry invoice with the typed number and series exists for the supplier or a customer of
    // the same CPF/CNPJ (the outputs get its number, series and supplier) and the user may not go on: a user with
    // function 456 is asked whether to go on (No, the default, answers true); the others are warned.
    bool ExisteNFMesmaNumeracaoSerieFornecedor(const QString &pNroNotaDigitada, const QString &pSerieNotaDigitada,
                                               const QString &pClienteNotaDigitada, QString &pNroNotaExistente,
                                               QString &pSerieExistente, QString &pCodFornecNotaExistente);
    void RegistraMonitor(const QString &sPfRegistro);
    bool MonitorAtivo();
    void FinalizaGeral01();
    int BuscaStatusLeads(int Status, TDateTime DtaContato);
    void GravaLimiteCredito(int piEmpresa, int piRevenda, int piCliente, bool pbVerificaUtilizaIntegracao);
    QString RetornaLogoCorpoEmail(int pEmpresa, int pRevenda, const QString &pConteudo);
    bool VeiculoPossuiOSInternaAberta(const QString &psTipoTransacao, const QString &psChassi, QString &sPfMsge);
    QString ListaDLL();
    int ShowModalVorn();
    // Opens a program, a document or an address with the desktop's "open"; the outcome is not looked at.
    void ExecutaShell(const QString &pfComando);
    // Business days: the month counts report a month without calendar through the utilities unit's callback.
    double DiasUteis(int Mes, int Ano);
    double DiasUteisEmpRev(int Empresa, int Revenda, int Mes, int Ano);
    double DiasUteis(TDateTime DataIni, TDateTime DataFim);
    double DiasUteis(TDateTime DataRef);
    int NroFeriados(TDateTime DataIni, TDateTime DataFim);
    // Invoice forms: the form code (the twin keeps its NF-e flag and series), its series, the next number.
    int BuscaFormularioNotas(const QString &PSaidaEntrada, const QString &POrigem);
    QString BuscaSerieNota(int CodFormulario);
    int BuscaNumeroNF(int PCodFormulario, const QString &PScan);
    bool AchouDirNFe(QString &pPasta);
    // Approvals and notices.
    int BuscaSituacaoAprovacao(int Empresa, int Revenda, int Contato, int Funcao, int &Aprovacao, int Condicao,
                               double Valor_aprovacao);
    int ValidaClienteFaturamento(int Empresa, int Revenda, int Contato, int Nro_os, int ClienteFat,
                                 const QString &Tipo_Servico_os);
    // Customer credit; the processing date travels as text in the process-wide format.
    int VerificaCreditoCliente(int Empresa, int Revenda, int Contato, int Contador, int Nro_OS, int Cliente,
                               int Status, const QString &Tipo_Servico_OS, TDateTime DataProcessamento,
                               const QString &BancoDados, const QString &pParcelas);
    int VerificaCreditoCliente(int Empresa, int Revenda, int Contato, int Contador, int Nro_OS, int Cliente,
                               int Status, const QString &Tipo_Servico_OS, TDateTime DataProcessamento,
                               const QString &BancoDados, double &dPfTotPrazo, double &dPfTotVencido,
                               const QString &pParcelas, bool pConsideraContatoAtual);
    double BuscaValoresNaoFaturados(int pCliente, int pGrupo, int pcontato, bool pConsideraContatoAtual);
    // Loads the server's packet into pDatset.
    bool ValorTitulosAbertoMensal(TClientDataSet &pDatset, int pCliente, int pGrupo);
    bool BloqueiaCondicaoZerada(int pContato);
    void IntervaloMsgTimer(int pUsuario, bool &pAbreMensagem, bool &pAbreAutoriza, bool &pAbreSolicita);
    void GravaMensagem(int UsuarioOrigem, int UsuarioDestino, const QString &Assunto, const QString &Mensagem);
    // Invoice tax helpers.
    void CalculaImpostoNFAjuste(int PCodTributacao, int PCodFiscalOperacao, double PMargemLucro, double PValor_Item,
                                bool PEstPecas_St, const QString &PEntradaSaida, const QString &PCalculaPisCofins,
                                double PPctPis, double PPctCofins, double PPercentPis, double PPercentCofins,
                                TImpostosAjusteDLL &valores);
    void AtualizaTotalOutros(const TTotaisNotaTexto &totais);
    double ArredondaUmValor(const QString &PTipoArredondamento, double PValor);
    int PegaCodTributacaoPeca(const QString &ItemEstoque, const QString &EntradaSaida, double &PBasePis,
                              double &PBaseCofins);
    int ItemSubstituido(int codempresa, int coditem);
    // Companies and branches: the branch list follows the company; a branch needs a valid CNPJ with the root of
    // its company's other branches and, with the chat integration on, its four settings; saving one head office
    // clears the flag everywhere else and copies the branch to the companies that duplicate its company.
    void cdsEmpresaAfterScroll(TDataSet &DataSet);
    void cdsRevendaBeforeOpen(TDataSet &DataSet);
    void cdsRevendaAfterInsert(TDataSet &DataSet);
    void cdsRevendaBeforePost(TDataSet &DataSet);
    void cdsRevendaAfterPost(TDataSet &DataSet);
    // Copies the branch settings to the same branch number of another company; a missing row stays missing.
    void CopiaParametrosRevenda(int PEmpresaOrigem, int PRevenda, int PEmpresaDestino);
    static QStringList ColunasCopiaRevenda();
    // DIR_ARQUIVOS of the branch, the program's folder when it is empty, empty for a branch that does not exist.
    QString BuscaDirArquivo(int pfEmpresa, int pfRevenda);
    QString RetornaCNPJAPlicacao() const;
    // Marks the e-commerce prices, kits and groups of the logged-on company and branch as changed.
    void AtualizaDataPrecoEcommerce();
    // Menu and numbering: a menu entry with sub-menus or grants is not deleted, one with active sub-menus not
    // deactivated; a next number at or below the highest one in use is refused.
    void cdsMenuBeforeDelete(TDataSet &DataSet);
    static void cdsMenuBeforePost(TDataSet &DataSet);
    void cdsMntNumeradorBeforePost(TDataSet &DataSet);
    // Look-ups.
    QString SelQueryStr(const QString &pCmd);
    int SelQueryInt(const QString &pCmd);
    QString Procura_Email(const QString &email_casa, const QString &email_trabalho, int CodCli);
    QString Procura_Telefones(const QString &ddd, const QString &telefone, const QString &dddcelular,
                              const QString &celular, int CodCli);
    QString BuscaNomeCliente(int Cliente);
    int BuscaVendedorPorUsuario(int Empresa, int Revenda, int Usuario, int &Departamento);
    int BuscaUsuarioPorVendedor(int Empresa, int Revenda, int Vendedor);
    int BuscaGerenteUsuario(int PUsuario);
    bool UtilizaIntegracaoCentralTelefonica();
    void SetaLigacaoTelefonica(int DDD, int Numero);
    void FechaContatoLigacaoTel(int Empresa, int Revenda, int Cliente, int Contato, int DDD, int Telefone,
                                const QString &Origem);
    int BuscaUsuarioResgate(int Empresa, int Revenda, int Usuario);
    // Links the EIS branch (EmpresaEIS, RevendaEIS) to the system branch being saved, clearing the link of the
    // first EIS branch that pointed to it; EIS codes of 0 or less only clear.
    void AtualizaVinculoRevendaEIS(int EmpresaKestor, int RevendaKestor, int EmpresaEIS, int RevendaEIS);
    void SetAtendeLigacao(bool v);
    void SetbPbFormularioEhNFe(bool v);
    void SetDDDLigacaoTelefonica(int v);
    void SetNroLigacaoTelefonica(int v);
    void SetsPbDepartamentoPromocao(const QString &v);
    void SetsPbSerieNFe(const QString &v);
    void SetsPbSerieNFeContingencia(const QString &v);

    // Whether the phone exchange's call screen asks for the customer's phone to be written back (that integration
    // is not part of this program: without it the phone is never written).
    static std::function<bool()> AtualizaFoneLigacao;

    // Link to the web main application and its web API (dm_geral_web.cpp).
    // True when the web application's build is more than ten days older than the processing date; any failure is
    // written to GER_LOG_ERRO and answers false.
    bool VornDMSWebDesatualizado();
    bool VerificaMenuWebEAbreNavegador(int iPfMenu, bool bPfAbreNavegador, int iPfMenuPai);
    bool MenuDisponivelWEB(int iPfMenu, int iPfMenuPai);
    bool ForcarAberturaMenuWEB(int iPfMenu);
    // Reads the user's password from GER_USUARIO (deciphered) when the settings object holds none, then the twin's
    // RequisicaoJSON; its exceptions reach the caller.
    QString RequisicaoJSON(const QString &PUrl, const QString &PTipo, const QString &PCorpo, bool PAjustaCodificacao,
                           bool PAutenticaVornDMS, QByteArray *PMemoryRetorno = nullptr);
    static QString TrataRetornoVornDMS(const QString &PRetorno);
    // Forwarders to the server twin.
    bool ConsultarAnaliseCreditoDeps(int iPfEmpresa, int iPfRevenda, int iPfCliente, double dPfLimiteRequisitado,
                                     QString &sPfRetorno, bool bPfVerificarUtilizaIntegracao);
    bool UtilizaNovaRefCTCFOP();
    void SetsdsMenuAfterOpen(bool pbNulo);
    void GravaSisLogAsync(int PEmpresa, int PRevenda, int PUsuario, int PProcesso, int POperacao, int PSeveridade,
                          const QString &PDescricao);
    // The menus that may only be used on the web.
    static bool MenuSomenteWeb(int iPfMenu);
    // Web screens opened with the external-login token.
    void AbreMenuWeb(const QString &sPfMenu, const QStringList &sPfParametros = {});
    void AbrirNavegador(const QString &pURL, const QString &pParametros);
    bool AbrirWebControleMenus();
    void ConfiguracaoMicrosoftOAuth2();
    // The external-login token: Base64 of the login data's JSON, without the encoder's line breaks.
    QString TokenExternalLogin(const QString &sPfMenu, bool fabrica) const;
    QString sPvAplicacaoWeb;

    // Outside integrations (dm_geral_integracoes.cpp). The portal operations report missing settings in pfMensagem;
    // the web-API operations never raise.
    bool IntegracaoFIAvonale(const QString &pfTipo, const QString &pfCnpjLoja, int pfVendedor, int pfEmpresa,
                             int pfRevenda, int pfProposta, bool pfMonitoracao, QString &pfMensagem);
    QString BuscaURLAvonale(int pfEmpresa, int pfRevenda);
    double BuscaCpfVendedor(int pfEmpresa, int pfRevenda, int pfVendedor);
    bool IntegracaoItauPainelDeControle(int pfEmpresa, int pfRevenda, int pfUsuario, QString &pfMensagem);
    QString BuscaURLCrossSellItau(int pfEmpresa, int pfRevenda);
    int BuscaCodCliente(const QString &CPF);
    bool CancelaNotaEntradaLoteXml(const NotaFiscalModel &request);

    // Personal-data (LGPD) disclosure log (dm_geral_lgpd.cpp): CriaLogLgpd, then AdicionaLogLgpd per disclosure,
    // then EnviaLogLgpd. A log whose sending failed stays under its key, so a later EnviaLogLgpd retries it.
    void CriaLogLgpd(int Key);
    void AdicionaLogLgpd(int Key, int PEmpresa, int PRevenda, int PUsuario, int PCliente, const QString &PProcesso,
                         const QString &PTipoDeInformacao, const QString &PInstituicao, const QString &PCnpj,
                         const QString &PJSONDadosEnviados);
    static QString MontaDadosEnviadosLgpd(const QString &PNome, const QString &PEndereco, const QString &PCidade,
                                          const QString &PBairro, const QString &PUF, const QString &PCep,
                                          const QString &PTelefone);
    bool EnviaLogLgpd(int Key);
    // Missing until the first CriaLogLgpd and again once its last log was sent.
    std::unique_ptr<std::map<int, std::unique_ptr<TGerLogLgpdContainer>>> LogContainer;

    // Period closing records and screen snapshots (dm_geral_periodo.cpp). The screen arrives as a QObject whose
    // widgets the widget layer reads and writes through AcessoTela.
    // Records a status change ("F", "A", "C" or "G") in one transaction: a failed statement rolls everything
    // back and raises the connection's error text.
    void SalvaPeriodo(int piEmpresa, int piRevenda, int piMenu, TDateTime pdDataInicio, TDateTime pdDataFim,
                      const QString &psStatus, QObject *PForm, const QString &pArquivo, bool pExibeTela);
    QString BaixaArquivoPeriodo(int piEmpresa, int piRevenda, int piMenu, TDateTime pdDataInicio,
                                TDateTime pdDataFim, const QString &pCaminhoArquivo);
    QString BaixaArquivoPeriodo(double pdID_PERIODO_MOVIMENTACAO, const QString &pCaminhoArquivo);
    QString BuscaSituacaoPeriodo(int piEmpresa, int piRevenda, int piMenu, TDateTime pdDataInicio,
                                 TDateTime pdDataFim);
    QString CarregaConfTelaPeriodo(int piEmpresa, int piRevenda, int piMenu, TDateTime pdDataInicio,
                                   TDateTime pdDataFim, QObject *PForm);
    // Component restore and screen configuration files; none of these raises.
    static QString LeValor(const QString &ComponentName, const QString &Config);
    void ConfiguraComponente(QObject *Component, const QString &ValorComp, const QString &Config);
    void CarregaConfTelaPeriodoExt(int piEmpresa, int piRevenda, int piMenu, TDateTime pdDataIni,
                                   TDateTime pdDataFim, QObject *PForm);
    void GravaConfig(const QString &Arquivo, int piEmpresa, int piRevenda, int piMenu, TDateTime pdDataIni,
                     TDateTime pdDataFim, QObject *PForm, bool pExibeTela, bool pLimpaTabelas);
    void CarregaConfig(const QString &Arquivo, QObject *PForm, bool pExibeTela);
    static TAcessoTela AcessoTela;
    // Shows the waiting window and answers what closes it (installed by the widget layer; none when headless).
    static std::function<std::function<void()>(const TJanelaEspera &)> MostraEspera;

    // Snapshot of the row being deleted, read by the after-delete audit.
    TClientDataSet *cdsLcDelete = nullptr;
    int iPvUsuarioMenu = -1;
    int iPvUsuarioFuncao = -1;
    int iPvUsuarioAnt = -1;
    QString sPvNomeUnitAnt;

    // Last purchase's ICMS-ST and base-reduction benefit code, forwarded to the server twin.
    TPacoteDados BuscaUltimaNotaCompra(int PEmpresa, int PRevenda, const QString &PCodigoProduto,
                                       const QString &PTipoProduto, TDateTime PDataEntSai);
    QString RetornaCodBenefFiscalRBC(int pEmpresa, int pRevenda, int pCliente, int PCodTributacao,
                                     const QString &pTipoTransacao, const QString &pUF, const QString &PNCM,
                                     int PIndicadorPresenca);
    bool EncerrarOSPorSolicitacaoScania();
    // Dual taxation of parts: forwarders to the server twin.
    bool ExclusaoItemOS(int Empresa, int Revenda, int Contato, int NroSolicitacao, int NroLancamento);
    void SubtraiQuantidadePecPecaDuasTributacoes(int Empresa, int Revenda, int NumeroNotaFiscal,
                                                 const QString &SerieNotaFiscal, const QString &TipoTransacao,
                                                 int Contador, int ItemEstoque, int OrdemItemNf,
                                                 double quantidadeUtilizada);
    void SomaQuantidadePecPecaDuasTributacoes(int Empresa, int Revenda, int NumeroNotaFiscal,
                                              const QString &SerieNotaFiscal, const QString &TipoTransacao,
                                              int Contador, int ItemEstoque, int OrdemItemNf,
                                              double quantidadeDevolvida);
    bool Orcamento_OperacoesNaPecPecaDuasTrib(int Empresa, int Revenda, int Contato, int NroOrcamento,
                                              int NroSolicitacao, int NroLancamento, int ItemEstoque,
                                              const QString &TipoOperacao);
    // The external-login token of a web screen that receives its own data (the screen's filters).
    QString TokenExternalLogin(const QString &sPfRota, const IJsonObject &dados) const;
    // Tax codes, prices, stock movement and discounts: forwarders to the server twin (dm_geral_fiscal.cpp). Dates
    // travel to the twin as text in the process-wide format.
    double MovimentaItem(int PEmpresa, int PRevenda, int Codigo_Interno, const QString &PCampo, const QString &Opcao,
                         double Quantidade);
    double MovimentaItem(int PEmpresa, int PRevenda, int Codigo_Interno, const QString &PCampo, const QString &Opcao,
                         double Quantidade, bool UsaTransacao);
    double MovimentaItem(TSQLConnection *PConexao, int PEmpresa, int PRevenda, int Codigo_Interno,
                         const QString &PCampo, const QString &Opcao, double Quantidade, bool UsaTransacao);
    int Desconto_Individual(int Item_Estoque, double Pct_Desconto, bool VerificarPermissaoItem, int Nro_cliente,
                            const QString &OrigemContato);
    int Desconto_Individual(int Item_Estoque, double Pct_Desconto, double Vlr_Peca, bool VerificarPermissaoItem,
                            int Nro_cliente, int Politica, const QString &OrigemContato);
    bool DevolveItemOS(int Empresa, int Revenda, int Contato, int NroSolicitacao, int NroLancamento,
                       double Quantidade);
    double CalculaCustoReposicao(int PEmpresa, int PRevenda, int Codigo_Interno);
    double CalculaCustoFidelidade(int PEmpresa, int PRevenda, int Codigo_Interno, double Perc_Lote, bool pGeral);
    int ImpressoraRomaneio(int Item_Estoque);
    void CalculaCustoFidelidadeDataset(TPacoteDados &pCds);
    int RetornaCFO(int Empresa, int Revenda, const QString &UF, const QString &TipoTransacao, int Cliente,
                   int Tributacao, const QString &TipoItem, const QString &UFForaMunicipio, const QString &NCM,
                   int PIndicadorPresenca, double EndClienteEmissaoNF);
    int RetornaCodTributacao(int Empresa, int Revenda, const QString &TipoTransacao, int CodTributacao,
                             QString &vCodBeneficioFiscal, int pCodCliente, const QString &NCM, int PIndicadorPresenca);
    int RetornaCodTributacao(int Empresa, int Revenda, const QString &TipoTransacao, int CodTributacao,
                             int pCodCliente, const QString &NCM, int PIndicadorPresenca);
    QString RetornaCodigoCST(int PEmpresa, int PCodTributacao);
    QString RetornaSubstituicao(int PEmpresa, int PCodTributacao);
    void RetornaPctPisPctCofins(int Empresa, int Revenda, const QString &UF, const QString &TipoTransacao,
                                int Cliente, int Tributacao, const QString &TipoItem, const QString &UFForaMunicipio,
                                const QString &NCM, double &PctPISRefNCM, double &PctCOFINSRefNCM,
                                double &PBasePISNCM, double &PBaseCOFINSNCM);
    double ArredondamentoISSQN(const QString &PArredondaISSQN, double PBaseISSQN, double PAliquotaISSQN);
    bool AchouSchemaNfe();
    double CalculaPrecoAcrescimo(int PEmpresa, int PRevenda, int PItemEstoque, const QString &PTipoTransacao,
                                 double PValor);
    double CalculaPrecoCusto(int Empresa, int Revenda, int ItemEstoque, const QString &TipoTransacao, int pCliente);
    bool GravaPecaPendenteOS(int Empresa, int Revenda, int Contato, int Nro_Solicitacao, int Nro_Lancamento,
                             int Nro_OS);
    int ItemEmPromocao(int PEmpresa, int PRevenda, int CodigoInterno, double &PrecoPromocao, TDateTime PData);
    int ItemEmPromocao(int PEmpresa, int PRevenda, int CodigoInterno, double &PrecoPromocao);
    int ItemEmPromocao(int PEmpresa, int PRevenda, int CodigoInterno);
    bool ItemTributaIPI(int PEmpresa, int CodigoInterno);
    double BuscaAliquotaICMS(int PCfop, int pEmpresa, int pRevenda);
    bool LancaEncerramentoItem(int PEmpresa, int PRevenda, int Codigo_Interno, TDateTime pDataInicialMovimento,
                               bool pEncerramento);
    void RetornaIndPresEConsFinal(int PEmpresa, int PRevenda, int PContato, int &PIndPres, QString &PConsFinal,
                                  const QString &PUFRevenda, bool &PEhZonaFrancaManaus);
    QString RetornaCodBenefCredPresumido(int pEmpresa, int pRevenda, int pCliente, int PCodTributacao,
                                         const QString &pTipoTransacao, const QString &pUF, const QString &PNCM,
                                         int PIndicadorPresenca);
    void CalculaValorCredPresumido(double pBaseICMS, double pAliqICMS, double pValICMS, int PCodFiscal,
                                   double &pAliqICMSEFetiva, double &pValCredPresumido);
    // Post-sale and campaign contacts: forwarders to the server twin (integrations/contatos_campanha_crm.cpp); the
    // overloads without a connection pass the shared one, dates go and come back as text.
    void GravaContatoPosVenda(int Empresa, int Revenda, int Cliente, int Contato, int Usuario, const QString &Tipo,
                              const QString &Banco, const QString &TipoServicoOS, const QString &TipoVeiculo,
                              const QString &pChassi);
    void GravaContatoPosVenda(TSQLConnection *Conexao, int Empresa, int Revenda, int Cliente, int Contato,
                              int Usuario, const QString &Tipo, const QString &Banco, const QString &TipoServicoOS,
                              const QString &TipoVeiculo, const QString &pChassi);
    void FechaContatoPosVenda(int Empresa, int Revenda, int Contato, const QString &Banco, int TipoPesquisa);
    void FechaContatoPosVenda(TSQLConnection *Conexao, int Empresa, int Revenda, int Contato, const QString &Banco,
                              int TipoPesquisa);
    int GravaContatoCampanha(int Empresa, int Revenda, int Cliente, int Campanha, int Vendedor,
                             const QString &Descricao, const QString &Origem, int pTipoRevisaoServico,
                             const QString &pChassi, int pTipoContato, int pSubTipoContato, int Ano_Agenda,
                             int Mes_Agenda, int pFormaContato, int pOrigemTrafego, int pPeriodoRespostaQues,
                             const QString &pQuestionarioResp, const QString &pDataInicialContato,
                             int pContatoReparoPendente, int pEmpresaReparoPendente, int pRevendaReparoPendente);
    bool MostrarCampanhas();
    void SetaNroCampanha(int NroCampanha, const QString &TipoCampanha);
    int BuscaNroCampanha(QString &TipoCampanha);
    bool PossuiAtendimentoAberto(int Empresa, int Revenda, int Vendedor, const QString &Tipo, QString &contatos,
                                 int Cliente);
    TDateTime CalculaDataValidade(int Empresa, int Revenda, int NroDias, TDateTime DataBase);
    // A first contact day of zero or less goes as an empty text (the twin then takes the processing date).
    void DistribuiContatos(const TPacoteDados &pClientes, const TPacoteDados &pcdsVenCliente,
                           const TPacoteDados &pVeiculos, const QString &psLcOrigem, const QString &psLcChassi,
                           const QString &pedtSelCampanha, const QString &plstVendedorCampanha,
                           const QString &psLcDescricao, const QString &pDestino,
                           const QString &pedtSelVendedorCampanha, const QString &pedtDescricaoContatoGerado,
                           int piLcTipoRevisaoServico, int piLcTipoContato, int piLcSubTipoContato,
                           int piLcFormaContato, int piLcOrigemTrafego, int piLcAno, int piLcMes, int pCampanha,
                           bool pckbVerificarContatoAberto, bool pckbEncaminharUltimoUsuario,
                           TDateTime pDataInicialContato, TTipoEncaminhamento pTipoEncaminhamento,
                           TPrioridadeEncaminhamento pPrioridadeEncaminhamento, const QString &ListaDepartamentos);

protected:
    QString sPtForm, sPtMens, sPtSQL, sPtEmesage;
    int iPtUsuario = 0, iPtEmpresa = 0, iPtRevenda = 0;

private:
    void CriaComponentes();
    void InstalaEventos();
    void InstalaEventosCadastros();
    void InstalaEventosRevenda();
    // NFE_ENVIA_PDF of the current branch as "S" or "N" (a missing row or any other value is "N").
    QString NfeEnviaPdfRevenda();
    void InstalaAuditoria(const QString &nome, const QString &tabela, const QStringList &chaves, bool posta,
                          bool exclui);
    void AuditoriaBeforeDelete(TDataSet &ds);
    void PreencheDeParametros(TDataSet &ds, const QStringList &campos);
    void cdsRealizaChamadaAfterPost(TDataSet &ds);
    void CriaCallbacks();
    void AtribuiEAbre(const char *driverOracle, const char *driverInterbase, const char *driverSQLServer);
    // MensagemErro of one record at the settings object's date and time (the workstation's when the server's cannot
    // be read); any other failure on the way is shown as a plain error.
    void ExibeRegistroErro(const TRegistroErro &r);

    TAplicacao *m_apl;
    bool m_versaoRecusada = false;
    QString m_mensagemFalhaConexao;
    QString m_mensagemRecusa;
    TRegistroErro m_ultimo;
    std::deque<TRegistroErro> m_filaErros;

    // Web menus: the user's web menus for a company, branch and user, and the released menus of a user.
    void CarregaMenusWeb(int iPfMenuPai);
    void CarregaMenusLiberados();
    std::unique_ptr<TListaMenus> ListaMenusVornDMS;
    int iPvEmpresaAnt = -1;
    int iPvRevendaAnt = -1;
    int iPvUsuarioMenusWebAnt = -1;
    TClientDataSet *cdsPvMenuWeb = nullptr;
    int iPvUsuarioMenuLiberadoAnt = -1;

public:
    // Mail of the screens through the twin (defined in integrations/).
    void EnviaEmail(const QString &pAssunto, const QString &pMensagem, const QString &pDestinatario,
                    const QString &pAnexo, const QString &pEmailResposta, const QString &pEmailCopia,
                    const QString &pNomeConsultor);
};

// The process-wide general module.
extern TdmGeral *dmGeral;

// The message of an error with, below it, what kept its GER_LOG_ERRO row from being written (when anything did).
QString TextoComAviso(const QString &mensagem, const QString &aviso);

} // namespace ombrexa
