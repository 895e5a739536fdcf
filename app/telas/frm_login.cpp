/*
 * Logs a user on: LogaUsuario sets the date, user and password, then runs a single attempt for an
 * automatic login or two command-line arguments, starts the federated sign-in, or shows the form
 * modally. btnOkClick runs Tentativa, which checks the database state, the user row, the password
 * or token, the branch, password changes and sessions in numbered steps, and fills the
 * application's user state on the way. Only reaching its end sets m_modalResult to mrOk. Refusals
 * go to a dialog, or in an automatic login to standard error and the log file with bPbEncerra set.
 * Database errors end the login through FalhaBanco and Cancela.
 */
#include "app/telas/frm_login.h"

#include "app/aplicacao.h"
#include "app/cadeia_copias.h"
#include "app/dm_conexao.h"
#include "app/linha_comando.h"
#include "app/execucao_modal.h"
#include "app/telas/frm_menu.h"
#include "app/telas/frm_mnt_senha.h"
#include "app/telas/skin.h"
#include "data/consulta_conexao.h"
#include "data/consultas_gerais.h"
#include "data/dm_funcoes_gerais.h"
#include "data/dm_geral.h"
#include "data/variaveis_login.h"
#include "data/verifica_versao.h"
#include "integrations/azure_federated_auth.h"
#include "platform/closed/cifra.h"
#include "platform/core/exception.h"
#include "platform/core/programa.h"
#include "platform/db/client_dataset.h"
#include "platform/db/falha_banco.h"
#include "util/datas.h"
#include "util/grava_log_arquivo.h"

#include <QCoreApplication>
#include <QDateEdit>
#include <QDir>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <xcb/xcb.h>

namespace ombrexa {

namespace {

// Texts of refusals and notices; their %1 and %2 are filled with arg where they are used.
const QString kUsuarioOuSenha = QStringLiteral("Usuário ou senha inválida.");
// %1 is the decipher error's message, %2 the key file path.
const QString kSenhaIlegivel = QStringLiteral("A senha gravada do usuário não pôde ser lida: %1 Arquivo de chave de "
                                              "senhas: [%2].");
const QString kUsuarioWeb = QStringLiteral("Usuário inválido, verifique se login VornDMS(web) está ativo!");
const QString kTokenInvalido = QStringLiteral("Token inválido, verifique se login VornDMS(web) está ativo!");
const QString kInativo = QStringLiteral("Usuário inativo não permite Login.");
const QString kBloqueado = QStringLiteral("Usuário bloqueado não permite Login.\r\nFavor entrar em contato com o "
                                          "Administrador do Sistema para desbloqueio.");
const QString kErro2009 = QStringLiteral(
    "[Erro 2009] Nenhuma Revenda vinculada a este usuário. Comunique o administrador do sistema.");
// %1 is the login, %2 the workstation IP stored in the user's row.
const QString kSessaoUnica =
    QStringLiteral("Usuário [%1] já está logado no sistema. Estação [%2]. Não é permitido abrir nova sessão.");
const QString kOutraEstacao = QStringLiteral("Usuário [%1] já está logado no sistema. Estação [%2].");
const QString kDatas = QStringLiteral("Aviso\r\nData de Processamento [%1]\r\nData do Banco de Dados [%2].");
const QString kConversor = QStringLiteral("Para continuar, é necessário rodar o conversor de encerramento mensal.\r\n"
                                          "Execute o programa <Quindalor.exe>, para concluir o processo.");
const QString kClasseNaoRegistrada =
    QStringLiteral("Classe não Registrada, favor registrar as seguintes DLL's:\r\nCapicom.dll, Msxml5.dll e Msxml6.dll");
const QString kBaseTestes = QStringLiteral(
    "Esta base é proveniente de uma restauração de backup, o que caracteriza ser uma base de testes.\r\n"
    "Caso ela seja uma base de testes, não é necessário fazer nada!\r\n"
    "Porém, se você restaurou um backup para o ambiente de produção, é necessário ativar ela como produção em: \r\n"
    " Configuração > Cadastros > Empresas e Revendas \r\n Aba Parâmetros > Troca de Senha / Banco de dados \r\n"
    " Clicar no botão [Ativar base como produção]");
const QString kEmpresaRevendaNaoPermitida =
    QStringLiteral("Usuário não possui permissão para a Empresa/Revenda [%1.%2].");
const QString kEstoqueEmApuracao = QStringLiteral("O usuário %1 está executando o processo de Apuração de quantidades "
                                                  "e saldos do estoque, para todo o estoque.");
const QString kTrocaSenhaPrimeiroAcesso =
    QStringLiteral("O usuário [%1] precisa trocar a senha no primeiro acesso, e sem ninguém na tela não há como "
                   "trocá-la: login recusado. Entre no sistema com tela e troque a senha.");
const QString kSenhaExpiradaSemTela =
    QStringLiteral("A senha do usuário [%1] expirou, e sem ninguém na tela não há como trocá-la: login recusado. Entre "
                   "no sistema com tela e troque a senha.");
const QString kSenhaExpiraEm = QStringLiteral("A senha do usuário [%1] expira em [%2] dias.");

// A column absent from the query gives an empty string, so a comparison against a flag value is
// simply false.
QString Campo(TClientDataSet &cds, const char *nome)
{
    TField *campo = cds.FindField(QLatin1String(nome));
    return campo ? campo->AsString() : QString();
}

// The login's log never decides the login: a file that cannot be written is one more line on standard error.
void GravaLogKestor(const QString &texto)
{
    try {
        GravaLogArquivo(TfrmLogin::ArquivoLogKestor(), texto);
    } catch (const Exception &e) {
        EscreveErro(e.Message());
    }
}

// A missing or null column gives 0 instead of a date.
TDateTime DataDoCampo(TClientDataSet &cds, const char *nome)
{
    TField *campo = cds.FindField(QLatin1String(nome));
    if (!campo || campo->IsNull())
        return 0;
    return ToDateTime(campo->AsDateTime());
}

// A JSON text value: quotation mark, backslash and control characters escaped.
QString TextoJson(const QString &texto)
{
    QString saida;
    for (const QChar c : texto) {
        if (c == QLatin1Char('"') || c == QLatin1Char('\\'))
            saida += QLatin1Char('\\') + c;
        else if (c.unicode() < 0x20)
            saida += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
        else
            saida += c;
    }
    return QLatin1Char('"') + saida + QLatin1Char('"');
}

// On X11, asks the window manager for a frame of a border alone, which the user can move and nothing else: the
// form logs on or is cancelled through its own buttons. Qt's hints for a title without buttons only withhold the
// functions, and openbox keeps its minimize and close buttons on every title bar whatever functions a window allows
// (it reads only whether the decorations include a title or a handle): the title bar has to go for the buttons to go.
// Written before each mapping, after Qt wrote its own for the flags (a change of flags writes them again), since
// the manager reads them when it maps the window. Other platforms take the window flags alone.
void PedeMolduraSemBotoes(QWidget &janela)
{
    // With no X11 application interface (another platform, or no GUI application) nothing is
    // written.
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t *conexao = x11 ? x11->connection() : nullptr;
    if (!conexao)
        return;
    static const char kNome[] = "_MOTIF_WM_HINTS";
    // The atom is created when absent (only_if_exists 0); sizeof minus one leaves out the
    // terminating null, and the reply is released with std::free as xcb replies are.
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> atomo(
        xcb_intern_atom_reply(conexao, xcb_intern_atom(conexao, 0, sizeof kNome - 1, kNome), nullptr), &std::free);
    if (!atomo)
        return;
    // The five hint words are flags, functions, decorations, input mode and status; flag bits 0
    // and 1 mark the functions and decorations words as set.
    constexpr uint32_t kFuncoesEDecoracoes = (1u << 0) | (1u << 1);
    // The functions word allows moving alone, and the decorations word asks for a border alone.
    constexpr uint32_t kSoMover = 1u << 2;
    constexpr uint32_t kSoBorda = 1u << 1;
    const uint32_t dicas[5] = {kFuncoesEDecoracoes, kSoMover, kSoBorda, 0, 0};
    // winId creates the native window if it has none yet; the hints are replaced as five 32-bit
    // words.
    xcb_change_property(conexao, XCB_PROP_MODE_REPLACE, static_cast<xcb_window_t>(janela.winId()), atomo->atom,
                        atomo->atom, 32, 5, dicas);
}

} // namespace

TfrmLogin::TfrmLogin(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmLogin"));
    setWindowTitle(QStringLiteral("Identificação "));
    // A title without minimize or close buttons: cancelling goes through btnCancelar.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);

    auto criaRotulo = [this](const char *nome, const QString &texto, QWidget *pai) {
        auto *r = new QLabel(texto, pai);
        r->setObjectName(QLatin1String(nome));
        return r;
    };
    auto *layout = new QVBoxLayout(this);
    auto *logos = new QHBoxLayout();
    Image1 = criaRotulo("Image1", QStringLiteral("Vorn DMS"), this);
    imgVorn = criaRotulo("imgVorn", QStringLiteral("Vorn"), this);
    logos->addWidget(Image1);
    logos->addWidget(imgVorn);
    layout->addLayout(logos);

    pnlVW = new QWidget(this);
    pnlVW->setObjectName(QStringLiteral("pnlVW"));
    auto *marcas = new QHBoxLayout(pnlVW);
    imgVW = criaRotulo("imgVW", QStringLiteral("VW"), pnlVW);
    imgVOZ = criaRotulo("imgVOZ", QStringLiteral("VOZ"), pnlVW);
    imgMit = criaRotulo("imgMit", QStringLiteral("Mitsubishi"), pnlVW);
    imgSuz = criaRotulo("imgSuz", QStringLiteral("Suzuki"), pnlVW);
    imgToyota = criaRotulo("imgToyota", QStringLiteral("Toyota"), pnlVW);
    imgGarovint = criaRotulo("imgGarovint", QStringLiteral("Garovint"), pnlVW);
    // Every brand logo starts hidden; FormShow shows at most one.
    for (QLabel *l : {imgVW, imgVOZ, imgMit, imgSuz, imgToyota, imgGarovint}) {
        marcas->addWidget(l);
        l->hide();
    }
    pnlVW->hide();
    layout->addWidget(pnlVW);

    lblVersoes = criaRotulo("lblVersoes", QString(), this);
    layout->addWidget(lblVersoes);
    layout->addWidget(criaRotulo("lblData", QStringLiteral("Data (247)"), this));
    dtpData = new QDateEdit(this);
    dtpData->setObjectName(QStringLiteral("dtpData"));
    dtpData->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    dtpData->setCalendarPopup(true);
    layout->addWidget(dtpData);

    pnlDadosUsuario = new QWidget(this);
    pnlDadosUsuario->setObjectName(QStringLiteral("pnlDadosUsuario"));
    auto *dados = new QVBoxLayout(pnlDadosUsuario);
    dados->addWidget(criaRotulo("lblUsuario", QStringLiteral("Usuário"), pnlDadosUsuario));
    edtUsuario = new QLineEdit(pnlDadosUsuario);
    edtUsuario->setObjectName(QStringLiteral("edtUsuario"));
    // Logins longer than 15 characters cannot be typed.
    edtUsuario->setMaxLength(15);
    dados->addWidget(edtUsuario);
    dados->addWidget(criaRotulo("lblSenha", QStringLiteral("Senha"), pnlDadosUsuario));
    edtSenha = new QLineEdit(pnlDadosUsuario);
    edtSenha->setObjectName(QStringLiteral("edtSenha"));
    edtSenha->setEchoMode(QLineEdit::Password);
    dados->addWidget(edtSenha);
    layout->addWidget(pnlDadosUsuario);

    auto *botoes = new QHBoxLayout();
    btnOk = new QPushButton(QStringLiteral("OK"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnCancelar = new QPushButton(QStringLiteral("Cancelar"), this);
    btnCancelar->setObjectName(QStringLiteral("btnCancelar"));
    // No button becomes the default, so Enter in a field is handled only by eventFilter, which
    // runs btnOkClick.
    btnOk->setAutoDefault(false);
    btnCancelar->setAutoDefault(false);
    botoes->addWidget(btnOk);
    botoes->addWidget(btnCancelar);
    layout->addLayout(botoes);

    // The user field holds upper case only.
    connect(edtUsuario, &QLineEdit::textEdited, this, [this](const QString &texto) {
        // setText puts the cursor at the end; restoring it keeps the typing position in the middle
        // of the text.
        const int cursor = edtUsuario->cursorPosition();
        edtUsuario->setText(texto.toUpper());
        edtUsuario->setCursorPosition(cursor);
    });
    connect(btnOk, &QPushButton::clicked, this, &TfrmLogin::btnOkClick);
    connect(btnCancelar, &QPushButton::clicked, this, [this] {
        // mrCancel, unlike Cancela, leaves bPbEncerra as it was.
        m_modalResult = mrCancel;
        reject();
    });
    // Enter in the date, user or password field logs on without a click.
    for (QWidget *w : {static_cast<QWidget *>(dtpData), static_cast<QWidget *>(edtUsuario),
                       static_cast<QWidget *>(edtSenha)})
        w->installEventFilter(this);
}

TfrmLogin::~TfrmLogin() = default;

QString TfrmLogin::ArquivoLogKestor()
{
    // Relative to the working directory at the time of the call, not the program folder.
    return QDir::current().filePath(QStringLiteral("logkestor.txt"));
}

QStringList TfrmLogin::Argumentos() const
{
    // An argument list given to the form replaces the process's; mid(1) drops the program name.
    return m_argumentosDefinidos ? m_argumentos : QCoreApplication::arguments().mid(1);
}

bool TfrmLogin::Automatico() const
{
    return Aplicacao() && Aplicacao()->ELoginAutomatico();
}

bool TfrmLogin::NinguemNaTela() const
{
    // True for an automatic login, or when running without a screen and with no modal executor
    // set.
    return Automatico() || (SemTela() && !ExecutorModalDefinido());
}

void TfrmLogin::Recusa(const QString &texto, TMsgDlgType tipo)
{
    // Interactively the refusal is only a message and the form stays open for another try.
    if (!Automatico()) {
        Dialogos().Mensagem(QString(), texto, tipo, mbOK, mbOK);
        return;
    }
    // Whoever started the run reads standard error, whatever becomes of the log file.
    EscreveErro(texto);
    // Makes the caller end the program after an automatic refusal.
    bPbEncerra = true;
    GravaLogKestor(texto);
}

void TfrmLogin::SelecionaSenha()
{
    // The form stays open for another try: what is typed next replaces the password that was refused.
    edtSenha->selectAll();
    if (edtSenha->isVisible())
        edtSenha->setFocus();
}

void TfrmLogin::Informa(const QString &texto, TMsgDlgType tipo)
{
    // A notice does not refuse: the login goes on after it, and bPbEncerra is untouched.
    if (Automatico())
        GravaLogKestor(texto);
    else
        Dialogos().Mensagem(QString(), texto, tipo, mbOK, mbOK);
}

void TfrmLogin::FalhaBanco(const EDatabaseError &erro)
{
    m_falhaBanco = true;
    // Only a connection lost or refused (or an error the database said nothing of) is a failure to connect; any
    // other is named for what it is.
    const QString causa = erro.Message().trimmed();
    switch (ClassificaErroBanco(DetalheBanco(erro))) {
    case TFalhaBanco::NotaEmUso:
    case TFalhaBanco::Conflito:
        MostraErroFinal(QStringLiteral("Não foi possível concluir o login: o cadastro do usuário está em uso por outra "
                                       "transação no banco de dados. Tente novamente mais tarde.\n") +
                        causa);
        break;
    case TFalhaBanco::ConexaoPerdida:
    case TFalhaBanco::Desconhecida:
        MostraErroFinal(TdmGeral::TextoErroConexao(causa));
        break;
    default:
        MostraErroFinal(QStringLiteral("Não foi possível concluir o login: o banco de dados recusou um comando.\n") +
                        causa);
        break;
    }
    // Every database failure ends the login, interactive or not.
    Cancela();
}

void TfrmLogin::Cancela()
{
    // Closes the modal run with mrNone, which LogaUsuario reads as a failed login.
    bPbEncerra = true;
    m_modalResult = mrNone;
    done(QDialog::Rejected);
}

bool TfrmLogin::eventFilter(QObject *objeto, QEvent *evento)
{
    if (evento->type() == QEvent::KeyPress) {
        auto *tecla = static_cast<QKeyEvent *>(evento);
        const bool enter = tecla->key() == Qt::Key_Return || tecla->key() == Qt::Key_Enter;
        const Qt::KeyboardModifiers outras = Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier;
        // Return or keypad Enter with no Shift, Ctrl or Alt; consuming it keeps the key from
        // reaching the field. Other keys go on to the base filter.
        if (enter && !(tecla->modifiers() & outras)) {
            btnOkClick();
            return true;
        }
    }
    return QDialog::eventFilter(objeto, evento);
}

void TfrmLogin::showEvent(QShowEvent *evento)
{
    // The base event runs first; the hints are then written while the window is created and not
    // yet mapped.
    QDialog::showEvent(evento);
    // The window is created and not yet mapped.
    PedeMolduraSemBotoes(*this);
    FormShow();
}

void TfrmLogin::FormShow()
{
    TAplicacao *apl = Aplicacao();
    if (!apl)
        return;
    const QString marca = LeLinhaComando(Argumentos()).Marca;
    if (apl->MostrarParametrosToyota() || apl->MostrarParametrosVW() || apl->MostrarParametrosVOZ() ||
        apl->MostrarParametrosGarovint()) {
        Image1->hide();
        imgVorn->hide();
        lblVersoes->move(155, 150);
        pnlVW->show();
        // The first flag that holds picks its logo; the command-line brand chooses only between
        // two more, and imgVOZ stays when nothing else matches.
        QLabel *logo = imgVOZ;
        if (apl->MostrarParametrosToyota())
            logo = imgToyota;
        else if (apl->MostrarParametrosVW())
            logo = imgVW;
        else if (apl->MostrarParametrosGarovint())
            logo = imgGarovint;
        else if (marca == QLatin1String("MITSUBISHI"))
            logo = imgMit;
        else if (marca == QLatin1String("SUZUKI"))
            logo = imgSuz;
        logo->show();
    }
    // With federated sign-in the credentials come from the account, so the user and password
    // fields are hidden.
    if (apl->UtilizaAutenticacaoFederada()) {
        pnlDadosUsuario->hide();
    } else {
        pnlDadosUsuario->show();
        edtUsuario->setFocus();
    }
}

bool TfrmLogin::LogaUsuario(const QString &UsuarioLoginAutomatico, const QString &SenhaLoginAutomatico,
                            const QString &EmpresaLoginAutomatico, const QString &RevendaLoginAutomatico,
                            const QString &DtaRetroativaAutomatica, const QString &tokenAutomatico)
{
    TAplicacao *apl = Aplicacao();
    dta_compilacao = QString::fromLatin1(kDataCompilacao);
    lblVersoes->setText(QStringLiteral("V ") + QLatin1String(kVersaoSistema));
    // The date must be dd/MM/yyyy; any other text throws EConvertError out of LogaUsuario, as
    // nothing here catches it.
    if (!DtaRetroativaAutomatica.isEmpty()) {
        const QDate dataInformada = QDate::fromString(DtaRetroativaAutomatica.trimmed(), QStringLiteral("dd/MM/yyyy"));
        if (!dataInformada.isValid())
            throw EConvertError(QStringLiteral("'%1' não é uma data válida.").arg(DtaRetroativaAutomatica));
        apl->SetDataProcessamento(ToDateTime(dataInformada));
    }
    // Nobody types the date of a login given on the command line: the server's, or the date of the job's copy before.
    apl->SetDataProcessamentoDoServidor(
        !UsuarioLoginAutomatico.isEmpty() && DtaRetroativaAutomatica.isEmpty(),
        QDate::fromString(ValorDaCadeia(kVariavelDataProcessamento), Qt::ISODate));
    dtpData->setDate(FromDateTime(apl->DataProcessamento()).date());
    // Empty parameters fall back to the application's default login and password.
    edtUsuario->setText((UsuarioLoginAutomatico.isEmpty() ? apl->LoginPadrao() : UsuarioLoginAutomatico).toUpper());
    edtSenha->setText(SenhaLoginAutomatico.isEmpty() ? apl->SenhaPadrao() : SenhaLoginAutomatico);
    EmpresaAutomatico = EmpresaLoginAutomatico;
    RevendaAutomatico = RevendaLoginAutomatico;
    sPvToken.clear();
    if (!tokenAutomatico.isEmpty()) {
        sPvToken = tokenAutomatico;
        edtSenha->clear();
    }
    // Per-login state, reset so a second call starts clean.
    Tentativas = 0;
    bPbEncerra = false;
    m_falhaBanco = false;
    bPbTokenValido = false;
    m_modalResult = mrNone;

    // An automatic login needs a user and a password or a token; the form is never shown for it.
    if (!UsuarioLoginAutomatico.isEmpty() && (!SenhaLoginAutomatico.isEmpty() || !tokenAutomatico.isEmpty())) {
        // One attempt. Only a completed login counts: any other end makes the caller end the program.
        btnOkClick();
        if (m_modalResult != mrOk)
            bPbEncerra = true;
        return m_modalResult == mrOk;
    }
    const TLinhaComando linha = LeLinhaComando(Argumentos());
    // Two command-line arguments are used only before any user has logged on in this run: first
    // the user, then the password. A failed attempt returns false without opening the form.
    if (linha.DoisArgumentos && apl->LoginUsuario().isEmpty()) {
        edtSenha->setText(linha.SegundoArgumento);
        edtUsuario->setText(linha.PrimeiroArgumento.toUpper());
        btnOkClick();
        return m_modalResult == mrOk;
    }
    if (apl->UtilizaAutenticacaoFederada())
        return LoginFederado();
    // Runs until btnOkClick closes with Accepted, or Cancelar or Cancela closes it.
    ExecutaModal(*this);
    return m_modalResult == mrOk;
}

bool TfrmLogin::LoginFederado()
{
    TAplicacao *apl = Aplicacao();
    std::unique_ptr<TAzureFederatedAuth> autenticacao;
    try {
        // A failing construction (missing settings, for one) is a refusal with its message.
        autenticacao = std::make_unique<TAzureFederatedAuth>(apl->Application_id(), apl->Url_Callback_Desktop(),
                                                             apl->scopo(), apl->Tenand_id());
    } catch (const Exception &e) {
        Recusa(e.Message());
        return false;
    }
    autenticacao->RequestUserLogin();
    // While the browser is out, the form stays painted (user fields hidden) and its "Cancelar" ends the wait.
    show();
    // The connection lives only for the wait, so later clicks only reject the form; the lambda
    // holds autenticacao by reference, which stays alive for the whole function.
    const QMetaObject::Connection cancelar =
        connect(btnCancelar, &QPushButton::clicked, this, [&autenticacao] { autenticacao->Cancela(); });
    const QString codigo = autenticacao->WaitForAuthorizationCode();
    disconnect(cancelar);
    // Shown once with stay-on-top set and once with it cleared, which brings the form above the
    // other windows, then hidden before the modal run shows it again.
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    show();
    setWindowFlag(Qt::WindowStaysOnTopHint, false);
    hide();
    // An empty code (cancelled, timed out or refused) is refused with the reason the
    // authentication object gives.
    if (codigo.isEmpty()) {
        Recusa(autenticacao->MotivoSemCodigo());
        return false;
    }
    try {
        // The code is exchanged for the access token, whose claims fill autenticacao->Usuario();
        // any exception there is a refusal.
        autenticacao->decodeJWTpart(autenticacao->GetAccessToken(codigo));
    } catch (const Exception &e) {
        Recusa(e.Message());
        return false;
    }
    const QString email = autenticacao->Usuario().Login;
    // A token without an account login never matches a system user.
    if (email.isEmpty()) {
        Recusa(QStringLiteral("O token da autenticação federada não identifica a conta do usuário."));
        return false;
    }
    if (!apl->BuscaUsuarioAutenticacaoFederada(email)) {
        Recusa(QStringLiteral("Nenhum usuário do sistema tem o e-mail [%1] da conta autenticada.").arg(email));
        return false;
    }
    // The matching system user's login and stored password fill the hidden fields; the modal run
    // then waits for OK, and Tentativa checks them as typed ones.
    edtUsuario->setText(apl->UsuarioAutenticacaoFederada().Login.toUpper());
    edtSenha->setText(apl->UsuarioAutenticacaoFederada().Passwd);
    ExecutaModal(*this);
    return m_modalResult == mrOk;
}

void TfrmLogin::btnOkClick()
{
    // Only Tentativa reaching its end sets mrOk; every early return leaves mrNone.
    m_modalResult = mrNone;
    try {
        Tentativa();
    } catch (const EDatabaseError &e) {
        // The database, not the user, failed: no attempt can succeed without it.
        m_modalResult = mrNone;
        FalhaBanco(e);
    } catch (const Exception &e) {
        m_modalResult = mrNone;
        Recusa(e.Message(), TMsgDlgType::mtError);
    }
    if (m_modalResult == mrOk)
        done(QDialog::Accepted);
}

bool TfrmLogin::PodeUsarEmpresaRevenda(int usuario, int grupo)
{
    // Without both a requested company and branch, the default branch is used later and nothing is
    // checked here.
    if (EmpresaAutomatico.isEmpty() || RevendaAutomatico.isEmpty())
        return true;
    bool okEmpresa = false;
    bool okRevenda = false;
    const int empresa = EmpresaAutomatico.trimmed().toInt(&okEmpresa);
    const int revenda = RevendaAutomatico.trimmed().toInt(&okRevenda);
    // A non-numeric company or branch is refused, for every user.
    if (!okEmpresa || !okRevenda)
        return false;
    // As the change of environment offers them: a user of a group only the branches of his rights.
    if (grupo == 0)
        return true;
    // For a user in a group the pair needs its own row: company 2, branch 5 asks for a
    // GER_USUARIO_REVENDA row with USUARIO, 2 and 5.
    return !AbreConsultaConexao(QStringLiteral("select USUARIO from GER_USUARIO_REVENDA where USUARIO = ? and EMPRESA = ? "
                                               "and REVENDA = ?"),
                                {usuario, empresa, revenda})
                ->IsEmpty();
}

bool TfrmLogin::CarregaRevenda()
{
    TAplicacao *apl = Aplicacao();
    // Interactive look-ups; the automatic ones report through mensagem instead.
    if (!Automatico())
        return apl->BuscaRevendaPadraoUsuario(EmpresaAutomatico, RevendaAutomatico, true) && apl->BuscaDadosRevenda(true);
    QString mensagem;
    bool ok = apl->BuscaRevendaPadraoUsuarioWeb(EmpresaAutomatico, RevendaAutomatico, true, true, mensagem);
    if (ok)
        ok = apl->BuscaDadosRevendaWeb(true, true, mensagem);
    if (!ok)
        Recusa(mensagem.isEmpty() ? apl->sPbMsgKestorWeb() : mensagem);
    return ok;
}

void TfrmLogin::AbreTrocaSenha()
{
    // The dialog runs modally; the caller returns without mrOk, so the user presses OK again with
    // the new password.
    TfrmMntSenha senha(this);
    ExecutaModal(senha);
}

void TfrmLogin::Tentativa()
{
    TAplicacao *apl = Aplicacao();
    // 1. A pending month-end conversion stops every login.
    if (dmConexao->ExecutaSQLString(QStringLiteral("select ATUALIZADO from GER_DBVERSAO")) == QLatin1String("N")) {
        if (Automatico())
            Recusa(kConversor);
        else
            Dialogos().Mensagem(QStringLiteral("Aviso"), kConversor, TMsgDlgType::mtWarning, mbOK, mbOK);
        Cancela();
        return;
    }
    // 2. Password criteria of the system.
    auto criterios = AbreConsultaConexao(QStringLiteral(
        "Select CRITERIO_SEGURANCA_SENHA,        USA_CONTROLE_SENHAS,        NRO_SENHAS_UTILIZADAS,        "
        "LIMITE_SENHAS_DIGITADAS   from GER_REVENDA where EMPRESA = 1   and REVENDA = 1"));
    // Fields are read by position in the select's order; with no row for company 1, branch 1 the
    // criteria are 0 and N.
    iPvForcaSenha = criterios->IsEmpty() ? 0 : criterios->Fields(0)->AsInteger();
    sPvUsaControleSenhas = criterios->IsEmpty() || criterios->Fields(1)->IsNull() ? QStringLiteral("N")
                                                                                 : criterios->Fields(1)->AsString();
    iPvNroSenhas = criterios->IsEmpty() ? 0 : criterios->Fields(2)->AsInteger();
    iPvLimiteSenhas = criterios->IsEmpty() ? 0 : criterios->Fields(3)->AsInteger();

    // 3. The user row.
    const QString login = edtUsuario->text();
    // LOGIN must match the upper-case text of the field exactly.
    auto usuario = AbreConsultaConexao(QStringLiteral("select * from GER_USUARIO where LOGIN = ?"), {login});
    if (usuario->IsEmpty()) {
        // With a token not yet validated the text points at the web login; otherwise the generic
        // message hides whether the user exists.
        Recusa(sPvToken.isEmpty() || bPbTokenValido ? kUsuarioOuSenha : kUsuarioWeb);
        SelecionaSenha();
        return;
    }
    const int codigo = usuario->FieldByName(QStringLiteral("USUARIO"))->AsInteger();

    // 4-5. A stock count in progress in the user's default branch.
    int empresaPadrao = 1;
    int revendaPadrao = 1;
    auto padrao = AbreConsultaConexao(QStringLiteral("select EMPRESA, REVENDA from GER_USUARIO_REVENDA where USUARIO = ? "
                                                     "  and PADRAO  =  'S'"),
                                      {codigo});
    if (!padrao->IsEmpty()) {
        empresaPadrao = padrao->Fields(0)->AsInteger();
        revendaPadrao = padrao->Fields(1)->AsInteger();
    }
    auto apuracao = AbreConsultaConexao(
        QStringLiteral("select GSU.USUARIO,                                 (select NOME from GER_USUARIO                  "
                       "where USUARIO = GSU.USUARIO) NOME     from GER_SESSAO_USUARIO GSU                  where EMPRESA  "
                       "= ?    and REVENDA  = ?    and GSU.ACERTA_ESTOQUE = 'S' order by GSU.USUARIO"),
        {empresaPadrao, revendaPadrao});
    // Only user 0 may log on while a stock count runs; every other user is refused and the login
    // ends.
    if (!apuracao->IsEmpty()) {
        const QString texto = kEstoqueEmApuracao.arg(Campo(*apuracao, "NOME"));
        if (codigo != 0) {
            Recusa(texto + QStringLiteral(" Login cancelado."), TMsgDlgType::mtInformation);
            Cancela();
            return;
        }
        // Unattended, the question's own answer (Yes) is taken without asking.
        if (NinguemNaTela())
            Informa(texto, TMsgDlgType::mtWarning);
        else if (Dialogos().Mensagem(QString(), texto + QStringLiteral(" Fazer login?"), TMsgDlgType::mtWarning,
                                     mbYesNo, mbYes) == mrNo) {
            Cancela();
            return;
        }
    }

    // 6. The workstation of a user logged on before leaves his row.
    if (!apl->LoginUsuario().isEmpty())
        dmConexao->ExecutaDML(QStringLiteral(" update ger_usuario  set IP = null  where usuario = ? and   IP = ?"),
                              QVariantList{apl->Usuario(), apl->IP()});

    // 7. Inactive or blocked.
    if (Campo(*usuario, "ATIVO") == QLatin1String("N") || Campo(*usuario, "BLOQUEADO") == QLatin1String("S")) {
        Recusa(Campo(*usuario, "ATIVO") == QLatin1String("N") ? kInativo : kBloqueado);
        Cancela();
        return;
    }

    // 8-9. The password. Its stored form is enciphered with a fresh nonce every time, so the texts are compared.
    const QString guardada = Campo(*usuario, "SENHA");
    QString senhaBanco;
    bool legivel = true;
    // A key file that is missing, unreadable or not the one that enciphered the passwords is a fault of the
    // installation, not a wrong password: the user is told what to fix.
    QString problemaChave;
    // An EInOutError's message already names the fault; any other error is wrapped with the key
    // file path.
    try {
        senhaBanco = DeCript(guardada);
    } catch (const EInOutError &e) {
        legivel = false;
        problemaChave = e.Message();
    } catch (const Exception &e) {
        legivel = false;
        problemaChave = kSenhaIlegivel.arg(e.Message(), ArquivoChave());
    }
    // Strict criterion: the stored text is kept and the comparison is case-sensitive. Otherwise
    // both sides go to upper case, so a typed abc matches a stored ABC, and the password is
    // enciphered again from its upper-case form.
    if (iPvForcaSenha != 0) {
        sPvSenhaDoBanco = guardada;
    } else {
        senhaBanco = senhaBanco.toUpper();
        sPvSenhaDoBanco = legivel ? Cript(senhaBanco) : guardada;
        edtSenha->setText(edtSenha->text().toUpper());
    }
    // An empty typed password never matches, even when the stored one deciphers to empty.
    const bool senhaConfere = legivel && !edtSenha->text().isEmpty() && senhaBanco == edtSenha->text();
    // The web token is asked only when one was given: an empty one must never log anybody on.
    if (!senhaConfere && !(!sPvToken.isEmpty() && ValidaToken())) {
        // The key file fault is shown only on the password path; with a token the token message
        // wins.
        if (sPvToken.isEmpty() && !problemaChave.isEmpty())
            Recusa(problemaChave, TMsgDlgType::mtError);
        else
            Recusa(sPvToken.isEmpty() || bPbTokenValido ? kUsuarioOuSenha : kTokenInvalido);
        SelecionaSenha();
        return;
    }

    // 10. The user's data.
    apl->SetLoginUsuario(login);
    apl->SetUsuario(codigo);
    apl->SetNomeUsuario(Campo(*usuario, "NOME"));
    apl->SetGerente(usuario->FieldByName(QStringLiteral("GERENTE"))->AsInteger());
    apl->SetStatusUsuario(Campo(*usuario, "STATUS"));
    apl->SetGrupoUsu(usuario->FieldByName(QStringLiteral("GRUPO"))->AsInteger());
    apl->SetPct_Usuario(usuario->FieldByName(QStringLiteral("PCTDESC_PERMITIDO"))->AsFloat());
    apl->SetPct_Usuario_MO(usuario->FieldByName(QStringLiteral("PCTDESC_PERMITIDO_MO"))->AsFloat());
    apl->SetLimite_Credito_Usu(usuario->FieldByName(QStringLiteral("LIMITE_CREDITO"))->AsFloat());
    // The processing date is the one in the date field, typed or set by LogaUsuario.
    apl->SetDataProcessamento(ToDateTime(dtpData->date()));
    apl->SetDtaUltTrocaSenha(DataDoCampo(*usuario, "DTA_ULT_TROCA_SENHA"));
    // Strict criterion: the password as stored; otherwise its upper-case form.
    apl->SetsPbSenhaUsuario(legivel ? senhaBanco : edtSenha->text());
    TField *tempo = usuario->FindField(QStringLiteral("TEMPO_MAXIMO"));
    // A database without TEMPO_MAXIMO gives 0.
    apl->SetTempoMaximo(tempo ? tempo->AsInteger() : 0);
    apl->SetVendedorUsuario(0);
    apl->SetMecanicoUsuario(0);
    apl->SetRamalUsuario(QString());

    // 11. A default branch is required.
    if (dmConexao
            ->ExecutaSQLString(QStringLiteral("Select USUARIO from  GER_USUARIO_REVENDA where USUARIO = ? and padrao = 'S'"),
                               {codigo})
            .isEmpty()) {
        Recusa(kErro2009, TMsgDlgType::mtError);
        Cancela();
        return;
    }

    // 12. Company and branch: the requested ones only when the user may use them.
    if (!PodeUsarEmpresaRevenda(codigo, apl->GrupoUsu())) {
        Recusa(kEmpresaRevendaNaoPermitida.arg(EmpresaAutomatico.trimmed(), RevendaAutomatico.trimmed()),
               TMsgDlgType::mtError);
        Cancela();
        return;
    }
    // A failure ends the login; in an automatic one the refusal is given inside CarregaRevenda.
    if (!CarregaRevenda()) {
        Cancela();
        return;
    }

    // 13-14. Password change due, or asked for at the first access. Nobody at a screen can answer the question nor
    // type a new password: an expired one refuses the login with its reason, one about to expire is only noted.
    if (apl->ProcessoLoginAutomatico().isEmpty()) {
        if (NinguemNaTela()) {
            if (apl->VerificaTrocaSenha(false)) {
                if (apl->UsuarioSenhaExpirada()) {
                    Recusa(kSenhaExpiradaSemTela.arg(login));
                    // Refused without Cancela: an interactive form would stay open, and an
                    // automatic one is ended through Recusa.
                    return;
                }
                // A password about to expire only gets a note, with its number of days, and the
                // login goes on.
                Informa(kSenhaExpiraEm.arg(login).arg(apl->DiasTrocaSenha()), TMsgDlgType::mtConfirmation);
            }
        } else if (apl->VerificaTrocaSenha()) {
            if (apl->UsuarioTrocaSenha()) {
                AbreTrocaSenha();
                return;
            }
            // An expired password the user did not change leaves the login without mrOk.
            if (apl->UsuarioSenhaExpirada())
                return;
        }
    }
    // Both the branch's option and the user's first-access flag must be S.
    if (dmConexao->ExecutaSQLString(QStringLiteral(" SELECT TROCA_SENHA_USR_NOVO  FROM GER_REVENDA  WHERE EMPRESA  =? AND "
                                                   "REVENDA  =?"),
                                    {apl->Empresa(), apl->Revenda()}) == QLatin1String("S") &&
        Campo(*usuario, "ALTERA_SENHA_PRIMEIRO_ACESSO") == QLatin1String("S")) {
        if (NinguemNaTela())
            Recusa(kTrocaSenhaPrimeiroAcesso.arg(login));
        else
            AbreTrocaSenha();
        return;
    }

    // 15-16. One session per user when the user's row asks for it; another workstation is only told.
    const QString ipUsuario = Campo(*usuario, "IP");
    // The single-session check is skipped when a menu was given for the automatic login.
    if (apl->MenuLoginAutomatico().isEmpty() && VerificaSessaoUnica(codigo)) {
        Recusa(kSessaoUnica.arg(login, ipUsuario));
        Cancela();
        return;
    }
    if (!ipUsuario.isEmpty() && apl->IP() != QLatin1String("999.999.999.999") && ipUsuario != apl->IP())
        Informa(kOutraEstacao.arg(login, ipUsuario), TMsgDlgType::mtWarning);

    // 17. Values of the user in this company and branch, and the user's skin.
    QString ramal, modalidade, tipoMarca;
    // These start from the application's current values and are written back after the call.
    int vendedor = apl->VendedorUsuario(), departamento = apl->DepartamentoUsuario(), mecanico = apl->MecanicoUsuario();
    TVariaveisLogin::AtualizaVarLogin(codigo, apl->Empresa(), apl->Revenda(), apl->IP(), ramal, modalidade, tipoMarca,
                                      vendedor, departamento, mecanico);
    VerificaSkin();
    apl->SetRamalUsuario(ramal);
    apl->SetModalidade(modalidade);
    apl->SetTipoMarca(tipoMarca);
    apl->SetVendedorUsuario(vendedor);
    apl->SetDepartamentoUsuario(departamento);
    apl->SetMecanicoUsuario(mecanico);

    // 18. Processing date other than the database's.
    const QDate dataBanco = FromDateTime(TConsultasGerais::DataBD()).date();
    const QDate dataProcessamento = FromDateTime(apl->DataProcessamento()).date();
    // Only the dates are compared; the times are not.
    if (dataBanco != dataProcessamento)
        Informa(kDatas.arg(dataProcessamento.toString(QStringLiteral("dd/MM/yyyy")),
                           dataBanco.toString(QStringLiteral("dd/MM/yyyy"))),
                TMsgDlgType::mtInformation);

    // 19. Settings of the login and the session row.
    apl->VerificaUsaPPSoJSON();
    apl->ProjetoAtivo_StatusGerProjetos(QStringLiteral("P537"));
    // The session row is written before the version check, so a version refusal below leaves it
    // written.
    apl->JaLogou = true;
    dmConexao->IncluiSessaoUsuario(codigo);

    // 20. The program's version, then the test-database notice.
    try {
        VerificaVersao(dta_compilacao);
    } catch (const EDatabaseError &) {
        // Database errors go on to btnOkClick and FalhaBanco; any other error refuses the login.
        throw;
    } catch (const Exception &e) {
        Recusa(e.Message().contains(QStringLiteral("Classe não registrada")) ? kClasseNaoRegistrada : e.Message());
        return;
    }
    // Shown for status A users outside an automatic process, always as a dialog and never only
    // logged.
    if (!TConsultasGerais::EhBaseDeProducao() && apl->StatusUsuario() == QLatin1String("A") &&
        apl->ProcessoLoginAutomatico().isEmpty())
        Dialogos().Mensagem(QString(), kBaseTestes, TMsgDlgType::mtWarning, mbOK, mbOK);
    // The branch's 4-decimal parts option, read once per logon for the parts screens.
    if (dmFuncoesGerais)
        dmFuncoesGerais->PovoaUsa4CasasDecimais();
    // The only place where the login is completed.
    m_modalResult = mrOk;
}

bool TfrmLogin::VerificaSessaoUnica(int usuario)
{
    // Only users whose row asks for a single session are checked.
    if (dmConexao->ExecutaSQLString(QStringLiteral("Select UTILIZAR_SESSAO_UNICA from GER_USUARIO where USUARIO = ?"),
                                    {usuario}) != QLatin1String("S"))
        return false;
    // -1 stands for no validity: no row, a null date, or a failed query means no other session is
    // alive.
    TDateTime validade = -1;
    try {
        auto cds = AbreConsultaConexao(QStringLiteral("Select DTA_VALIDADE from GER_SESSAO_USUARIO where USUARIO = ? and   "
                                                      "NOME_APLICATIVO = ? order by DTA_VALIDADE desc"),
                                       {usuario, NomeExecutavel()});
        if (!cds->IsEmpty() && !cds->Fields(0)->IsNull())
            validade = ToDateTime(cds->Fields(0)->AsDateTime());
    } catch (const Exception &) {
        return false;
    }
    if (validade <= 0)
        return false;
    // A refresh moves the validity 30 minutes ahead: within 6 minutes of it the other session counts as alive.
    return Aplicacao()->DataHora(false, true) <= validade - 1440.0 / 86400.0;
}

bool TfrmLogin::ValidaToken()
{
    TAplicacao *apl = Aplicacao();
    // The branch look-up needs the user whose token this is; a refused token leaves the previous user in place.
    const QString loginAnterior = apl->LoginUsuario();
    const int usuarioAnterior = apl->Usuario();
    bPbTokenValido = false;
    try {
        apl->SetLoginUsuario(edtUsuario->text());
        // The user number of the typed login, needed by the branch look-up below.
        apl->SetUsuario(dmConexao->ExecutaSQLInteger(QStringLiteral("select USUARIO from GER_USUARIO where LOGIN = ?"),
                                                     {edtUsuario->text()}));
        if (apl->BuscaRevendaPadraoUsuario(EmpresaAutomatico, RevendaAutomatico, true) && apl->BuscaDadosRevenda(true)) {
            // The body is a JSON object whose Token member holds the escaped token.
            const QString corpo = QStringLiteral("{ \"Token\": ") + TextoJson(sPvToken) + QStringLiteral(" }");
            // Valid only when the response text is exactly true; without dmGeral no token is
            // valid.
            bPbTokenValido = dmGeral &&
                             dmGeral->RequisicaoJSON(apl->APIVornDMS() +
                                                         QStringLiteral("/Geral/Cadastros/Usuarios/ValidarToken"),
                                                     QStringLiteral("POST"), corpo, false, false) == QLatin1String("true");
        }
    } catch (const Exception &) {
        // Any failure of the look-ups or the request counts as an invalid token.
        bPbTokenValido = false;
    }
    if (!bPbTokenValido) {
        apl->SetLoginUsuario(loginAnterior);
        apl->SetUsuario(usuarioAnterior);
    }
    return bPbTokenValido;
}

} // namespace ombrexa
