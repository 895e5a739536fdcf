#pragma once

#include <QDate>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>

#include "platform/core/datetime.h"
#include "platform/core/dialogos.h"
#include "app/mensagem_web.h"

class QJsonObject;

namespace ombrexa {

class IConsultaBanco;

enum TMarca {
    tmNone, tmFiat, tmMercedes, tmGM, tmHyundai, tmNissan, tmToyota, tmAudi, tmJeep, tmChrysler, tmVolkswagen, tmBYD,
    tmCHER, tmCH, tmCAOA, tmCHE,
};
enum TTipoMarca { ttmNone, ttmMaquinas, ttmAutomoveis, ttmCaminhoes, ttmMotos, ttmTratores, ttmPostos };
enum TTipoTabela { tttTabelaDIn, tttTabelaParametro, tttTabelaXML };

// User found for the federated login.
struct TUsuarioAutenticacaoFederada {
    int Usuario = -1;
    QString Login;
    QString Passwd;
};

// The settings-and-session object: who, where, when and how. One instance, held in Aplicacao().
class TAplicacao : public QObject {
    Q_OBJECT

public:
    explicit TAplicacao(QObject *owner = nullptr);
    ~TAplicacao() override;

#define OMBREXA_PROPRIEDADE(tipo, nome, padrao)                                                                    \
    tipo nome() const { return m_##nome; }                                                                         \
    void Set##nome(const tipo &valor) { m_##nome = valor; }
#include "app/aplicacao_propriedades.h"
#undef OMBREXA_PROPRIEDADE

    // Setters and getters that do more than store.
    QString Marca() const { return m_Marca; }
    // Also sets KestorVW: true for "AUDI", or "VW" with brand type "A".
    void SetMarca(const QString &valor);
    bool KestorVW() const { return m_KestorVW; }
    // A false value stays true while the brand is "AUDI".
    void SetKestorVW(bool valor);
    // The application icon KestorVW chose ("IconWAudi", "IconVW" or "IconWKestor"), when MostrarParametrosVW is set.
    QString IconeAplicacao() const { return m_iconeAplicacao; }
    // URL_API_VORN when given in "conexao.dat", else the address stored from the branch.
    QString APIVornDMS() const;
    void SetAPIVornDMS(const QString &valor) { m_APIVornDMS = valor; }
    QString DirArquivosExportacao() const { return m_DirArquivosExportacao; }
    // Also becomes the process-wide default export folder.
    void SetDirArquivosExportacao(const QString &valor);
    // Always 20, whatever was written.
    int PosicaoForm() const { return 20; }
    void SetPosicaoForm(int valor) { m_PosicaoForm = valor; }
    const TUsuarioAutenticacaoFederada &UsuarioAutenticacaoFederada() const { return m_UsuarioAutenticacaoFederada; }
    void SetUsuarioAutenticacaoFederada(const TUsuarioAutenticacaoFederada &valor) { m_UsuarioAutenticacaoFederada = valor; }

    const QStringList &lstServers() const { return m_lstServers; }
    const QList<qint64> &LstMenuSempreVisivel() const { return m_LstMenuSempreVisivel; }
    void SetLstMenuSempreVisivel(const QList<qint64> &lista) { m_LstMenuSempreVisivel = lista; }
    const QStringList &MarcaHyundai() const { return m_MarcaHyundai; }
    const QStringList &MarcaCherry() const { return m_MarcaCherry; }

    // Set by the login after a successful login.
    bool JaLogou = false;

    // The queries of this object run here; by default on the program's default Qt SQL connection. Not owned.
    void SetConsultaBanco(IConsultaBanco *consulta) { m_consulta = consulta; }
    IConsultaBanco &ConsultaBanco();

    // Server date and time. Without DataBanco the date is the processing date (the time of day stays); with
    // FusoHorario the branch's hour difference is added. Database and conversion errors reach the caller.
    TDateTime DataHora(bool DataBanco, bool FusoHorario);
    // Server date without time.
    TDateTime DataServidor();
    // Refreshes the memory report (StrMensagem, PctMemoriaUsada, NomeArquivoLog); the argument has no effect.
    void AtualizaMemoriaUsada(bool compheap = false);
    // Creates the branch's web documents folders when missing; answers the part below DirArquivosWeb.
    // Raises EInOutError when a folder cannot be created.
    QString VerificaDiretorioWeb();
    // The trimmed CNPJ without its last six characters.
    static QString BuscaCnpjBase(const QString &PCNPJ);

    // Configuration files.
    bool AbriArqIni();
    bool AbriArqDat();
    void LeLinhaConfiguracao(const QString &linha);
    // What in "conexao.dat" keeps the database from being reached (a missing [BANCODADOS] or [DATABASE], a kind
    // no driver serves), in a sentence naming the key and the file; empty when the keys look usable.
    QString ProblemaConfiguracaoBanco() const;
    // Why the database could not be reached: the configuration's fault when there is one (it explains the
    // driver's failure better than the driver does), else the driver's own message.
    QString CausaFalhaConexao(const QString &mensagemDriver) const;
    // "logeis.txt" in the current folder.
    static QString CaminhoLogEIS();

    // Feature-project switches and parameter cache.
    bool ProjetoAtivo_GerProjeto(const QString &AProjeto, const QString &AProcName, bool AConsideraTodasMarcas,
                                 bool ALiberado, const QString &ATipo, bool ForcaValidacao);
    bool ProjetoAtivo_GerProjetos(const QString &AProjeto);
    bool ProjetoAtivo_StatusGerProjetos(const QString &AProjeto);
    static void RelerParametros_GERProjeto();
    bool ParOfi_UtilizaGarRecall();
    bool UtilizaAgendaOnline();
    bool NaoUsaContabilidade();
    bool UtilizaGarantiaRemessaPertencenteTerceiro();
    bool UtilizaGrupoEconomico();
    bool UtilizaLeadsNok();
    bool UtilizaServiceBoxPSA();
    bool UtilizaReagendamentoRenault();

    // Brand rules and VW revision series.
    TMarca Get_Marca() const;
    bool Get_Marca(TMarca AMarca, TTipoMarca ATipoMarca) const;
    TTipoMarca Get_TipoMarca() const;
    bool Get_TipoMarca(TTipoMarca ATipoMarca) const;
    bool IsHyundai() const;
    QString TabelaAGCO(TTipoTabela ATipoTabela) const;
    bool VerificaFordSEIS();
    bool VeiculoValidaRevisaoSerieVW(const QString &pChassi);
    bool PeriodoValidoRevisaoSerieVW(const QString &pChassi, int pPeriodo, TDateTime pdtSolicitacao);
    QString RetornaMsgPeriodoInvalidoRevisaoSerieVW(const QString &pChassi, int pPeriodo);
    int RetornaFaixaSolicitacaoRevisaoVW(int pContato, int pSolicitacao);
    static TMarca MarcaDoCodigo(const QString &codigo);
    static TTipoMarca TipoMarcaDoCodigo(const QString &codigo);

    // Company, branch and user look-ups. Messages: none without bLcExibeMsg; else to "logeis.txt" in the hidden
    // executive-information mode; else handed back in pMensagem when pVornDMS; else a dialog. Database errors
    // reach the caller.
    bool BuscaRevendaPadraoUsuarioWeb(const QString &EmpresaAutomatico, const QString &RevendaAutomatico,
                                      bool bLcExibeMsg, bool pVornDMS, QString &pMensagem);
    bool BuscaRevendaPadraoUsuario(const QString &EmpresaAutomatico, const QString &RevendaAutomatico, bool bLcExibeMsg);
    bool BuscaDadosRevendaWeb(bool bLcExibeMsg, bool pVornDMS, QString &pMensagem);
    bool BuscaDadosRevenda(bool bLcExibeMsg);
    // True when the processing month lies outside the window the closing date allows; reads the server's time
    // into DataDB. horasDif: the branch's hour difference to the server.
    bool ValidaDataProcessamento(int horasDif);
    void VerificaDataEncerramento();
    void VerificaPolitica();
    void VerificaUsaPPSoJSON();
    void VerificaParametrosVeiculos();
    bool BuscaUsuarioAutenticacaoFederada(const QString &email);
    // Always true; loads the federated-login settings of company 1.
    bool VersaoBDValida();
    void CarregaAutenticacaoFederada();
    // True when the password has expired or is about to (UsuarioSenhaExpirada, DiasTrocaSenha); the user is then
    // asked whether to change it now (UsuarioTrocaSenha), unless pergunta is false (nobody to answer: no change).
    bool VerificaTrocaSenha(bool pergunta = true);

    // Web front-end questions and the message dialog.
    int ExibeMensagem(const QString &mensagem, TMsgDlgType tipo, TMsgDlgButtons botoes, int ajuda = 0);
    int ExibeFormularioWeb(const QObject *moduloDados);
    QString ExecutaSelRegistro(const QJsonObject &pParametrosSelRegistro);
    void VerificaCallBack();
    TMensagemWebPergunta *MensagemPergunta() const { return m_MensagemPergunta.get(); }
    // Written by the delivering side from another thread; guarded.
    std::shared_ptr<TMensagemWebConfirmacao> MensagemWebConfirmacao() const;
    void SetMensagemWebConfirmacao(std::shared_ptr<TMensagemWebConfirmacao> valor);
    QString RetornoCallback() const;
    void SetRetornoCallback(const QString &valor);
    // Takes the waiting question's JSON and empties it (the delivering side's part of the exchange).
    QString TomaRetornoCallback();
    // The pause between two looks at the web front end's answer (1000 ms; tests shorten it).
    int IntervaloEsperaWeb() const { return m_intervaloEsperaWeb; }
    void SetIntervaloEsperaWeb(int ms) { m_intervaloEsperaWeb = ms; }

    // A login nobody types takes its processing date from the database server, the date the login compares it with,
    // not from the program's own clock at its start, read a moment earlier: a start just before midnight would be
    // refused. A date handed on by the copy before it in the same job is kept when it is the server's date or the day
    // before, so a job that crosses midnight works on one date and is never refused for the turn of a day.
    void SetDataProcessamentoDoServidor(bool doServidor, const QDate &herdada = QDate())
    {
        m_dataDoServidor = doServidor;
        m_dataHerdada = herdada;
    }

private:
#define OMBREXA_PROPRIEDADE(tipo, nome, padrao) tipo m_##nome = padrao;
#include "app/aplicacao_propriedades.h"
#undef OMBREXA_PROPRIEDADE

    void RelataErroInicio(const QString &texto);
    // The server's date plus the branch's hour difference, as a whole day; keeps the server time in DataDB.
    TDateTime DataServidorRevenda(int horasDif);
    void RelataMensagemRevenda(const QString &texto, TMsgDlgType tipo, bool bLcExibeMsg, bool pVornDMS,
                               QString &pMensagem);
    bool ParametroPGER(const QString &nome, const QString &sql);
    TDateTime BasePrimeiraVenda(const QString &pChassi);

    bool m_dataDoServidor = false;
    QDate m_dataHerdada;
    QString m_Marca;
    bool m_KestorVW = false;
    QString m_iconeAplicacao;
    QString m_APIVornDMS;
    QString m_DirArquivosExportacao;
    int m_PosicaoForm = 30;
    TUsuarioAutenticacaoFederada m_UsuarioAutenticacaoFederada;
    QStringList m_lstServers;
    QList<qint64> m_LstMenuSempreVisivel;
    QStringList m_MarcaHyundai;
    QStringList m_MarcaCherry;
    bool m_naoUsaContabilidade = false;
    bool m_naoUsaContabilidadeLido = false;

    IConsultaBanco *m_consulta = nullptr;
    std::unique_ptr<IConsultaBanco> m_consultaPadrao;

    std::unique_ptr<TMensagemWebPergunta> m_MensagemPergunta;
    mutable QMutex m_mutexWeb;
    std::shared_ptr<TMensagemWebConfirmacao> m_MensagemWebConfirmacao;
    QString m_RetornoCallback;
    int m_intervaloEsperaWeb = 1000;
};

// The process-wide instance (nullptr before the main window creates it).
TAplicacao *Aplicacao();
void DefineAplicacao(TAplicacao *aplicacao);


} // namespace ombrexa
