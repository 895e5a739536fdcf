/*
 * Drives the login form TfrmLogin in two ways and checks what each attempt leaves behind.
 * LoginInterativo installs a modal executor that does not run the dialog but fills the user and
 * password fields, presses OK and returns the form's result. LoginAutomatico hands the credentials
 * straight to LogaUsuario. Each outcome is read from the dialogs recorded in dialogos, the lines
 * of the kestor log, the settings on apl and the rows in banco, all from the AmbienteLogin
 * fixture. LoginMotores repeats the session tests on every database engine, and LoginToken serves
 * a loopback HTTP endpoint that answers the token check.
 */
#include "app/execucao_modal.h"
#include "app/telas/frm_login.h"
#include "data/dm_geral.h"
#include "data/verifica_versao.h"
#include "platform/core/exception.h"
#include "tests/support/ambiente_login.h"
#include "tests/ui/teclado.h"

#include <QDateEdit>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QLineEdit>
#include <QSqlQuery>
#include <httplib.h>
#include <thread>

using namespace ombrexa;

namespace {

class Login : public teste::AmbienteLogin {
protected:
    // The engine defaults to the embedded one; LoginMotores passes each engine of its parameter
    // list instead.
    explicit Login(teste::MotorBanco motor = teste::MotorBanco::Embutido) : AmbienteLogin(motor) {}

    void SetUp() override
    {
        AmbienteLogin::SetUp();
        // A fresh form per test, so no state of one test's attempts, such as bPbEncerra, carries
        // into the next.
        form = std::make_unique<TfrmLogin>();
        // An empty argument list, so every input of an attempt comes from the test itself.
        form->SetArgumentos({});
    }
    void TearDown() override
    {
        // The hooks are cleared before the form goes. The installed lambdas capture test locals by
        // reference, and a hook left in place would reach them after they are gone.
        DefineExecutorModal({});
        DefineVerificadorVersao({});
        // The form is released before the base TearDown takes down the environment it worked in.
        form.reset();
        AmbienteLogin::TearDown();
    }

    // An interactive login: the form is "shown" and one attempt is made with what the user typed.
    bool LoginInterativo(const QString &usuario, const QString &senha)
    {
        // With the automatic flag off, LogaUsuario shows the form through the modal executor, so
        // the lambda below acts in place of a person at the screen.
        apl->SetELoginAutomatico(false);
        // usuario and senha are captured by reference. That holds because the lambda only runs
        // inside the LogaUsuario call below, while both are still alive.
        DefineExecutorModal([&](QDialog &d) {
            auto &f = static_cast<TfrmLogin &>(d);
            f.edtUsuario->setText(usuario);
            f.edtSenha->setText(senha);
            // btnOkClick makes the attempt; the form's result is then what the modal call hands
            // back to LogaUsuario.
            f.btnOkClick();
            return f.result();
        });
        // The arguments are empty, so the credentials come only from what the lambda typed.
        return form->LogaUsuario(QString(), QString(), QString(), QString());
    }

    bool LoginAutomatico(const QString &usuario, const QString &senha, const QString &empresa = QString(),
                         const QString &revenda = QString())
    {
        // With the automatic flag on, no form is shown: a refusal is written to the kestor log and
        // sets bPbEncerra, as the refusal tests check.
        apl->SetELoginAutomatico(true);
        return form->LogaUsuario(usuario, senha, empresa, revenda);
    }

    std::unique_ptr<TfrmLogin> form;
};

// The logins that register and check sessions, on each back end.
class LoginMotores : public ::testing::WithParamInterface<teste::MotorBanco>, public Login {
protected:
    // GetParam() is read in the constructor, so the base environment is built on the engine under
    // test from the start.
    LoginMotores() : Login(GetParam()) {}
};

INSTANTIATE_TEST_SUITE_P(Motores, LoginMotores, ::testing::ValuesIn(teste::kMotoresBanco), teste::NomeParametroMotor);

// One refusal: the credentials typed, and the exact message and dialog type expected for them.
struct CasoRecusa {
    const char *usuario;
    const char *senha;
    const char *mensagem;
    TMsgDlgType tipo;
};

// Every case must fail. Only SEMREV is an error, with an [Erro 2009] code. BLOQ's message has a
// second line after \r\n, which the unattended test leaves out of its comparison.
const CasoRecusa kRecusas[] = {
    {"NINGUEM", "SENHA1", "Usuário ou senha inválida.", TMsgDlgType::mtWarning},
    {"INATIVO", "X", "Usuário inativo não permite Login.", TMsgDlgType::mtWarning},
    {"BLOQ", "X", "Usuário bloqueado não permite Login.\r\nFavor entrar em contato com o Administrador do Sistema para "
                  "desbloqueio.",
     TMsgDlgType::mtWarning},
    {"JOAO", "ERRADA", "Usuário ou senha inválida.", TMsgDlgType::mtWarning},
    {"SEMREV", "SENHA3",
     "[Erro 2009] Nenhuma Revenda vinculada a este usuário. Comunique o administrador do sistema.",
     TMsgDlgType::mtError},
};

} // namespace

TEST_F(Login, RefusalsInteractiveShowTheirDialog)
{
    for (const CasoRecusa &c : kRecusas) {
        SCOPED_TRACE(c.usuario);
        // Cleared for each case so the size check sees only this attempt's dialogs.
        dialogos.Limpa();
        EXPECT_FALSE(LoginInterativo(QString::fromUtf8(c.usuario), QString::fromUtf8(c.senha)));
        // Exactly one dialog, the refusal, and nothing else shown.
        ASSERT_EQ(dialogos.Registros().size(), 1u);
        EXPECT_EQ(dialogos.Registros()[0].texto, QString::fromUtf8(c.mensagem));
        EXPECT_EQ(dialogos.Registros()[0].tipo, c.tipo);
        EXPECT_FALSE(apl->JaLogou);
    }
    // Interactive refusals are told on screen only: after all five cases there is no log line and
    // no session row.
    EXPECT_TRUE(LinhasLogKestor().isEmpty());
    EXPECT_EQ(banco.Conta(QStringLiteral("GER_SESSAO_USUARIO")), 0);
}

// After "Usuário ou senha inválida." the form stays open with the refused password selected: what the person types
// next replaces it, so the right password logs on.
TEST_F(Login, AfterARefusedPasswordTheNextOneTypedReplacesIt)
{
    struct Caso {
        const char *usuario;
        const char *senha;
    };
    // Two kinds of refusal: a known user with a wrong password, and a user that does not exist.
    // Both give the same message.
    for (const Caso &c : {Caso{"JOAO", "ERRADA"}, Caso{"NINGUEM", "SENHA1"}}) {
        SCOPED_TRACE(c.usuario);
        dialogos.Limpa();
        apl->SetELoginAutomatico(false);
        QString senhaAposRecusa;
        // Both attempts happen inside a single showing of the form: the first is refused, and the
        // form stays open for the second.
        DefineExecutorModal([&](QDialog &d) {
            auto &f = static_cast<TfrmLogin &>(d);
            f.edtUsuario->setText(QString::fromUtf8(c.usuario));
            f.edtSenha->setText(QString::fromUtf8(c.senha));
            f.btnOkClick();
            // Read right after the refusal. The refused password must still be there, and wholly
            // selected, for the next typing to replace it.
            senhaAposRecusa = f.edtSenha->text();
            EXPECT_EQ(f.edtSenha->selectedText(), f.edtSenha->text());
            f.edtUsuario->setText(QStringLiteral("JOAO"));
            // The later check that the field holds exactly SENHA1 only passes if this typing
            // replaced the selected refused password rather than adding to it.
            teste::Digita(f.edtSenha, QStringLiteral("SENHA1"));
            f.btnOkClick();
            return f.result();
        });
        // True because the second click, with JOAO and SENHA1, logs on.
        EXPECT_TRUE(form->LogaUsuario(QString(), QString(), QString(), QString()));
        EXPECT_EQ(dialogos.Textos().value(0), QStringLiteral("Usuário ou senha inválida."));
        EXPECT_FALSE(senhaAposRecusa.isEmpty());
        EXPECT_EQ(form->edtSenha->text(), QStringLiteral("SENHA1"));
        // A new form for the next case, set up as in SetUp, so that case does not start from the
        // logged-on form of this one.
        form.reset();
        form = std::make_unique<TfrmLogin>();
        form->SetArgumentos({});
    }
}

TEST_F(Login, RefusalsUnattendedGoToTheLogAndEndTheProgram)
{
    QStringList esperadas;
    for (const CasoRecusa &c : kRecusas) {
        SCOPED_TRACE(c.usuario);
        EXPECT_FALSE(LoginAutomatico(QString::fromUtf8(c.usuario), QString::fromUtf8(c.senha)));
        EXPECT_TRUE(form->bPbEncerra);
        // Only the first line of each message is expected at the start of its log line; for BLOQ
        // that drops the part after \r\n.
        esperadas << QString::fromUtf8(c.mensagem).split(QStringLiteral("\r\n")).first();
    }
    // Unattended refusals show nothing on screen.
    EXPECT_TRUE(dialogos.Registros().empty());
    const QStringList linhas = LinhasLogKestor();
    // One log line per refused case, in the order of kRecusas.
    ASSERT_EQ(linhas.size(), esperadas.size());
    for (int i = 0; i < linhas.size(); ++i)
        EXPECT_TRUE(linhas[i].startsWith(esperadas[i])) << linhas[i].toStdString();
    // No typed password appears in the log. The check is case-sensitive, so the lowercase "senha"
    // of "Usuário ou senha inválida." does not trip it, while SENHA1 or SENHA3 would.
    EXPECT_FALSE(linhas.join(QLatin1Char('\n')).contains(QStringLiteral("SENHA")));
    EXPECT_EQ(banco.Conta(QStringLiteral("GER_SESSAO_USUARIO")), 0);
}

TEST_P(LoginMotores, SuccessFillsTheSettingsAndRegistersTheSession)
{
    // JOAO logs on with no company or branch asked for; the values below are what the login sets
    // on apl for that user.
    ASSERT_TRUE(LoginAutomatico(QStringLiteral("JOAO"), QStringLiteral("SENHA1")));
    EXPECT_FALSE(form->bPbEncerra);
    EXPECT_TRUE(apl->JaLogou);
    EXPECT_EQ(apl->Usuario(), 10);
    EXPECT_EQ(apl->LoginUsuario(), QStringLiteral("JOAO"));
    EXPECT_EQ(apl->NomeUsuario(), QStringLiteral("Nome JOAO"));
    EXPECT_EQ(apl->Empresa(), 1);
    EXPECT_EQ(apl->Revenda(), 1);
    EXPECT_EQ(apl->CaixaUsuarioRevenda(), 3);
    EXPECT_EQ(apl->RevendaRodape(), QStringLiteral("Matriz"));
    // The password typed is kept on apl after the login.
    EXPECT_EQ(apl->sPbSenhaUsuario(), QStringLiteral("SENHA1"));
    // Exactly one session row for this user, company and branch.
    EXPECT_EQ(banco.Conta(QStringLiteral("GER_SESSAO_USUARIO"), QStringLiteral("USUARIO = 10 and EMPRESA = 1 and REVENDA = 1")), 1);
    // The login writes the workstation address on the user's row.
    EXPECT_EQ(banco.Valor(QStringLiteral("select IP from GER_USUARIO where USUARIO = 10")).toString(), QStringLiteral("10.0.0.5"));
    // A successful login writes nothing to the kestor log.
    EXPECT_TRUE(LinhasLogKestor().isEmpty());
}

TEST_F(Login, PasswordCaseDependsOnTheCriterion)
{
    struct Caso {
        int criterio;
        const char *usuario;
        const char *senha;
        bool entra;
        const char *guardada;
    } casos[] = {
        {0, "JOAO", "senha1", true, "SENHA1"},   // stored upper case, typed lower case
        {0, "MISTA", "SENHA4", true, "SENHA4"},  // stored mixed case, compared in upper case
        {1, "JOAO", "senha1", false, ""},
        {1, "MISTA", "Senha4", true, "Senha4"},
        {1, "MISTA", "SENHA4", false, ""},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(std::string(c.usuario) + " " + c.senha);
        // The criterion is set on company 1, branch 1, where these logins go. With 0 the password
        // is compared in upper case and kept that way, so senha1 enters and SENHA1 is kept. With 1
        // the case must match exactly, so senha1 is refused and Senha4 enters for MISTA.
        banco.Executa(QStringLiteral("update GER_REVENDA set CRITERIO_SEGURANCA_SENHA = %1 where EMPRESA = 1 and REVENDA = 1")
                          .arg(c.criterio));
        // Cleared for each case so the kept-password check cannot pass on a value left by an
        // earlier case.
        apl->SetsPbSenhaUsuario(QString());
        EXPECT_EQ(LoginAutomatico(QString::fromUtf8(c.usuario), QString::fromUtf8(c.senha)), c.entra);
        if (c.entra) {
            // Only checked when the login enters; guardada is empty for the refused cases.
            EXPECT_EQ(apl->sPbSenhaUsuario(), QString::fromUtf8(c.guardada));
        }
        // The session opened by an entering case is removed, so each case starts without one.
        dm->RemoveSessaoAtiva();
    }
}

TEST_F(Login, ProcessingMonthOutsideTheClosingWindowStopsTheLogin)
{
    // The closing date is bound as the parameter Mes(-2); the warning expected below proposes
    // Mes(-1) in MM/yyyy form instead.
    QSqlQuery q(banco.Conexao());
    q.prepare(QStringLiteral("update PEC_PARAMETRO set DATA_ENCERRAMENTO = ?"));
    q.addBindValue(Mes(-2));
    ASSERT_TRUE(q.exec());
    // Valid credentials are refused here because of the processing month, with one warning dialog.
    EXPECT_FALSE(LoginInterativo(QStringLiteral("JOAO"), QStringLiteral("SENHA1")));
    ASSERT_EQ(dialogos.Registros().size(), 1u);
    EXPECT_TRUE(dialogos.Registros()[0].texto.contains(
        QStringLiteral("Altere o login para Mês/Ano [%1]").arg(Mes(-1).toString(QStringLiteral("MM/yyyy")))));
    EXPECT_EQ(dialogos.Registros()[0].tipo, TMsgDlgType::mtWarning);
}

TEST_P(LoginMotores, SingleSessionRule)
{
    // Replaces all sessions with one for user 15 whose validity ends 30 - minutosAtras minutes
    // from now, as if renewed minutosAtras minutes ago with 30 minutes to run. For example,
    // sessao(5) gives dateadd(minute, 25, ...) and sessao(7) gives 23. The application name bound
    // is this executable's.
    auto sessao = [&](int minutosAtras) {
        banco.Executa(QStringLiteral("delete from GER_SESSAO_USUARIO"));
        QSqlQuery q(banco.Conexao());
        q.prepare(QStringLiteral("insert into GER_SESSAO_USUARIO (ID, USUARIO, DTA_VALIDADE, NOME_APLICATIVO) values "
                                 "(900, 15, dateadd(minute, %1, current_timestamp), ?)")
                      .arg(30 - minutosAtras));
        q.addBindValue(NomeExecutavel());
        ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
    };
    sessao(5);
    // A session renewed 5 minutes ago counts as open and one renewed 7 minutes ago does not, so
    // the cut-off lies between those two.
    EXPECT_TRUE(form->VerificaSessaoUnica(15));
    EXPECT_FALSE(form->VerificaSessaoUnica(10)); // no single-session flag
    sessao(7);
    EXPECT_FALSE(form->VerificaSessaoUnica(15));

    // Refreshed 5 minutes ago: the second login is refused, interactively and unattended.
    sessao(5);
    // The other workstation's address must appear in the refusal text.
    banco.Executa(QStringLiteral("update GER_USUARIO set IP = '10.0.0.9' where USUARIO = 15"));
    EXPECT_FALSE(LoginInterativo(QStringLiteral("UNICO"), QStringLiteral("SENHA5")));
    ASSERT_FALSE(dialogos.Registros().empty());
    EXPECT_EQ(dialogos.Registros().back().texto,
              QStringLiteral("Usuário [UNICO] já está logado no sistema. Estação [10.0.0.9]. Não é permitido abrir nova sessão."));
    // Unattended, the same text goes to the log instead of a dialog.
    EXPECT_FALSE(LoginAutomatico(QStringLiteral("UNICO"), QStringLiteral("SENHA5")));
    EXPECT_EQ(LinhasLogKestor().value(0),
              QStringLiteral("Usuário [UNICO] já está logado no sistema. Estação [10.0.0.9]. Não é permitido abrir nova sessão."));

    // With "/MEN" the rule is not applied; the other workstation is only noted.
    apl->SetMenuLoginAutomatico(QStringLiteral("42900"));
    EXPECT_TRUE(LoginAutomatico(QStringLiteral("UNICO"), QStringLiteral("SENHA5")));
    // value(1): the notice is appended after the earlier refusal line, without its closing clause
    // about not opening a new session.
    EXPECT_EQ(LinhasLogKestor().value(1), QStringLiteral("Usuário [UNICO] já está logado no sistema. Estação [10.0.0.9]."));
}

TEST_F(Login, RequestedCompanyAndBranchMustBeAllowedToTheUser)
{
    // A user of a group may only take a branch of his rights.
    banco.Executa(QStringLiteral("update GER_USUARIO set GRUPO = 2 where USUARIO = 10"));
    // Branch 2 of company 1 is not among this group user's rights. The login is refused and
    // logged, with the pair written as [1.2].
    EXPECT_FALSE(LoginAutomatico(QStringLiteral("JOAO"), QStringLiteral("SENHA1"), QStringLiteral("1"), QStringLiteral("2")));
    EXPECT_EQ(LinhasLogKestor().value(0), QStringLiteral("Usuário não possui permissão para a Empresa/Revenda [1.2]."));
    // A company that is not a number is refused as well.
    EXPECT_FALSE(LoginAutomatico(QStringLiteral("JOAO"), QStringLiteral("SENHA1"), QStringLiteral("x"), QStringLiteral("1")));

    // GRUPO 0 lifts the restriction: the same request now logs on to branch 2, and apl takes that
    // branch's brand and footer name.
    banco.Executa(QStringLiteral("update GER_USUARIO set GRUPO = 0 where USUARIO = 10"));
    ASSERT_TRUE(LoginAutomatico(QStringLiteral("JOAO"), QStringLiteral("SENHA1"), QStringLiteral("1"), QStringLiteral("2")));
    EXPECT_EQ(apl->Revenda(), 2);
    EXPECT_EQ(apl->Marca(), QStringLiteral("TOYO"));
    EXPECT_EQ(apl->RevendaRodape(), QStringLiteral("Filial Ltda"));

    // A branch that does not exist is refused by the branch look-up.
    EXPECT_FALSE(LoginAutomatico(QStringLiteral("JOAO"), QStringLiteral("SENHA1"), QStringLiteral("1"), QStringLiteral("7")));
    // last() is used because the log already holds this test's earlier refusal.
    EXPECT_EQ(LinhasLogKestor().last(), QStringLiteral("[Erro 2008] Revenda não encontrada. Código [7]"));
}

TEST_F(Login, VersionCheckRefusalEndsTheAttempt)
{
    // Throws only when called with this executable's name in upper case and that exact version
    // text, so the refusal proves LogaUsuario passes both. Any other call returns and lets the
    // login go on.
    DefineVerificadorVersao([](const QString &programa, const QString &versao, double) {
        if (programa != NomeExecutavel().toUpper() || versao != QLatin1String("28/03/2026 - 04:16"))
            return;
        throw Exception(QStringLiteral("Versão do programa desatualizada."));
    });
    EXPECT_FALSE(LoginInterativo(QStringLiteral("JOAO"), QStringLiteral("SENHA1")));
    // Interactively the exception's message is shown as it is; unattended, it is the log line.
    EXPECT_EQ(dialogos.Textos().value(0), QStringLiteral("Versão do programa desatualizada."));
    EXPECT_FALSE(LoginAutomatico(QStringLiteral("JOAO"), QStringLiteral("SENHA1")));
    EXPECT_EQ(LinhasLogKestor().value(0), QStringLiteral("Versão do programa desatualizada."));

    // Every call throws this text, which the login turns into a longer message naming the DLLs to
    // register.
    DefineVerificadorVersao([](const QString &, const QString &, double) {
        throw Exception(QStringLiteral("Erro: Classe não registrada"));
    });
    // Cleared so that value(0) is this attempt's message.
    dialogos.Limpa();
    EXPECT_FALSE(LoginInterativo(QStringLiteral("JOAO"), QStringLiteral("SENHA1")));
    EXPECT_EQ(dialogos.Textos().value(0),
              QStringLiteral("Classe não Registrada, favor registrar as seguintes DLL's:\r\nCapicom.dll, Msxml5.dll e Msxml6.dll"));
}

TEST_F(Login, PendingMonthEndConversionEndsTheProgram)
{
    // Marks the database version as not updated, so the login asks for the conversion to be run.
    banco.Executa(QStringLiteral("update GER_DBVERSAO set ATUALIZADO = 'N'"));
    EXPECT_FALSE(LoginInterativo(QStringLiteral("JOAO"), QStringLiteral("SENHA1")));
    // The program is to end, with a single dialog titled Aviso.
    EXPECT_TRUE(form->bPbEncerra);
    ASSERT_EQ(dialogos.Registros().size(), 1u);
    EXPECT_EQ(dialogos.Registros()[0].titulo, QStringLiteral("Aviso"));
    EXPECT_TRUE(dialogos.Registros()[0].texto.startsWith(QStringLiteral("Para continuar, é necessário rodar o conversor")));
}

TEST_F(Login, StockCountInProgress)
{
    // User 20 has an open session for company 1, branch 1 flagged ACERTA_ESTOQUE = 'S'; the
    // message names that user by NOME.
    banco.Executa(QStringLiteral("insert into GER_USUARIO (USUARIO, LOGIN, NOME, STATUS, GRUPO) values (20, 'CONT', 'Contador', 'A', 0);"
                                 "insert into GER_SESSAO_USUARIO (ID, USUARIO, EMPRESA, REVENDA, ACERTA_ESTOQUE) values (950, 20, 1, 1, 'S')"));
    EXPECT_FALSE(LoginInterativo(QStringLiteral("JOAO"), QStringLiteral("SENHA1")));
    // JOAO is refused and the program is to end.
    EXPECT_TRUE(form->bPbEncerra);
    EXPECT_EQ(dialogos.Textos().value(0),
              QStringLiteral("O usuário Contador está executando o processo de Apuração de quantidades e saldos do estoque, "
                             "para todo o estoque. Login cancelado."));

    // User 0 may go on after answering Yes.
    Usuario(0, QStringLiteral("ADMIN"), QStringLiteral("ADM"));
    // ADMIN is linked to company 1, branch 1 with PADRAO 'S' so it has a branch to log on to.
    banco.Executa(QStringLiteral("insert into GER_USUARIO_REVENDA (USUARIO, EMPRESA, REVENDA, PADRAO) values (0, 1, 1, 'S')"));
    dialogos.Limpa();
    // The recorded message dialog answers Yes to the question ending in " Fazer login?", and the
    // login goes on.
    dialogos.RespondeMensagem(mrYes);
    EXPECT_TRUE(LoginInterativo(QStringLiteral("ADMIN"), QStringLiteral("ADM")));
    EXPECT_TRUE(dialogos.Textos().value(0).endsWith(QStringLiteral(" Fazer login?")));
}

// The web token: a fake web API on the loopback that records what it receives.
class LoginToken : public Login {
protected:
    void SetUp() override
    {
        Login::SetUp();
        // The token check goes through the general module's JSON request.
        geral = std::make_unique<TdmGeral>(apl.get());
        // Every POST, whatever its path, is recorded with its body and answered with resposta as
        // plain text. The mutex is needed because the handler runs on the server thread.
        servidor.Post(R"(/.*)", [this](const httplib::Request &req, httplib::Response &res) {
            std::lock_guard<std::mutex> trava(mutex);
            caminhos << QString::fromStdString(req.path);
            corpos << QString::fromStdString(req.body);
            res.set_content(resposta, "text/plain");
        });
        // Binding before listening gives the port at once; a failed bind gives no positive port
        // and stops the test.
        porta = servidor.bind_to_any_port("127.0.0.1");
        ASSERT_GT(porta, 0);
        // listen_after_bind blocks while serving requests until stop(), so it runs on its own
        // thread.
        linha = std::thread([this] { servidor.listen_after_bind(); });
        QSqlQuery q(banco.Conexao());
        // Every branch row points its web address at this server; the path written here is not the
        // one the token check posts to.
        q.prepare(QStringLiteral("update GER_REVENDA set URL_VORN_DMS = ?"));
        q.addBindValue(QStringLiteral("http://127.0.0.1:%1/VornDMSPrincipal").arg(porta));
        ASSERT_TRUE(q.exec());
    }
    void TearDown() override
    {
        // stop() comes first: listen_after_bind only returns after it, and join would otherwise
        // wait forever.
        servidor.stop();
        linha.join();
        // The general module is released before the base TearDown, in reverse order of SetUp.
        geral.reset();
        Login::TearDown();
    }

    std::unique_ptr<TdmGeral> geral;
    httplib::Server servidor;
    std::thread linha;
    int porta = 0;
    std::mutex mutex;
    // The server's answer to every request; tests change it to get a refusal.
    std::string resposta = "true";
    QStringList caminhos;
    QStringList corpos;
};

TEST_F(LoginToken, AcceptedTokenLogsOnWithoutPassword)
{
    // The sixth argument is the token; no password is given.
    ASSERT_TRUE(form->LogaUsuario(QStringLiteral("JOAO"), QString(), QString(), QString(), QString(), QStringLiteral("abc")));
    ASSERT_EQ(caminhos.size(), 1);
    EXPECT_EQ(caminhos[0], QStringLiteral("/VornDMS/Geral/Cadastros/Usuarios/ValidarToken"));
    // The token travels as JSON in the body of a single POST.
    EXPECT_EQ(corpos[0], QStringLiteral("{ \"Token\": \"abc\" }"));
    // Accepted by the server's "true", the login takes JOAO's user number.
    EXPECT_EQ(apl->Usuario(), 10);
}

TEST_F(LoginToken, RefusedTokenAndMissingToken)
{
    // "false" makes the token invalid: a dialog is shown, and there is still exactly one request.
    resposta = "false";
    EXPECT_FALSE(form->LogaUsuario(QStringLiteral("JOAO"), QString(), QString(), QString(), QString(), QStringLiteral("abc")));
    EXPECT_EQ(dialogos.Textos().value(0), QStringLiteral("Token inválido, verifique se login VornDMS(web) está ativo!"));
    EXPECT_EQ(caminhos.size(), 1);

    // Without a token a wrong password never asks the web API, whatever it would answer.
    resposta = "true";
    dialogos.Limpa();
    // A wrong password without a token is refused without asking the server, so the request count
    // stays at 1.
    EXPECT_FALSE(LoginInterativo(QStringLiteral("JOAO"), QStringLiteral("ERRADA")));
    EXPECT_EQ(dialogos.Textos().value(0), QStringLiteral("Usuário ou senha inválida."));
    EXPECT_EQ(caminhos.size(), 1);
}

// A log file that cannot be written (here a folder of that name) never decides an unattended login: the refusal
// still ends it, and a good login still logs on.
TEST_F(Login, AnUnwritableLogDecidesNoUnattendedLogin)
{
    // A folder named logkestor.txt sits where the log file goes, so the log cannot be opened as a
    // file.
    ASSERT_TRUE(QDir().mkpath(pasta.filePath(QStringLiteral("logkestor.txt"))));
    EXPECT_FALSE(LoginAutomatico(QStringLiteral("JOAO"), QStringLiteral("ERRADA")));
    EXPECT_TRUE(form->bPbEncerra);
    // The unwritable log is not taken for a database failure.
    EXPECT_FALSE(form->BancoFalhou());
    // The other workstation's notice goes to the same log.
    banco.Executa(QStringLiteral("update GER_USUARIO set IP = '10.0.0.9' where USUARIO = 10"));
    // A different address on the user's row brings a notice for the log, which cannot be written
    // either; the login still enters and shows nothing.
    EXPECT_TRUE(LoginAutomatico(QStringLiteral("JOAO"), QStringLiteral("SENHA1")));
    EXPECT_TRUE(dialogos.Registros().empty());
}

// A password that must be changed needs the change dialog: nobody answers it in an unattended login, which is
// refused with the reason instead (no question asked); with somebody at the form the dialog opens as before.
TEST_F(Login, APasswordToChangeRefusesAnUnattendedLogin)
{
    // Each case holds the SQL that puts JOAO's password in that state, whether the unattended
    // login enters, and the log line it must write.
    struct Caso {
        const char *nome;
        QString preparo;
        bool entraSozinho;
        QString registro;
    };
    const Caso casos[] = {
        {"expired", QStringLiteral("update GER_USUARIO set DTA_ULT_TROCA_SENHA = dateadd(-60 day to current_timestamp)"),
         false,
         QStringLiteral("A senha do usuário [JOAO] expirou, e sem ninguém na tela não há como trocá-la: login recusado. "
                        "Entre no sistema com tela e troque a senha.")},
        {"about to expire",
         QStringLiteral("update GER_USUARIO set DTA_ULT_TROCA_SENHA = dateadd(-28 day to current_date)"), true,
         QStringLiteral("A senha do usuário [JOAO] expira em [2] dias.")},
        {"first access",
         QStringLiteral("update GER_USUARIO set ALTERA_SENHA_PRIMEIRO_ACESSO = 'S', DTA_ULT_TROCA_SENHA = null"),
         false,
         QStringLiteral("O usuário [JOAO] precisa trocar a senha no primeiro acesso, e sem ninguém na tela não há como "
                        "trocá-la: login recusado. Entre no sistema com tela e troque a senha.")},
    };
    // The branch asks for a change every 30 days, a warning 5 days ahead, and a change for new
    // users. A last change 60 days back is past 30 days, so it has expired. A last change 28 days
    // back leaves 30 - 28 = 2 days, inside the 5-day warning, so the login enters and logs [2]
    // dias.
    banco.Executa(QStringLiteral("update GER_REVENDA set TROCA_SENHA_PERIODICA = 'S', QTDE_DIAS_TROCA_SENHA = 30, "
                                 "QTDE_DIAS_AVISA_TROCA = 5, TROCA_SENHA_USR_NOVO = 'S'"));
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        banco.Executa(c.preparo);
        // The log file is removed so that value(0) is this case's line.
        QFile::remove(pasta.filePath(QStringLiteral("logkestor.txt")));
        dialogos.Limpa();
        EXPECT_EQ(LoginAutomatico(QStringLiteral("JOAO"), QStringLiteral("SENHA1")), c.entraSozinho);
        EXPECT_EQ(form->bPbEncerra, !c.entraSozinho);
        EXPECT_TRUE(dialogos.Registros().empty()) << dialogos.Textos().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(LinhasLogKestor().value(0), c.registro);
        // The session of an entering case is removed before the next attempt.
        dm->RemoveSessaoAtiva();

        // Somebody at the form: the question is asked and answered Yes, or the first access opens the dialog.
        if (c.entraSozinho)
            continue;
        QStringList abertos;
        dialogos.Limpa();
        dialogos.RespondeMensagem(mrYes);
        apl->SetELoginAutomatico(false);
        // Only the login form is driven; any other dialog is recorded by objectName and rejected,
        // as if the person had closed it.
        DefineExecutorModal([&](QDialog &d) {
            if (auto *f = qobject_cast<TfrmLogin *>(&d)) {
                f->edtUsuario->setText(QStringLiteral("JOAO"));
                f->edtSenha->setText(QStringLiteral("SENHA1"));
                f->btnOkClick();
                return f->result();
            }
            abertos << d.objectName();
            return static_cast<int>(QDialog::Rejected);
        });
        // False because the password change dialog was rejected.
        EXPECT_FALSE(form->LogaUsuario(QString(), QString(), QString(), QString()));
        // Exactly one other dialog opened: the password change one.
        EXPECT_EQ(abertos, QStringList{QStringLiteral("frmMntSenha")});
        // Restores the user's password state so the next case starts from a current password.
        banco.Executa(QStringLiteral("update GER_USUARIO set ALTERA_SENHA_PRIMEIRO_ACESSO = 'N', DTA_ULT_TROCA_SENHA = "
                                     "current_timestamp"));
    }
}

// A database error during the attempt is the database's failure, not a refusal: its "[Erro 2004]" text with the
// cause, the form closed, nothing in the log, whoever is at the form.
TEST_F(Login, ADatabaseErrorDuringTheLoginIsNoRefusal)
{
    // Every version check throws a database error, so both modes hit it during the attempt.
    DefineVerificadorVersao([](const QString &, const QString &, double) {
        throw EDatabaseError(QStringLiteral("Error reading data from the connection."));
    });
    const QString texto = QStringLiteral("[Erro 2004] Não consegui conectar com o banco de dados.\n"
                                         "Error reading data from the connection.");
    for (const bool automatico : {true, false}) {
        SCOPED_TRACE(automatico ? "unattended" : "interactive");
        dialogos.Limpa();
        EXPECT_FALSE(automatico ? LoginAutomatico(QStringLiteral("JOAO"), QStringLiteral("SENHA1"))
                                : LoginInterativo(QStringLiteral("JOAO"), QStringLiteral("SENHA1")));
        // In both modes the form flags the failure as the database's and ends the program.
        EXPECT_TRUE(form->BancoFalhou());
        EXPECT_TRUE(form->bPbEncerra);
        // Even unattended, exactly one dialog is shown, of error type, with the cause on its
        // second line.
        ASSERT_EQ(dialogos.Registros().size(), 1u);
        EXPECT_EQ(dialogos.Registros()[0].texto, texto);
        EXPECT_EQ(dialogos.Registros()[0].tipo, TMsgDlgType::mtError);
        dm->RemoveSessaoAtiva();
    }
    // None of the failures reached the kestor log.
    EXPECT_TRUE(LinhasLogKestor().isEmpty());
    // The next login that the database answers is no failure of it.
    DefineVerificadorVersao({});
    // With the checker cleared, the login enters and BancoFalhou reads false again, so the flag
    // describes only the latest attempt.
    EXPECT_TRUE(LoginAutomatico(QStringLiteral("JOAO"), QStringLiteral("SENHA1")));
    EXPECT_FALSE(form->BancoFalhou());
}

// A database error during the attempt that is no lost connection is named for what it is, still the database's
// failure: a column the login reads missing, and the user's own row held by another transaction (someone editing
// the user), which the login waits on a bounded while, not as long as that transaction lasts.
TEST_F(Login, ADatabaseErrorDuringTheLoginSaysWhatItIs)
{
    // A lock wait of 1 for this test; the attempt must then end well under the 60000 ms bound
    // checked below.
    apl->SetTempoLock(1);
    struct Caso {
        const char *nome;
        bool linhaPresa; // else the column is dropped for the attempt
        const char *inicio;
        const char *causa;
    };
    const Caso casos[] = {
        {"a column the login reads is missing", false,
         "Não foi possível concluir o login: o banco de dados recusou um comando.\n", "LIMITE_SENHAS_DIGITADAS"},
        {"the user's row is held", true,
         "Não foi possível concluir o login: o cadastro do usuário está em uso por outra transação no banco de dados. "
         "Tente novamente mais tarde.\n",
         "transaction"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        dialogos.Limpa();
        // The row is held through a transaction on the connection banco hands out, left open until
        // the attempt has failed.
        QSqlDatabase outra = banco.Conexao();
        QSqlQuery trava(outra);
        if (c.linhaPresa) {
            ASSERT_TRUE(outra.transaction());
            // Updating JOAO's row without committing holds it until the rollback below.
            ASSERT_TRUE(trava.exec(QStringLiteral("update GER_USUARIO set NOME = NOME where LOGIN = 'JOAO'")));
        } else {
            // Dropping the column makes a statement the login runs fail; the error then names the
            // column.
            banco.Executa(QStringLiteral("alter table GER_REVENDA drop LIMITE_SENHAS_DIGITADAS"));
        }
        QElapsedTimer relogio;
        relogio.start();
        EXPECT_FALSE(LoginAutomatico(QStringLiteral("JOAO"), QStringLiteral("SENHA1")));
        // The attempt must end within 60 s, and not last as long as the open transaction.
        EXPECT_LT(relogio.elapsed(), 60000);
        if (c.linhaPresa) {
            // The query is finished and the transaction rolled back so the row is free for the
            // next case.
            trava.finish();
            outra.rollback();
        } else {
            // The column is added back, as integer, so later steps find it.
            banco.Executa(QStringLiteral("alter table GER_REVENDA add LIMITE_SENHAS_DIGITADAS integer"));
        }
        EXPECT_TRUE(form->BancoFalhou());
        EXPECT_TRUE(form->bPbEncerra);
        ASSERT_EQ(dialogos.Registros().size(), 1u);
        const QString texto = dialogos.Registros()[0].texto;
        EXPECT_TRUE(texto.startsWith(QString::fromUtf8(c.inicio))) << texto.toStdString();
        // The cause given by the database must be part of the text, compared without regard to
        // case.
        EXPECT_TRUE(texto.contains(QString::fromUtf8(c.causa), Qt::CaseInsensitive)) << texto.toStdString();
        // The text must not use the lost-connection wording of [Erro 2004].
        EXPECT_FALSE(texto.contains(QStringLiteral("Não consegui conectar"))) << texto.toStdString();
        dm->RemoveSessaoAtiva();
    }
}
