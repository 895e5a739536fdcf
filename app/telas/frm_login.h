#pragma once

#include "platform/core/dialogos.h"

#include <QDialog>
#include <QString>
#include <QStringList>

class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;

namespace ombrexa {

class EDatabaseError;

// The system's version and the build stamp the login and the about box show.
inline constexpr const char *kVersaoSistema = "5.19";
inline constexpr const char *kDataCompilacao = "28/03/2026 - 04:16";

// The login form "Identificação ": who works, for which company and branch, on which processing date.
//
// Driven interactively (LogaUsuario with empty user and password shows the form), unattended (user and password,
// or user and web token, from the caller: one attempt, no form), or by a command line of exactly two arguments.
// In an unattended login (TAplicacao::ELoginAutomatico) the refusals and two notices are appended to
// "logkestor.txt" in the current folder instead of being shown (a refusal also on standard error, and a log file
// that cannot be written only adds its own line there), and a failed attempt sets bPbEncerra: the caller then ends
// the program with a non-zero exit status. A login that would need a window nobody can answer (a password to
// change) is refused with its reason. Passwords are never logged nor shown.
//
// Use from the main window (created once, hidden, reused for every login):
//     if (VerificaAtualizacao()) -> end the program (the updater was started; exit status 18);
//     if (!frmLogin->LogaUsuario(user, password, company, branch)) -> end the program
//         (exit status 3 when BancoFalhou(), otherwise 4);
//     status bar: the processing date, "Usuário: " + LoginUsuario, "", TextoPainelEmpresa().
class TfrmLogin : public QDialog {
    Q_OBJECT
public:
    explicit TfrmLogin(QWidget *parent = nullptr);
    ~TfrmLogin() override;

    // Answers true when a user is logged on. DtaRetroativaAutomatica: a processing date "dd/mm/yyyy" (empty: keep
    // TAplicacao's). tokenAutomatico: a web token checked instead of the password.
    bool LogaUsuario(const QString &UsuarioLoginAutomatico, const QString &SenhaLoginAutomatico,
                     const QString &EmpresaLoginAutomatico, const QString &RevendaLoginAutomatico,
                     const QString &DtaRetroativaAutomatica = QString(), const QString &tokenAutomatico = QString());
    // One login attempt with the form's fields; the modal result becomes mrOk on success.
    void btnOkClick();
    // True when the single-session rule forbids logging the user on again.
    bool VerificaSessaoUnica(int usuario);
    // True when the web API accepts sPvToken.
    bool ValidaToken();

    int ModalResult() const { return m_modalResult; }
    // The last login failed because the database did (its "[Erro 2004]" text was shown), not because it was refused.
    bool BancoFalhou() const { return m_falhaBanco; }
    // "logkestor.txt" in the current folder.
    static QString ArquivoLogKestor();
    // The program's arguments after its name (default: this process's), read for "/MARCA" and the two-argument
    // login.
    void SetArgumentos(const QStringList &argumentos)
    {
        m_argumentos = argumentos;
        m_argumentosDefinidos = true;
    }

    int iPvForcaSenha = 0;
    QString sPvUsaControleSenhas = QStringLiteral("N");
    int iPvNroSenhas = 0;
    int iPvLimiteSenhas = 0;
    int Tentativas = 0;
    QString dta_compilacao;
    QString EmpresaAutomatico;
    QString RevendaAutomatico;
    QString sPvSenhaDoBanco;
    QString sPvToken;
    bool bPbEncerra = false;
    bool bPbTokenValido = false;

    QDateEdit *dtpData;
    QLabel *lblVersoes;
    QWidget *pnlDadosUsuario;
    QLineEdit *edtUsuario;
    QLineEdit *edtSenha;
    QPushButton *btnOk;
    QPushButton *btnCancelar;
    QLabel *Image1;
    QLabel *imgVorn;
    QWidget *pnlVW;
    QLabel *imgVW;
    QLabel *imgVOZ;
    QLabel *imgMit;
    QLabel *imgSuz;
    QLabel *imgToyota;
    QLabel *imgGarovint;

protected:
    void showEvent(QShowEvent *evento) override;
    bool eventFilter(QObject *objeto, QEvent *evento) override;

private:
    void FormShow();
    // Signs on through the company's Microsoft identity tenant; the account's e-mail names the system user.
    bool LoginFederado();
    void Tentativa();
    // A refusal: to "logkestor.txt" (ending the unattended login) or a dialog.
    void Recusa(const QString &texto, TMsgDlgType tipo = TMsgDlgType::mtWarning);
    // After a refused user or password: the password field's text is selected for the next try.
    void SelecionaSenha();
    // A notice that does not stop the login: to "logkestor.txt" or a dialog.
    void Informa(const QString &texto, TMsgDlgType tipo);
    // The database stopped answering during the attempt: its error, and the attempt ends with the form closed.
    void FalhaBanco(const EDatabaseError &erro);
    // No one can answer a window: an unattended login, or no display (and no test driving the dialogs).
    bool NinguemNaTela() const;
    // Ends the attempt with the form closed and no user logged on.
    void Cancela();
    bool Automatico() const;
    bool PodeUsarEmpresaRevenda(int usuario, int grupo);
    bool CarregaRevenda();
    QStringList Argumentos() const;
    void AbreTrocaSenha();

    int m_modalResult = mrNone;
    bool m_falhaBanco = false;
    QStringList m_argumentos;
    bool m_argumentosDefinidos = false;
};

} // namespace ombrexa
