#include "app/telas/frm_menu.h"

#include "app/aplicacao.h"
#include "app/consulta_banco.h"
#include "app/dm_conexao.h"
#include "app/linha_comando.h"
#include "app/execucao_modal.h"
#include "app/telas/frm_atualiza_dados.h"
#include "app/telas/frm_correio.h"
#include "app/telas/frm_mnt_ambiente.h"
#include "app/telas/frm_mnt_senha.h"
#include "app/telas/frm_login.h"
#include "app/telas/menu_banco.h"
#include "app/telas/frm_reconcile_erro.h"
#include "app/telas/frm_sobre.h"
#include "business/telas/agenda.h"
#include "data/dm_geral.h"
#include "data/inicio_modulos.h"
#include "platform/core/dialogos.h"
#include "platform/core/exception.h"
#include "platform/core/memoria_processo.h"
#include "platform/core/programa.h"
#include "platform/db/client_dataset.h"
#include "platform/db/erro_banco.h"
#include "platform/db/falha_banco.h"
#include "platform/db/campo.h"
#include "platform/db/sql_connection.h"

#include <QApplication>
#include <QGuiApplication>
#include <QDateTime>
#include <QCloseEvent>
#include <QFile>
#include <QHostAddress>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QNetworkInterface>
#include <QPushButton>
#include <QPainter>
#include <QScreen>
#include <QStatusBar>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

#include <cmath>
#include <utility>

namespace ombrexa {

TfrmMenu *frmMenu = nullptr;

TEtapasInicio &EtapasInicio()
{
    static TEtapasInicio etapas;
    return etapas;
}

namespace {

// The login's password a scheduler or the previous copy passes in the environment. A password file written on
// Windows ends its line with CR LF, and "$(cat senha)" drops only the LF: the CR is no part of the password, as
// the password tool reads such a file too.
QString SenhaDoAmbiente()
{
    QString senha = RetiraDoAmbiente("OMBREXA_SENHA_REINICIO");
    if (senha.endsWith(QLatin1Char('\r')))
        senha.chop(1);
    return senha;
}

// While an automatic logon waits, what the person does is not taken, except a close of the main window: it is noted
// (and refused here) so the start ends before the logon.
class EsperaSemEntrada : public QObject {
public:
    explicit EsperaSemEntrada(QWidget *janela) : m_janela(janela) { QCoreApplication::instance()->installEventFilter(this); }
    ~EsperaSemEntrada() override { QCoreApplication::instance()->removeEventFilter(this); }
    bool Fechada() const { return m_fechada; }

protected:
    bool eventFilter(QObject *objeto, QEvent *evento) override
    {
        if (evento->type() == QEvent::Close && objeto == m_janela) {
            m_fechada = true;
            evento->ignore();
            return true;
        }
        return evento->isInputEvent() || evento->type() == QEvent::Shortcut ||
               evento->type() == QEvent::ShortcutOverride || evento->type() == QEvent::ContextMenu;
    }

private:
    QWidget *m_janela;
    bool m_fechada = false;
};

// The two seconds an automatic logon waits first. With a display the main window, shown already, is painted
// meanwhile: a copy started after a full batch would otherwise show a black window all that time. Nothing the
// person does is taken before the logon; a close of the main window ends the start there (answers false).
bool EsperaLoginAutomatico(QWidget *janela)
{
    constexpr int kEsperaMs = 2000;
    if (SemTela()) {
        QThread::msleep(kEsperaMs);
        return true;
    }
    // The window system's close counts among the input a wait that excludes input would hold back until the logon.
    const EsperaSemEntrada semEntrada(janela);
    QEventLoop espera;
    QTimer::singleShot(kEsperaMs, &espera, &QEventLoop::quit);
    espera.exec(QEventLoop::ExcludeSocketNotifiers);
    // A close sent just before the end of the wait is taken too.
    QGuiApplication::sync();
    return !semEntrada.Fechada();
}

QString IPLocal()
{
    for (const QHostAddress &endereco : QNetworkInterface::allAddresses())
        if (endereco.protocol() == QAbstractSocket::IPv4Protocol && !endereco.isLoopback())
            return endereco.toString();
    return QStringLiteral("127.0.0.1");
}

// The background picture of the client area, chosen by the screen's width.
class AreaComFundo : public QMdiArea {
public:
    using QMdiArea::QMdiArea;

protected:
    void paintEvent(QPaintEvent *evento) override
    {
        const int largura = screen() ? screen()->geometry().width() : 1024;
        const QString nome = largura <= 800 ? QStringLiteral("Fundo800.bmp")
                             : largura > 1024 ? QStringLiteral("Fundo1280.bmp")
                                              : QStringLiteral("Fundo1024.bmp");
        const QString arquivo = PastaPrograma() + nome;
        if (QFile::exists(arquivo))
            setBackground(QBrush(QPixmap(arquivo)));
        QMdiArea::paintEvent(evento);
    }
};

} // namespace

TfrmMenu::TfrmMenu(QWidget *parent)
    : QMainWindow(parent), popMenu(new QMenu(this)), tmrMensagem(new QTimer(this)), m_mdi(new AreaComFundo(this))
{
    frmMenu = this;
    tmrMensagem->setObjectName(QStringLiteral("tmrMensagem"));
    connect(tmrMensagem, &QTimer::timeout, this, &TfrmMenu::tmrMensagemTimer);
    setObjectName(QStringLiteral("frmMenu"));
    setWindowTitle(QStringLiteral("Importa campo XProd do XML"));
    setCentralWidget(m_mdi);
    static const int larguras[] = {80, 120, 50, 50};
    for (int i = 0; i < 4; ++i) {
        m_paineis[i] = new QLabel(this);
        m_paineis[i]->setMinimumWidth(larguras[i]);
        m_paineis[i]->setToolTip(QStringLiteral("Duplo clique para alterar ambiente"));
        statusBar()->addWidget(m_paineis[i], i == 3 ? 1 : 0);
    }
    statusBar()->setObjectName(QStringLiteral("barAmbiente"));
    statusBar()->installEventFilter(this);
    popMenu->setObjectName(QStringLiteral("popMenu"));
    QAction *monitor = popMenu->addAction(QStringLiteral("Monitor de SQL (monitor.txt)"));
    monitor->setObjectName(QStringLiteral("MonitordeSQLmonitortxt1"));
    monitor->setCheckable(true);
    connect(monitor, &QAction::triggered, this, [this]() { MonitordeSQLmonitortxt1Click(); });
    QAction *tela = popMenu->addAction(QStringLiteral("Abre tela programa"));
    tela->setObjectName(QStringLiteral("Abretelaprograma1"));
    connect(tela, &QAction::triggered, this, [this]() { AbreTelaPrograma(); });
    m_mdi->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_mdi, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &ponto) { popMenu->popup(m_mdi->mapToGlobal(ponto)); });
}

TfrmMenu::~TfrmMenu()
{
    FechaJanelas();
    // The data modules and their twins use the connection: they go first.
    delete m_modulos;
    delete m_dmConexao;
    if (frmMenu == this)
        frmMenu = nullptr;
}

void MostraErroFinal(const QString &texto)
{
    Dialogos().Mensagem(QString(), texto, TMsgDlgType::mtError, mbOK, mbOK);
    EcoaErroFinal(texto);
}

void EcoaErroFinal(const QString &texto)
{
    // Without a display the dialog service already wrote it there; with one, standard error keeps the text for
    // the terminal or scheduler that started the program after the dialog is gone.
    if (!SemTela())
        EscreveErro(texto);
}

void TfrmMenu::MostraErroConexao(const QString &causa)
{
    MostraErroFinal(TdmGeral::TextoErroConexao(causa));
    m_codigoSaida = kSaidaFalhaBancoInicio;
}

bool TfrmMenu::FormCreate()
{
    m_apl = std::make_unique<TAplicacao>();
    m_dmConexao = new TdmConexao(m_apl.get(), nullptr);
    m_dmConexao->TrataErroReconcile = TrataErroReconcile;
    if (!m_apl->AbriArqIni() || !m_apl->AbriArqDat()) {
        m_codigoSaida = 2;
        return false;
    }
    try {
        m_dmConexao->AtribuiConexao();
    } catch (const Exception &e) {
        MostraErroConexao(m_apl->CausaFalhaConexao(e.Message()));
        return false;
    }
    // The settings object's own look-ups run on the program's one connection.
    m_consulta = std::make_unique<ConsultaBancoQt>(m_dmConexao->SQLConnection->NomeConexaoQt());
    m_apl->SetConsultaBanco(m_consulta.get());
    const TLinhaComando linha = LeLinhaComando(QCoreApplication::arguments().mid(1));
    TPassosModulosDados passos;
    passos.CriaLogin = []() {
        if (EtapasInicio().CriaLogin)
            EtapasInicio().CriaLogin();
    };
    passos.AntesConexao = [this, &linha]() {
        ProcessoLoginAutomatico = linha.Processo;
        m_apl->SetProcessoLoginAutomatico(linha.Processo);
        m_apl->SetIP(linha.Processo.isEmpty() ? IPLocal() : QStringLiteral("999.999.999.999"));
    };
    m_modulos = new QObject(this);
    const TResultadoModulosDados modulos = CriaModulosDados(m_apl.get(), m_modulos, passos);
    if (!modulos.ok) {
        EcoaErroFinal(modulos.mensagem);
        m_codigoSaida = kSaidaFalhaBancoInicio;
        return false;
    }
    return true;
}

bool TfrmMenu::FormShow()
{
    TLinhaComando linha = LeLinhaComando(QCoreApplication::arguments().mid(1));
    // A restarted copy gets its password through the environment, never on its command line.
    // The variable goes from the environment block too: /proc/<pid>/environ shows that block to the process's user.
    if (const QString senha = SenhaDoAmbiente(); linha.Senha.isEmpty() && !senha.isEmpty())
        linha.Senha = senha;
    m_apl->SetMenuLoginAutomatico(linha.Menu);
    if (!linha.Usuario.isEmpty() && !linha.Senha.isEmpty()) {
        // A company without a branch (or the other way round) would silently become the user's default branch,
        // and the run would work on data nobody asked for.
        if (linha.Empresa.isEmpty() != linha.Revenda.isEmpty())
            return EmpresaSemRevenda(linha);
        m_apl->SetELoginAutomatico(true);
        if (!EsperaLoginAutomatico(this)) {
            m_codigoSaida = kSaidaFechamento;
            return false;
        }
    }
    // Without a display nobody types a password or closes the program: such a start must be able to finish alone.
    const bool agendada = !linha.Menu.isEmpty() && !ProcessoLoginAutomatico.isEmpty();
    const bool seEncerra = linha.Automatico == QLatin1String("S") || agendada;
    // Two bare arguments are user and password only when no switch names either.
    const bool loginSozinho =
        linha.TemUsuarioESenha() || (linha.DoisArgumentos && linha.Usuario.isEmpty() && linha.Senha.isEmpty());
    if (SemTela() && !loginSozinho)
        return FaltaParaRodarSemTela(seEncerra);
    if (!EfetuaLogin(linha.Usuario, linha.Senha, linha.Empresa, linha.Revenda))
        return false;
    // A refused login keeps its own status, so the check of the ending comes after it.
    if (SemTela() && !seEncerra)
        return FaltaParaRodarSemTela(false, false);
    showMaximized();
    if (agendada)
        return ExecutaAgenda(linha.Menu);
    if (!linha.Menu.isEmpty()) {
        bool ok = false;
        const int numero = linha.Menu.toInt(&ok);
        if (!ok)
            Dialogos().Mensagem(QString(), QStringLiteral("'%1' não é um valor inteiro válido.").arg(linha.Menu),
                                TMsgDlgType::mtError, mbOK, mbOK);
        else
            AbreMenuFixo(numero);
    }
    return true;
}

bool TfrmMenu::FaltaParaRodarSemTela(bool seEncerra, bool faltaLogin)
{
    QStringList faltam;
    if (faltaLogin)
        faltam << QStringLiteral("/USU= e /SEN= (ou a senha em OMBREXA_SENHA_REINICIO)");
    if (!seEncerra)
        faltam << QStringLiteral("/AUT=S (ou /MEN= com /PRO= de um relatório agendado)");
    Dialogos().Mensagem(QString(), QStringLiteral("Sem tela o programa só roda sozinho; informe ") +
                                       faltam.join(QStringLiteral(" e ")) + QLatin1Char('.'),
                        TMsgDlgType::mtError, mbOK, mbOK);
    m_codigoSaida = kSaidaSemTelaIncompleto;
    return false;
}

bool TfrmMenu::EmpresaSemRevenda(const TLinhaComando &linha)
{
    const QString dada = linha.Empresa.isEmpty() ? QStringLiteral("/REV=") + linha.Revenda
                                                 : QStringLiteral("/EMP=") + linha.Empresa;
    const QString falta = linha.Empresa.isEmpty() ? QStringLiteral("/EMP=") : QStringLiteral("/REV=");
    const QString texto = QStringLiteral("Login automático com %1 sem %2: informe a empresa e a revenda juntas (/EMP= e "
                                         "/REV=), ou nenhuma das duas para usar a revenda padrão do usuário.")
                              .arg(dada, falta);
    MostraErroFinal(texto);
    m_codigoSaida = kSaidaSemTelaIncompleto;
    return false;
}

bool TfrmMenu::EfetuaLogin(const QString &usuario, const QString &senha, const QString &empresa,
                           const QString &revenda)
{
    if (EtapasInicio().VerificaAtualizacao && EtapasInicio().VerificaAtualizacao()) {
        m_codigoSaida = kSaidaAtualizador;
        return false;
    }
    const int login = EtapasInicio().LogaUsuario ? EtapasInicio().LogaUsuario(usuario, senha, empresa, revenda)
                                                 : kSaidaLoginRecusado;
    if (login != 0) {
        m_codigoSaida = login;
        return false;
    }
    AtualizaBarraStatus();
    AbreTelaPrograma();
    IniciaMensagens();
    return true;
}

void TfrmMenu::AtualizaBarraStatus()
{
    m_paineis[0]->setText(FromDateTime(m_apl->DataProcessamento()).date().toString(QStringLiteral("dd/MM/yyyy")));
    m_paineis[1]->setText(QStringLiteral("Usuário: ") + m_apl->LoginUsuario());
    m_paineis[2]->clear();
    m_paineis[3]->setText(QStringLiteral("Empresa/Revenda [%1.%2] - %3")
                              .arg(m_apl->Empresa())
                              .arg(m_apl->Revenda())
                              .arg(m_apl->RevendaRodape()));
}

namespace {

// Ends the scheduled run that cannot start: the message goes through the dialogs (standard error without a display).
bool FalhaAgenda(int &codigoSaida, const QString &mensagem)
{
    Dialogos().Mensagem(QString(), mensagem, TMsgDlgType::mtError, mbOK, mbOK);
    codigoSaida = kSaidaAgendaInvalida;
    return false;
}

// What the database did to a step of the scheduled run, in a person's words.
QString CausaFalhaBancoAgenda(const ErroBanco &detalhe, bool leitura)
{
    if (BancoSomenteLeitura(detalhe))
        return QStringLiteral("o banco de dados está em modo somente leitura");
    switch (ClassificaErroBanco(detalhe)) {
    case TFalhaBanco::NotaEmUso:
    case TFalhaBanco::Conflito:
        return QStringLiteral("a linha da agenda foi alterada ou está em uso por outra transação no banco de dados "
                              "(uma sessão do isql-fb, por exemplo)");
    case TFalhaBanco::ConexaoPerdida: return QStringLiteral("a conexão com o banco de dados foi perdida");
    case TFalhaBanco::Banco:
        return leitura ? QStringLiteral("o banco de dados recusou a leitura (falha de disco, tabela ou coluna ausente, "
                                        "ou sem permissão)")
                       : QStringLiteral("o banco de dados recusou a gravação (sem espaço, falha de disco, tabela ou "
                                        "coluna ausente, ou sem permissão)");
    case TFalhaBanco::Cancelado: return QStringLiteral("o comando foi cancelado no banco de dados");
    case TFalhaBanco::Documento: return QStringLiteral("o banco de dados recusou o comando");
    case TFalhaBanco::Desconhecida: break;
    }
    return QStringLiteral("falha do banco de dados (tipo de falha não informado pelo banco de dados)");
}

// A database that refuses or fails a step of the scheduled run (a read-only database, the row held by another
// transaction) is the database's failure, not a missing row: the database's status, a line that names the cause and the
// database's own words under it.
bool FalhaBancoAgenda(int &codigoSaida, const QString &etapa, int menu, int contador, const QString &mensagem,
                      const ErroBanco &detalhe, bool leitura = false)
{
    Dialogos().Mensagem(QString(),
                        QStringLiteral("Não foi possível %1 (GER_AGENDAMENTO, menu %2, contador %3): %4.\n%5")
                            .arg(etapa)
                            .arg(menu)
                            .arg(contador)
                            .arg(CausaFalhaBancoAgenda(detalhe, leitura), mensagem.trimmed()),
                        TMsgDlgType::mtError, mbOK, mbOK);
    codigoSaida = kSaidaFalhaBanco;
    return false;
}

} // namespace

bool TfrmMenu::ExecutaAgenda(const QString &menuTexto)
{
    bool okMenu = false;
    bool okContador = false;
    const int menu = menuTexto.toInt(&okMenu);
    const int contador = ProcessoLoginAutomatico.toInt(&okContador);
    if (!okMenu || !okContador)
        return FalhaAgenda(m_codigoSaida, QStringLiteral("Agendamento inválido: /MEN=%1 /PRO=%2.")
                                              .arg(menuTexto, ProcessoLoginAutomatico));
    TClientDataSet *cds = nullptr;
    if (!m_dmConexao->RetornaDataset(cds,
                                     QStringLiteral("select FORMULARIO, PANEL, BOTAO, DIRETORIO, EMAIL_DESTINO, PERIODO, "
                                                    "ULTIMA_GERACAO from GER_AGENDAMENTO where MENU = ? and CONTADOR = ? "
                                                    "order by FREQUENCIA"),
                                     QString(), QString(), {menu, contador}))
        return FalhaBancoAgenda(m_codigoSaida, QStringLiteral("ler a agenda"), menu, contador,
                                m_dmConexao->GetMensagemErro(), m_dmConexao->GetErroBanco(), true);
    const std::unique_ptr<TClientDataSet> agenda(cds);
    // Without a row the run reads the command number 0, which no command answers.
    if (agenda->IsEmpty()) {
        mniItemFixoClick(0);
        m_codigoSaida = kSaidaAgendaInvalida;
        return false;
    }
    const QString nomeForm = agenda->FieldByName(QStringLiteral("FORMULARIO"))->AsString();
    const QString nomePainel = agenda->FieldByName(QStringLiteral("PANEL"))->AsString();
    const QString nomeBotao = agenda->FieldByName(QStringLiteral("BOTAO"))->AsString();
    const TField *ultima = agenda->FieldByName(QStringLiteral("ULTIMA_GERACAO"));
    const TDateTime dataAnterior = ultima->IsNull() ? 0 : std::floor(ToDateTime(ultima->AsDateTime()));

    mniItemFixoClick(menu);
    QWidget *form = nullptr;
    for (QWidget *w : QApplication::allWidgets())
        if (!nomeForm.isEmpty() && w->objectName() == nomeForm) {
            form = w;
            break;
        }
    if (!form)
        return FalhaAgenda(m_codigoSaida, QStringLiteral("Tela %1 do agendamento não encontrada.").arg(nomeForm));
    QWidget *painel = form->findChild<QWidget *>(nomePainel);
    auto *botao = form->findChild<QPushButton *>(nomeBotao);
    if (!painel || !botao || nomeBotao.isEmpty())
        return FalhaAgenda(m_codigoSaida, QStringLiteral("Painel %1 ou botão %2 não encontrado na tela %3.")
                                              .arg(nomePainel, nomeBotao, nomeForm));
    m_apl->SetAgendCamin(agenda->FieldByName(QStringLiteral("DIRETORIO"))->AsString());
    m_apl->SetAgendDest(agenda->FieldByName(QStringLiteral("EMAIL_DESTINO"))->AsString());
    try {
        TAgendaRelatorio agendaTela;
        agendaTela.RestauraAgenda(form, painel, contador, menu);
        agendaTela.AtualizaDatas(form, painel, agenda->FieldByName(QStringLiteral("PERIODO"))->AsString(),
                                 dataAnterior);
        agendaTela.GravaAgenda(form, painel, true, contador, menu, nomeBotao);
    } catch (const EDatabaseError &e) {
        return FalhaBancoAgenda(m_codigoSaida, QStringLiteral("gravar os valores da agenda"), menu, contador,
                                e.Message(), DetalheBanco(e));
    } catch (const Exception &e) {
        return FalhaAgenda(m_codigoSaida, e.Message());
    }
    if (!m_dmConexao->ExecutaDML(
            QStringLiteral("update GER_AGENDAMENTO set ULTIMA_GERACAO = ? where MENU = ? and CONTADOR = ?"),
            QVariantList{QDateTime::currentDateTime(), menu, contador}))
        return FalhaBancoAgenda(m_codigoSaida, QStringLiteral("gravar ULTIMA_GERACAO da agenda"), menu, contador,
                                m_dmConexao->GetMensagemErro(), m_dmConexao->GetErroBanco());
    botao->click();
    // The task window refuses a run it cannot start (a reversed period, a missing folder): its status is the run's.
    const auto *tarefa = qobject_cast<TfrmAtualizaDados *>(form);
    const int codigo = tarefa ? tarefa->CodigoSaida() : 0;
    form->close();
    Encerra(codigo);
    return true;
}

void TfrmMenu::AbreMenuFixo(int numero)
{
    mniItemFixoClick(numero);
}

void TfrmMenu::mniItemFixoClick(int numero)
{
    iPbUltimoTagMenu = numero;
    // The access log never stops the command.
    QDateTime quando = AgoraLocal();
    try {
        quando = FromDateTime(m_apl->DataHora(false, true));
    } catch (const Exception &) {
    }
    m_dmConexao->ExecutaDML(QStringLiteral(" insert into ger_log_acesso_menu  (usuario, empresa, revenda, menu, "
                                           "datahora_acesso)  values ( ?,?,?,?,?)"),
                            QVariantList{m_apl->Usuario(), m_apl->Empresa(), m_apl->Revenda(), numero, quando});
    switch (numero) {
    case 11000: TrocaAmbiente(); break;
    case 12000:
        if (!EfetuaLogin(QString(), QString(), QString(), QString()))
            Encerra(m_codigoSaida);
        break;
    case 14000: {
        TfrmMntSenha senha(this);
        ExecutaModal(senha);
        break;
    }
    case 16000: ExibeCorreio(); break;
    case 19000: Encerra(0); break;
    case 42900: AbreTelaPrograma(); break;
    case 982000: m_mdi->cascadeSubWindows(); break;
    case 983000: m_mdi->tileSubWindows(); break;
    case 984000: FechaJanelas(); break;
    case 999000: MostraSobre(this); break;
    default:
        Dialogos().Mensagem(QString(), QStringLiteral("Função Inválida. Opção: %1").arg(numero), TMsgDlgType::mtCustom,
                            mbOK, mbOK);
    }
}

bool TfrmMenu::JaExiste(QWidget *janela) const
{
    if (!janela)
        return false;
    for (QMdiSubWindow *sub : m_mdi->subWindowList())
        if (sub->widget() == janela)
            return true;
    return false;
}

void TfrmMenu::FechaJanelas()
{
    m_mdi->closeAllSubWindows();
    // Closed windows are freed later; until then they must not be taken for open ones.
    if (!JaExiste(m_frmAtualizaDados) || m_frmAtualizaDados->parentWidget()->isHidden())
        m_frmAtualizaDados = nullptr;
    if (!JaExiste(m_frmCorreio) || m_frmCorreio->parentWidget()->isHidden())
        m_frmCorreio = nullptr;
}

void TfrmMenu::TrocaAmbiente()
{
    FechaJanelas();
    if (!ombrexa::TrocaAmbiente(this))
        return;
    AtualizaBarraStatus();
    AbreTelaPrograma();
}

TfrmAtualizaDados *TfrmMenu::AbreTelaPrograma()
{
    if (JaExiste(m_frmAtualizaDados)) {
        m_mdi->setActiveSubWindow(qobject_cast<QMdiSubWindow *>(m_frmAtualizaDados->parentWidget()));
        return m_frmAtualizaDados;
    }
    m_frmAtualizaDados = new TfrmAtualizaDados(*m_dmConexao, *m_apl);
    QMdiSubWindow *sub = m_mdi->addSubWindow(m_frmAtualizaDados);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    connect(m_frmAtualizaDados, &TfrmAtualizaDados::EncerraPrograma, this, [this](int codigo) { Encerra(codigo); });
    connect(m_frmAtualizaDados, &TfrmAtualizaDados::ExecucaoInterrompida, this,
            [this](int codigo) { m_codigoSaida = StatusMaisGrave(m_codigoSaida, codigo); });
    connect(m_frmAtualizaDados, &QObject::destroyed, this, [this, janela = m_frmAtualizaDados]() {
        if (m_frmAtualizaDados == janela)
            m_frmAtualizaDados = nullptr;
    });
    sub->showMaximized();
    m_frmAtualizaDados->FormCreate();
    return m_frmAtualizaDados;
}

TfrmCorreio *TfrmMenu::ExibeCorreio()
{
    if (JaExiste(m_frmCorreio)) {
        m_mdi->setActiveSubWindow(qobject_cast<QMdiSubWindow *>(m_frmCorreio->parentWidget()));
        return m_frmCorreio;
    }
    m_frmCorreio = new TfrmCorreio;
    QMdiSubWindow *sub = m_mdi->addSubWindow(m_frmCorreio);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    connect(m_frmCorreio, &QObject::destroyed, this, [this, janela = m_frmCorreio]() {
        if (m_frmCorreio == janela)
            m_frmCorreio = nullptr;
    });
    sub->show();
    return m_frmCorreio;
}

void TfrmMenu::IniciaMensagens()
{
    tmrMensagem->stop();
    const int minutos = m_dmConexao->ExecutaSQLInteger(
        QStringLiteral("select INTERVALO_MSG from GER_USUARIO where USUARIO = ?"), {m_apl->Usuario()});
    if (minutos <= 0)
        return;
    tmrMensagem->start(minutos * 60000);
}

void TfrmMenu::tmrMensagemTimer()
{
    if (JaExiste(m_frmCorreio) || !dmGeral)
        return;
    bool mensagem = false, autoriza = false, solicita = false;
    try {
        dmGeral->IntervaloMsgTimer(m_apl->Usuario(), mensagem, autoriza, solicita);
    } catch (const Exception &) {
        // A failed look waits for the next tick.
        return;
    }
    if (mensagem)
        ExibeCorreio();
}

void TfrmMenu::MonitordeSQLmonitortxt1Click()
{
    QAction *acao = popMenu->findChild<QAction *>(QStringLiteral("MonitordeSQLmonitortxt1"));
    const bool ativo = acao && acao->isChecked();
    m_dmConexao->HabilitaMonitor(ativo);
    if (ativo)
        m_paineis[0]->setText(QStringLiteral("Monitor"));
    else
        AtualizaBarraStatus();
}

void TfrmMenu::Encerra(int codigo)
{
    m_codigoSaida = codigo;
    m_encerrando = true;
    close();
    QCoreApplication::exit(codigo);
}

bool TfrmMenu::eventFilter(QObject *objeto, QEvent *evento)
{
    // A click is the left button released over the bar. The release that ends a double click is no new click: its
    // first click already opened the change once.
    if (objeto == statusBar()) {
        if (evento->type() == QEvent::MouseButtonPress)
            m_duploClique = false;
        else if (evento->type() == QEvent::MouseButtonDblClick)
            m_duploClique = true;
        else if (evento->type() == QEvent::MouseButtonRelease && !std::exchange(m_duploClique, false)) {
            const auto *mouse = static_cast<QMouseEvent *>(evento);
            if (mouse->button() == Qt::LeftButton && statusBar()->rect().contains(mouse->position().toPoint())) {
                TrocaAmbiente();
                return true;
            }
        }
    }
    return QMainWindow::eventFilter(objeto, evento);
}

void TfrmMenu::closeEvent(QCloseEvent *evento)
{
    // A run under way ends first, as a stop ends it, and closes the program once the file in hand is settled.
    if (JaExiste(m_frmAtualizaDados) && m_frmAtualizaDados->PedeFechamento(true)) {
        evento->ignore();
        return;
    }
    m_dmConexao->HabilitaMonitor(false);
    if (m_dmConexao->SQLConnection->Connected())
        m_dmConexao->ExecutaDML(QStringLiteral(" update ger_usuario  set IP = null  where usuario = ? and   IP = ?"),
                                QVariantList{m_apl->Usuario(), m_apl->IP()});
    FechaJanelas();
    evento->accept();
    if (!m_encerrando)
        QCoreApplication::exit(m_codigoSaida);
}

TMenuBanco *TfrmMenu::MenuBanco()
{
    if (m_menuBanco || !m_apl || !m_consulta)
        return m_menuBanco;
    m_menuBanco = new TMenuBanco(*menuBar(), *m_apl, *m_consulta, m_paineis[2], this);
    m_menuBanco->mniItemFixoClick = [this](int numero) { mniItemFixoClick(numero); };
    m_menuBanco->CredenciaisLogin = [] {
        for (QWidget *janela : QApplication::topLevelWidgets())
            if (auto *login = qobject_cast<TfrmLogin *>(janela))
                return qMakePair(login->edtUsuario->text(), login->edtSenha->text());
        return QPair<QString, QString>();
    };
    return m_menuBanco;
}

} // namespace ombrexa
