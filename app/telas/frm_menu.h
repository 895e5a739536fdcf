#pragma once

#include "app/status_saida.h"

#include <QMainWindow>
#include <QString>
#include <functional>
#include <memory>

class QLabel;
class QMdiArea;
class QMenu;
class QTimer;

namespace ombrexa {

class ConsultaBancoQt;
class TAplicacao;
class TdmConexao;
class TfrmAtualizaDados;
class TfrmCorreio;
class TMenuBanco;
struct TLinhaComando;

// Steps of the start-up that other modules provide; each answers false (after showing its own message) when the
// program must end.
struct TEtapasInicio {
    // Creates the login form object (the data-module chain calls it right after the general module).
    std::function<void()> CriaLogin;
    // The self-update check; true when the updater was started (the program ends).
    std::function<bool()> VerificaAtualizacao;
    // The login with user, password, company and branch (each may be empty); answers 0 when a user is logged on,
    // otherwise the program's exit status: kSaidaLoginRecusado, or kSaidaFalhaBancoInicio when the database failed.
    std::function<int(const QString &, const QString &, const QString &, const QString &)> LogaUsuario;
};
TEtapasInicio &EtapasInicio();

// An error that ends the program: its dialog, and with a display the same text on standard error, where the
// terminal or scheduler that started the program still finds it once the dialog is gone.
void MostraErroFinal(const QString &texto);
// The standard-error half alone, for a text whose dialog was already shown.
void EcoaErroFinal(const QString &texto);

// The MDI main window: start-up, status bar, fixed commands, popup, shutdown.
class TfrmMenu : public QMainWindow {
    Q_OBJECT
public:
    explicit TfrmMenu(QWidget *parent = nullptr);
    ~TfrmMenu() override;

    // Start-up before the window shows; false when the program must end (CodigoSaida() says how).
    bool FormCreate();
    // Switches, login, "/MEN"; false when the program must end.
    bool FormShow();
    int CodigoSaida() const { return m_codigoSaida; }

    bool EfetuaLogin(const QString &usuario, const QString &senha, const QString &empresa, const QString &revenda);
    void AbreMenuFixo(int numero);
    // The scheduled run of the "/MEN" function with the "/PRO" counter: restores the screen's saved filters, moves
    // their dates, saves them, presses the row's push button and ends the program (status 0). False, with exit
    // status kSaidaAgendaInvalida, when the row, the screen, its panel or its button is missing; with kSaidaFalhaBanco
    // when the database fails reading the row or saving its values (read-only, the row held by another transaction).
    bool ExecutaAgenda(const QString &menuTexto);
    void mniItemFixoClick(int numero);
    bool JaExiste(QWidget *janela) const;
    void FechaJanelas();
    // Change of company, branch and processing date (a click on the status bar, command 11000): the open windows
    // close first, as they hold the old branch's data, and the task window opens again after a change.
    void TrocaAmbiente();
    TfrmAtualizaDados *AbreTelaPrograma();
    // The mailbox (fixed command 16000): the open one is brought forward, otherwise one is created.
    TfrmCorreio *ExibeCorreio();
    // Starts the mail timer every INTERVALO_MSG minutes of the logged-on user (not at all without a positive
    // interval); each tick, while no mailbox is open, a new message opens the mailbox.
    void IniciaMensagens();
    void tmrMensagemTimer();
    void MonitordeSQLmonitortxt1Click();
    void AtualizaBarraStatus();
    // The builder of the menu bar from GER_MENU (created on first use; nothing in this program starts it).
    TMenuBanco *MenuBanco();
    // Ends the program with an exit status (the task window's "Fechar" and the automatic run's end use it).
    void Encerra(int codigo = 0);

    QMdiArea *AreaMdi() const { return m_mdi; }
    QLabel *Painel(int i) const { return m_paineis[i]; }
    QMenu *popMenu;
    QTimer *tmrMensagem;
    int iPbUltimoTagMenu = 0;
    QString ProcessoLoginAutomatico;

protected:
    void closeEvent(QCloseEvent *evento) override;
    bool eventFilter(QObject *objeto, QEvent *evento) override;

private:
    // Ends a start without a display that could not finish alone (status 13), naming what is missing.
    bool FaltaParaRodarSemTela(bool seEncerra, bool faltaLogin = true);
    // Refuses an unattended start given a company without a branch or the other way round (status 13).
    bool EmpresaSemRevenda(const TLinhaComando &linha);
    void MostraErroConexao(const QString &causa);

    QMdiArea *m_mdi;
    QLabel *m_paineis[4];
    std::unique_ptr<TAplicacao> m_apl;
    std::unique_ptr<ConsultaBancoQt> m_consulta;
    TdmConexao *m_dmConexao = nullptr;
    QObject *m_modulos = nullptr;
    TfrmAtualizaDados *m_frmAtualizaDados = nullptr;
    TfrmCorreio *m_frmCorreio = nullptr;
    TMenuBanco *m_menuBanco = nullptr;
    int m_codigoSaida = 0;
    bool m_encerrando = false;
    // The status bar's last press was the second of a double click.
    bool m_duploClique = false;
};

extern TfrmMenu *frmMenu;

} // namespace ombrexa
