#pragma once

#include <QObject>
#include <QStringList>
#include <memory>

#include "platform/core/datetime.h"
#include "platform/core/programa.h"

#include "data/encaminhamento_crm.h"
#include "data/vinculo_modulos.h"

namespace ombrexa {

namespace TAVUtils {
class TMessageCallback;
}
class TAplicacao;
struct TImpostosAjusteDLL;
struct TPacoteDados;

// The invoice identification and the sixteen totals of AtualizaTotalOutros, as SQL number texts.
struct TTotaisNotaTexto {
    QString PNrContato, PNrNota, PTransacao, PSerie, PBaseICMS, PValorICMS, PIsento, POutros, PBaseICMSRet,
        PValorICMSRet, PBaseICMS_Outros, PValorICMS_Outros, PBasePis, PValorPis, PBaseCofins, PValorCofins,
        PCustoComICMSRet, PCustoSemICMSRet, PBaseICMSRetARecol, PValorICMSRetARecol;
};
class TClientDataSet;
struct TPacoteDados;
class TDataSet;
struct TPacoteDados;
class TDataSetProvider;
class TMessageCallback;
class TSQLConnection;
class TSQLDataSet;

// The in-process server twin of the general data module: its SQL datasets and providers (to which the client
// datasets of TdmGeral are bound by name), the start-up handshake with the closed general and parts libraries,
// numbering, the database's date and time and the error record sent to the client.
class TdmGeralServer : public TServidorDados {
    Q_OBJECT
public:
    explicit TdmGeralServer(TAplicacao *apl, TSQLConnection *conexao, QObject *owner);
    ~TdmGeralServer() override;

    TClientDataSet *cdsComandosds = nullptr;

    // Set-up of the datasets (hook, after-close, connection, rewrite) and the initial values.
    void SetaConexao();
    // Version handshake: true when both libraries accept the database version; pVersaoDll gets the general
    // library's version, followed by " e VXPecas01.dll " and the parts library's when that one refused.
    bool CriadmServer(QString &pVersaoDll);
    bool InicializaDLLsGeral(QString &texto);

    // The SQL-opening hook and its after-close partner.
    void sdsPadraoBeforeOpen(TSQLDataSet &ds);
    void sdsPadraoAfterClose(TSQLDataSet &ds);
    // true: sdsMenu gets no after-open handler; false: its own.
    void SetsdsMenuAfterOpen(bool pbNulo);

    int BuscaProximoNumero(int PEmpresa, int PRevenda, const QString &PTabela, const QString &PCampo,
                           TMessageCallback *cbPfMensagem, int PIncremento);
    int BuscaProximoNumeroTran(TSQLConnection *PConexao, int PEmpresa, int PRevenda, const QString &PTabela,
                               const QString &PCampo, int PIncremento);
    QString DataBD();
    QString DataHoraBD(bool DataBanco, bool FusoHorario);
    void RegistraMonitor(const QString &sPfRegistro);
    bool MonitorAtivo() const;
    void MensagemErro(const QString &PForm, const QString &PMens, const QString &PSQL, const QString &PEmesage,
                      int PUsuario, int PEmpresa, int PRevenda, const QString &PDataHora,
                      TMessageCallback *cbPfMensagem);
    void FinalizaGeral01() {}
    bool UtilizaNovaRefCTCFOP() const { return true; }
    static QString TrataRetornoVornDMS(const QString &PRetorno);
    // Web API requests and the application log (dm_geral_server_web.cpp). RequisicaoJSON: with PAutenticaVornDMS,
    // PUrl without every "<APIVornDMS>/" is the route of an authenticated call with the logged-on user's login,
    // password and code; else a plain JSON request. The exchange goes to the SQL trace when it is on; the web
    // calls' exceptions reach the caller.
    QString RequisicaoJSON(const QString &PUrl, const QString &PTipo, const QString &PCorpo, bool PAjustaCodificacao,
                           bool PAutenticaVornDMS, QByteArray *PMemoryRetorno = nullptr);
    void GravaSisLogAsync(int PEmpresa, int PRevenda, int PUsuario, int PProcesso, int POperacao, int PSeveridade,
                          const QString &PDescricao);
    // Queues the customer for the credit-limit integration when the branch uses it (REN_PARAMETRO.UTILIZA_PLR_API).
    void GravaLimiteCredito(int piEmpresa, int piRevenda, int piCliente, bool pbVerificaUtilizaIntegracao);
    // Sends the requested limit to the outside credit analysis when the branch uses it (GER_INTEGRA_DEPS.ATIVO "P"
    // or "H"); true when it answers "OK CLIENTE" or when nothing was sent. sPfRetorno: the answer upper-cased, "|"
    // as carriage returns, without double quotes; on a failed request, that text, a blank and the error.
    bool ConsultarAnaliseCreditoDeps(int iPfEmpresa, int iPfRevenda, int iPfCliente, double dPfLimiteRequisitado,
                                     QString &sPfRetorno, bool bPfVerificarUtilizaIntegracao);
    void SomaQuantidadePecPecaDuasTributacoes(int Empresa, int Revenda, int NumeroNotaFiscal,
                                              const QString &SerieNotaFiscal, const QString &TipoTransacao,
                                              int Contador, int ItemEstoque, int OrdemItemNf,
                                              double quantidadeDevolvida);
    void SubtraiQuantidadePecPecaDuasTributacoes(int Empresa, int Revenda, int NumeroNotaFiscal,
                                                 const QString &SerieNotaFiscal, const QString &TipoTransacao,
                                                 int Contador, int ItemEstoque, int OrdemItemNf,
                                                 double quantidadeUtilizada);
    // Business days from the branch's calendar ("N" counts 1, "1" and "2" VALOR_MEIO_TURNO, others 0). A month
    // without calendar rows sends "[Erro 2043] ..." through the callback and counts 0; a range answers 0 when any
    // of its months has no rows. Dates arrive as text in the process-wide format.
    double DiasUteisA(int Mes, int Ano, TAVUtils::TMessageCallback *cbPfMensagem);
    double DiasUteisEmpRev(int Empresa, int Revenda, int Mes, int Ano, TAVUtils::TMessageCallback *cbPfMensagem);
    double DiasUteisB(const QString &pDataIni, const QString &pDataFim);
    double DiasUteisC(const QString &DataRef);
    // Minutes of non-working days between the two date-times (1440 each; the processing day only up to DataFim).
    int NroFeriados(const QString &DataIni, const QString &DataFim);

    // The branch's invoice form for an entry ("E") or the origin's area ("A"/"P" parts, "F"/"L"/"O"/"S" workshop,
    // "V" vehicles), -1 for any other origin; fills bPbFormularioEhNFe and the two series. A branch without a row
    // sends "[Erro 2050] ..." through the callback and answers -1.
    int BuscaFormularioNotas(const QString &PSaidaEntrada, const QString &POrigem, TMessageCallback *cbPfMensagem);
    void BuscaSerieNota(int CodFormulario, TMessageCallback *cbPfMensagem, QString &serie);
    // The next invoice number of the form (scanned invoices, PScan "S", number apart); the first is 1.
    int BuscaNumeroNF(int PCodFormulario, const QString &PScan);
    static int BuscaNumeroNF(TSQLConnection &conexao, int Empresa, int Revenda, int PCodFormulario,
                             const QString &PScan);
    // False, with the folder in pPasta, when the branch issues NF-e and its issued-files folder does not exist.
    bool AchouDirNFe(QString &pPasta);

    // State of the latest approval request of a contact and function: 0 none (or an unknown answer), 1 pending,
    // 2 refused ("N"/"C"), 3 approved ("S"/"B"); Aprovacao gets its number. Condicao -1 and a value of 0 leave
    // condition and value out of the search.
    int BuscaSituacaoAprovacao(int Empresa, int Revenda, int Contato, int Funcao, int &Aprovacao, int Condicao,
                               double Valor_aprovacao);
    // 0 when invoicing to ClienteFat needs no approval, else the state of function 368's request plus 1.
    int ValidaClienteFaturamento(int Empresa, int Revenda, int Contato, int Nro_os, int ClienteFat,
                                 const QString &Tipo_Servico_os);
    // Credit of a customer for a sale on term: the rule check on this module's connection (the code of the rule
    // that blocks the sale, 0 when none does). Raises on database and conversion errors.
    int VerificaCreditoClienteA(int Empresa, int Revenda, int Contato, int Contador, int Nro_OS, int Cliente,
                                int Status, const QString &Tipo_Servico_OS, const QString &DataProcessamento,
                                const QString &BancoDados, const QString &pParcelas);
    // The full check of a sale on term: receivables against the limit of the customer (or group), then the rule
    // check. dPfTotPrazo and dPfTotVencido receive the term debt and the overdue total. The processing date and
    // database kind come from the settings object; the two text arguments of that name are not read.
    int VerificaCreditoClienteB(int Empresa, int Revenda, int Contato, int Contador, int Nro_OS, int Cliente,
                                int Status, const QString &Tipo_Servico_OS, const QString &DataProcessamento,
                                const QString &BancoDados, double &dPfTotPrazo, double &dPfTotVencido,
                                const QString &pParcelas, bool pConsideraContatoAtual);
    // What the customer (pGrupo not 0: the group) bought and was not billed for yet, by the switches of the
    // branch's finance parameters. pcontato is left out unless pConsideraContatoAtual. Database errors raise.
    double BuscaValoresNaoFaturados(int pCliente, int pGrupo, int pcontato, bool pConsideraContatoAtual);
    // Open receivables per due month (MES, VALOR, SALDO under the limit), oldest month first; pGrupo below 1
    // selects pCliente. False when there is none or anything fails.
    bool ValorTitulosAbertoMensal(TPacoteDados &pDatset, int pCliente, int pGrupo);
    bool BloqueiaCondicaoZerada(int pContato);
    // The main window's notices for the logged-on user: new messages, requests to approve, answered requests.
    void IntervaloMsgTimer(int pUsuario, bool &pAbreMensagem, bool &pAbreAutoriza, bool &pAbreSolicita);
    void GravaMensagem(int UsuarioOrigem, int UsuarioDestino, const QString &Assunto, const QString &Mensagem);

    // Invoice tax helpers. AtualizaTotalOutros takes the totals as SQL number texts ("12.50"); a text that is no
    // number refuses the whole update with EConvertError.
    void CalculaImpostoNFAjuste(int PCodTributacao, int PCodFiscalOperacao, double PMargemLucro, double PValor_Item,
                                bool PEstPecas_St, const QString &PEntradaSaida, const QString &PCalculaPisCofins,
                                double PPctPis, double PPctCofins, double PPercentPis, double PPercentCofins,
                                TImpostosAjusteDLL &valores);
    void AtualizaTotalOutros(const TTotaisNotaTexto &totais);
    // "S" rounds to cents, anything else truncates to two decimals.
    static double ArredondaUmValor(const QString &PTipoArredondamento, double PValor);
    int PegaCodTributacaoPeca(const QString &ItemEstoque, const QString &EntradaSaida, double &PBasePis,
                              double &PBaseCofins);
    // The stock item standing for a public part number; 0 when none or when it stands for itself.
    int ItemSubstituido(int codempresa, int coditem);

    // Look-ups. SelQueryStr/SelQueryInt run a caller's select as written (no rewrite); a text without "SELECT"
    // runs nothing (empty, -1). The customer searches never find CodCli itself and take holders only.
    QString SelQueryStr(const QString &pCmd);
    int SelQueryInt(const QString &pCmd);
    QString Procura_Email(const QString &email_casa, const QString &email_trabalho, int CodCli);
    QString Procura_Telefones(const QString &ddd, const QString &telefone, const QString &dddcelular,
                              const QString &celular, int CodCli);
    QString BuscaNomeCliente(int Cliente);
    int BuscaVendedorPorUsuario(int Empresa, int Revenda, int Usuario, int &Departamento);
    int BuscaUsuarioPorVendedor(int Empresa, int Revenda, int Vendedor);
    int BuscaGerenteUsuario(int PUsuario);
    // 1 within the branch's first alert hours since the contact (holiday minutes not counted), 2 within the
    // last, else 3; any status but 1 and 2 comes back unchanged.
    int BuscaStatusLeads(int Status, const QString &DtaContato);
    QString RetornaLogoCorpoEmail(int pEmpresa, int pRevenda, const QString &pConteudo);
    // True, with the list "\r\rEmp.Rev. | O.S." and one line per order, when the transaction type blocks and the
    // vehicle has open internal service orders; false on any error.
    bool VeiculoPossuiOSInternaAberta(const QString &psTipoTransacao, const QString &psChassi, QString &sPfMsge);

    // Dual taxation: the service-order parts of a contact that have an entry reference with a balance row, with
    // their own order, request and entry numbers and what their link still holds of the balance (QTDE_UTILIZADA,
    // null for a link that keeps no record), the caller owning the rows; deletion of those references; a return's
    // decrease of what a link holds; and the balance move of a budget part ("S" takes the allocated whole units,
    // anything else gives them back; a failure is logged and answers false).
    std::unique_ptr<TClientDataSet> RetornaPecasOSDuasTributacoes(int empresa, int revenda, int contato,
                                                                  int nro_solicitacao, int nro_lancamento);
    void ExcluiPecaOSDuasTributacoes(int empresa, int revenda, int contato, int nro_solicitacao, int nro_lancamento);
    void DiminuiUtilizadaPecaOS(int empresa, int revenda, int nro_os, int contato, int nro_solicitacao,
                                int nro_lancamento, double quantidade);
    // Whether the database keeps what a service-order link holds: one made by an earlier version has no such
    // column, and its links then behave as links that keep no record.
    static bool VinculoOSGuardaUtilizada();
    bool Orcamento_OperacoesNaPecPecaDuasTrib(int Empresa, int Revenda, int Contato, int NroOrcamento,
                                              int NroSolicitacao, int NroLancamento, int ItemEstoque,
                                              const QString &TipoOperacao);

    // Small look-ups of the business screens (defined in business/); database errors reach the caller.
    // True when the contact's additional data carry a buyer-presence indicator.
    bool ExisteIndicadorPresenca(int PEmpresa, int PRevenda, int PContato);
    // An issued entry invoice with the typed number and series from the supplier or any customer of the same CPF
    // or CNPJ: the outputs get its number, series, customer and "company.branch". The typed values are bound, so
    // a number that is no integer finds nothing.
    bool ExisteNFMesmaNumeracaoSerieFornecedor(const QString &pNroNotaDigitada, const QString &pSerieNotaDigitada,
                                               const QString &pClienteNotaDigitada, QString &pNroNotaExistente,
                                               QString &pSerieExistente, QString &pCodFornecNotaExistente,
                                               QString &pEmpRevenda);

    // The dual-taxation log file: beside the program unless configured (tests point it elsewhere); messages that
    // name it show this path.
    QString sPvArquivoLogBitributacao = PastaPrograma() + QStringLiteral("/LogProcessoBitributacao.txt");

    // Phone-exchange contacts and the CRM rescue user (handed over to the services of integrations/).
    // FechaContatoLigacaoTel closes the caller's newest phone contact (origin 'T') and records which attendance
    // was opened for it; without such a contact only AtendeLigacao changes.
    bool UtilizaIntegracaoCentralTelefonica();
    void SetaLigacaoTelefonica(int DDD, int Numero);
    void FechaContatoLigacaoTel(int Empresa, int Revenda, int Cliente, int Contato, int DDD, int Telefone,
                                const QString &Origem);
    int BuscaUsuarioResgate(int Empresa, int Revenda, int Usuario);

    // Readers and writers of the settings the client hands over.
    bool AtendeLigacao() const { return FAtendeLigacao; }
    void SetAtendeLigacao(bool v) { FAtendeLigacao = v; }
    int DDDLigacaoTelefonica() const { return FDDDLigacaoTelefonica; }
    void SetDDDLigacaoTelefonica(int v) { FDDDLigacaoTelefonica = v; }
    int NroLigacaoTelefonica() const { return FNroLigacaoTelefonica; }
    void SetNroLigacaoTelefonica(int v) { FNroLigacaoTelefonica = v; }
    bool bPbFormularioEhNFe() const { return FbPbFormularioEhNFe; }
    void SetbPbFormularioEhNFe(bool v) { FbPbFormularioEhNFe = v; }
    QString sPbSerieNFe() const { return FsPbSerieNFe; }
    void SetsPbSerieNFe(const QString &v) { FsPbSerieNFe = v; }
    QString sPbSerieNFeContingencia() const { return FsPbSerieNFeContingencia; }
    void SetsPbSerieNFeContingencia(const QString &v) { FsPbSerieNFeContingencia = v; }
    QString sPbDepartamentoPromocao() const { return FsPbDepartamentoPromocao; }
    void SetsPbDepartamentoPromocao(const QString &v) { FsPbDepartamentoPromocao = v; }

    int iPvIDSessao = 0;
    int iPvUsuarioFuncao = -1;
    int EmpresaA = -1;
    int RevendaA = -1;
    QStringList sPvPromocoes;
    int iPvEmpresaPromocaoAnt = -1;
    int iPvRevendaPromocaoAnt = -1;
    TDateTime tLcDataPromocaoAnt = 0;
    QString sPvDepartamentoPromocaoAnt;

    // Last purchase's ICMS-ST and base-reduction benefit code (rules of fiscal/). The last entry of a part ("P")
    // or vehicle into the branch up to the date, per unit, following transfers back to the branch that bought it.
    TPacoteDados BuscaUltimaNotaCompra(int PEmpresa, int PRevenda, const QString &PCodigoProduto,
                                       const QString &PTipoProduto, TDateTime PDataEntSai);
    QString RetornaCodBenefFiscalRBC(int pEmpresa, int pRevenda, int pCliente, int PCodTributacao,
                                     const QString &pTipoTransacao, const QString &pUF, const QString &PNCM,
                                     int PIndicadorPresenca);
    bool EncerrarOSPorSolicitacaoScania();
    // Trace of the transfer walk: on while "DEBUGANDO.TXT" is beside the program.
    bool bPvDebugando = false;
    QString sPvArquivoLog;
    // Dual taxation of service-order parts (rules in fiscal/).
    bool ExclusaoItemOS(int Empresa, int Revenda, int Contato, int NroSolicitacao, int NroLancamento);
    // Tax codes, CFOP, rates, prices, stock movement, discounts and loyalty cost (answered by the rules of fiscal/).
    // Hands the settings and the shared connection to the general and parts libraries before a call into them.
    void EntregaContextoDLLs();
    int RetornaCFO(int Empresa, int Revenda, const QString &UF, const QString &TipoTransacao, int Cliente,
                   int Tributacao, const QString &TipoItem, const QString &UFForaMunicipio, const QString &NCM,
                   int PIndicadorPresenca, double EndClienteEmissaoNF);
    int RetornaCodTributacaoBenef(int Empresa, int Revenda, const QString &TipoTransacao, int CodTributacao,
                                  QString &vCodigoBeneficioFiscal, int pCodCliente, const QString &NCM,
                                  int PIndicadorPresenca);
    int RetornaCodTributacao(int Empresa, int Revenda, const QString &TipoTransacao, int CodTributacao,
                             int pCodCliente, const QString &NCM, int PIndicadorPresenca);
    QString RetornaCodigoCST(int PEmpresa, int PCodTributacao);
    QString RetornaSubstituicao(int PEmpresa, int PCodTributacao);
    void RetornaPctPisPctCofins(int Empresa, int Revenda, const QString &UF, const QString &TipoTransacao,
                                int Cliente, int Tributacao, const QString &TipoItem, const QString &UFForaMunicipio,
                                const QString &NCM, double &PctPISRefNCM, double &PctCOFINSRefNCM,
                                double &PBasePISNCM, double &PBaseCOFINSNCM);
    bool ItemTributaIPI(int PEmpresa, int CodigoInterno);
    double BuscaAliquotaICMS(int PCfop, int pEmpresa, int pRevenda);
    double BuscaAliquotaFCPSTARecolher(int pEmpresa, int pRevenda, int PCFOP, const QString &PUFFornecedor);
    double ArredondamentoISSQN(const QString &PArredondaISSQN, double PBaseISSQN, double PAliquotaISSQN);
    bool AchouSchemaNfe();
    void RetornaIndPresEConsFinal(int PEmpresa, int PRevenda, int PContato, int &PIndPres, QString &PConsFinal,
                                  const QString &PUFRevenda, bool &PEhZonaFrancaManaus);
    double CalculaICMSFSEE(const QString &PArredonda, const QString &PBCReduz, double PValor, double PAliq_ICMS,
                           int PCodtributacao, double &PValIsento, double &PValOutros, double &PValBase,
                           double &PICMS_Reduzido, bool &PSubstituicao);
    double CalculaPrecoCusto(int Empresa, int Revenda, int ItemEstoque, const QString &TipoTransacao, int pCliente);
    double CalculaPrecoAcrescimo(int PEmpresa, int PRevenda, int PItemEstoque, const QString &PTipoTransacao,
                                 double PValor);
    double CalculaCustoReposicao(int Empresa, int Revenda, int ItemEstoque);
    // PData is read in the process-wide date format; the promotions valid for the company, branch, date and
    // sPbDepartamentoPromocao are read once and kept until one of them changes.
    int ItemEmPromocao(int PEmpresa, int PRevenda, int CodigoInterno, double &PrecoPromocao, const QString &PData);
    QString RetornaCodBenefCredPresumido(int pEmpresa, int pRevenda, int pCliente, int PCodTributacao,
                                         const QString &pTipoTransacao, const QString &pUF, const QString &PNCM,
                                         int PIndicadorPresenca);
    void CalculaValorCredPresumido(double pBaseICMS, double pAliqICMS, double pValICMS, int PCodFiscal,
                                   double &pAliqICMSEFetiva, double &pValCredPresumido);
    double MovimentaItem(TSQLConnection *PConexao, int PEmpresa, int PRevenda, int Codigo_Interno,
                         const QString &PCampo, const QString &Opcao, double Quantidade, bool UsaTransacao);
    bool LancaEncerramentoItem(int PEmpresa, int PRevenda, int Codigo_Interno, const QString &pDataInicialMovimento,
                               bool pEncerramento);
    bool DevolveItemOS(int Empresa, int Revenda, int Contato, int NroSolicitacao, int NroLancamento,
                       double Quantidade);
    // 0 accepted, 1 group/lot maximum, 2 user's limit, 3 below cost, 4 no part or above 100 %, 5 no price change,
    // 6 discounts only, 7 increases only, 8 customer's limit, 9 segment's limit.
    int Desconto_Individual(int Item_Estoque, double Pct_Desconto, double Vlr_Peca, bool VerificarPermissaoItem,
                            int Nro_cliente, int Politica, const QString &OrigemContato);
    double CalculaCustoFidelidade(int PEmpresa, int PRevenda, int Codigo_Interno, double Perc_Lote, bool pGeral);
    int ImpressoraRomaneio(int Item_Estoque);
    // Fills the loyalty-cost columns of every row of the packet (bulk mode, rounded to cents).
    void CalculaCustoFidelidadeDataset(TPacoteDados &pCds);
    // The requested part becomes a part of the service order and its quantity is booked in the workshop's stock,
    // both in one transaction: a failed movement leaves no row and answers false.
    bool GravaPecaPendenteOS(int Empresa, int Revenda, int Contato, int Nro_Solicitacao, int Nro_Lancamento,
                             int Nro_OS, TMessageCallback *cbPfMensagem);
    bool bPvEhZonaFrancaManaus = false;
    bool bPvIsentoCalculaPisCofinsZFM = false;
    bool bPvUsarPctAcrescPartilha = false;
    bool bpvUsaPrecoMarkUp = false;
    // The loyalty-cost caches of bulk use (rows of the company's parts, its Ford parameters and discount groups).
    std::shared_ptr<TClientDataSet> cdsPvItemEstoque, cdsPvForParametro, cdsPvGrupoDesconto;
    // "DLL pasta Client " + the program's folder, then "name|last write time" of each .DLL/.BPL entry there (the file
    // system's time, not converted to local time), one a line; only the heading when the folder cannot be listed.
    QString ListaDLL();
    static QString ListaDLL(const QString &pasta);
    // The default events of the twin's client datasets: the shared after-cancel, after-delete, after-post and
    // reconcile handlers of the data modules (vinculo_modulos.h).
    void cdsPadraoAfterCacel(TDataSet &DataSet);
    void cdsPadraoAfterDelete(TDataSet &DataSet);
    void cdsPadraoAfterPost(TDataSet &DataSet);
    TReconcileAction cdsPadraoReconcileError(TClientDataSet &DataSet, TUpdateKind UpdateKind,
                                             const TErroReconcile &E);
    // Mail of the screens with the branch's general mail settings (defined in integrations/); a failure goes to
    // the branch's return user as an internal message.
    void EnviaEmail(const QString &pAssunto, const QString &pMensagem, const QString &pDestinatario,
                    const QString &pAnexo, const QString &pEmailResposta, const QString &pEmailCopia,
                    const QString &pNomeConsultor);

    // Post-sale and campaign contacts (defined in integrations/contatos_campanha_crm.cpp). GravaContatoCampanha
    // reports a salesperson without a record in the branch and a finished campaign through the callback and then
    // raises EAbortaSilencioso, as it does without a message for a recent survey answer and a calendar without a
    // next working day. Dates travel as text in the process-wide format; database errors reach the caller.
    void GravaContatoPosVenda(TSQLConnection *Conexao, int Empresa, int Revenda, int Cliente, int Contato,
                              int Usuario, const QString &Tipo, const QString &Banco, const QString &TipoServicoOS,
                              const QString &TipoVeiculo, const QString &pChassi);
    void FechaContatoPosVenda(TSQLConnection *Conexao, int Empresa, int Revenda, int Contato, const QString &Banco,
                              int TipoPesquisa);
    int GravaContatoCampanha(int Empresa, int Revenda, int Cliente, int Campanha, int Vendedor,
                             TMessageCallback *cbPfMensagem, const QString &Descricao, const QString &Origem,
                             int pTipoRevisaoServico, const QString &pChassi, int pTipoContato, int pSubTipoContato,
                             int Ano_Agenda, int Mes_Agenda, int pFormaContato, int pOrigemTrafego,
                             int pPeriodoRespostaQues, const QString &pQuestionarioResp,
                             const QString &pDataInicialContato, int pContatoReparoPendente,
                             int pEmpresaReparoPendente, int pRevendaReparoPendente);
    bool MostrarCampanhas();
    void SetaNroCampanha(int NroCampanha, const QString &TipoCampanha);
    int BuscaNroCampanha(QString &TipoCampanha) const;
    bool PossuiAtendimentoAberto(int Empresa, int Revenda, int Vendedor, const QString &Tipo, QString &contatos,
                                 int Cliente);
    QString CalculaDataValidade(int Empresa, int Revenda, int NroDias, const QString &DataBase);
    // The first working day of the calendar (rows of DTA_CALENDARIO from the start date on) on which the
    // salesperson has fewer forwarded contacts than his daily limit; 0 without a limit or such a day.
    TDateTime ContaContatosVendedor(int Vendedor, TDataSet &cdsCalendario, TDateTime DataInicial);
    QString DescricaoRevisaoServico(int TipoRevisaoServico);
    // The customer's own salesperson among the selected ones (company.branch.salesperson items), or the one who
    // last attended him; 0 when there is none.
    int VendedorDoCliente(int Cliente, const QString &ListaVendedores, const QString &ListaDepartamentos,
                          TPrioridadeEncaminhamento Prioridade, TTipoEncaminhamento Tipo, TDataSet &cdsVenCliente,
                          bool EncaminharUltimoUsuario);
    // Turns the picked customers into contacts spread over the salespeople (and, with the branch's daily limit, over
    // the coming working days); a contact that GravaContatoCampanha refuses skips that customer, a customer without
    // any salesperson to take him is skipped with a warning through the callback. psLcChassi and psLcDescricao are
    // accepted and not read (integrations/distribuicao_contatos.cpp).
    void DistribuiContatos(const TPacoteDados &pClientes, const TPacoteDados &pcdsVenCliente,
                           const TPacoteDados &pVeiculos, const QString &psLcOrigem, const QString &psLcChassi,
                           const QString &pedtSelCampanha, const QString &plstVendedorCampanha,
                           const QString &psLcDescricao, const QString &pDestino,
                           const QString &pedtSelVendedorCampanha, const QString &pedtDescricaoContatoGerado,
                           int piLcTipoRevisaoServico, int piLcTipoContato, int piLcSubTipoContato,
                           int piLcFormaContato, int piLcOrigemTrafego, int piLcAno, int piLcMes, int pCampanha,
                           bool pckbVerificarContatoAberto, bool pckbEncaminharUltimoUsuario,
                           const QString &pDataInicialContato, TTipoEncaminhamento pTipoEncaminhamento,
                           TPrioridadeEncaminhamento pPrioridadeEncaminhamento, const QString &ListaDepartamentos,
                           TMessageCallback *cbPfMensagem);
    int Nro_Campanha = 0;
    QString Tipo_Campanha;

private:
    void CriaComponentes();
    void InstalaAfterOpen();
    void AtualizaDLLGeral();
    double DiasUteisMes(int Empresa, int Revenda, int Mes, int Ano, const QString &empresaRevenda,
                        TAVUtils::TMessageCallback *cbPfMensagem);
    void AtualizaQuantidadeDuasTributacoes(const char *operacao, const char *rotulo, int Empresa, int Revenda,
                                           int NumeroNotaFiscal, const QString &SerieNotaFiscal,
                                           const QString &TipoTransacao, int Contador, int ItemEstoque,
                                           int OrdemItemNf, double quantidade);

    bool FAtendeLigacao = false;
    int FDDDLigacaoTelefonica = 0;
    int FNroLigacaoTelefonica = 0;
    bool FbPbFormularioEhNFe = false;
    QString FsPbSerieNFe;
    QString FsPbSerieNFeContingencia;
    QString FsPbDepartamentoPromocao;

public:
    // The twin's own client datasets on its providers (cdsDefault, cdsPermissaoMenuA, cdsPermissaoFuncao, cdsNota,
    // cdsItens, cdsMovtoImpostos with the default events, cdsValorPorNCM with the reconcile handler only).
    TClientDataSet *ClienteProprio(const QString &nome) const;

private:
    void CriaClientesProprios();
};

// The current general twin (the one the last binding created); every forwarder of TdmGeral reaches it here.
extern TdmGeralServer *dmGeralServer;

} // namespace ombrexa
