#include "app/telas/frm_atualiza_dados.h"

#include "app/aplicacao.h"
#include "app/atualiza_xprod.h"
#include "app/dm_conexao.h"
#include "app/parada_sinal.h"
#include "app/trava_pasta.h"
#include "app/telas/fechamentos_tela.h"
#include "app/telas/frm_imp_erros.h"
#include "app/telas/grava_default.h"
#include "platform/core/dialogos.h"
#include "platform/core/exception.h"
#include "platform/core/programa.h"
#include "platform/db/client_dataset.h"
#include "platform/db/espera_banco.h"
#include "ui/dataset_model.h"
#include "ui/date_picker.h"
#include "ui/sel_revenda.h"
#include "util/cp1252.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMetaMethod>
#include <QMdiSubWindow>
#include <QProcess>
#include <QProgressBar>
#include <QRegularExpression>
#include <QPushButton>
#include <QSpinBox>
#include <QStyle>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QToolTip>
#include <QHelpEvent>
#include <QTextDocument>
#include <QVBoxLayout>
#include <cerrno>
#include <cmath>
#include <optional>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>
#include <cstdio>
#include <vector>

namespace ombrexa {

namespace {

template <typename T>
T *Nomeado(T *w, const char *nome)
{
    w->setObjectName(QString::fromLatin1(nome));
    return w;
}

QString MensagemPastaIlegivel(const QString &pasta, const QString &causa)
{
    return QStringLiteral("Não foi possível abrir a pasta [%1] para ler os XMLs: %2.").arg(pasta, causa);
}

// What an unattended run adds to "Informe um diretório de entrada válido.": nobody looks at its field, so the message
// names the folder it looked for and why it cannot be used, or the values that named none.
QString MotivoPastaInvalida(const QString &pasta, const QString &valores)
{
    if (pasta.isEmpty())
        return QStringLiteral("Nenhuma pasta em edtDirEntradaXML (%1).").arg(valores);
    struct stat info;
    if (::stat(QFile::encodeName(pasta).constData(), &info) == 0)
        return QStringLiteral("Pasta [%1]: existe, mas não é uma pasta.").arg(pasta);
    const int erro = errno;
    if (erro == ENOENT)
        return QStringLiteral("Pasta [%1]: não existe.").arg(pasta);
    if (erro == ENOTDIR)
        return QStringLiteral("Pasta [%1]: não existe (parte do caminho não é uma pasta).").arg(pasta);
    return QStringLiteral("Pasta [%1]: %2.").arg(pasta, QString::fromLocal8Bit(std::strerror(erro)));
}

// The window's values may fail to be saved with no text at all: a row the database refuses as it is written is only
// counted, and its text is not kept. Whether the connection still answers a read then tells a lost connection from a
// refusal.
QString CausaFalhaValores(TdmConexao &conexao, const QString &mensagem)
{
    if (!mensagem.trimmed().isEmpty())
        return mensagem;
    if (conexao.ExecutaDireto(QStringLiteral("select count(*) from GER_DEFAULT where 1 = 0")))
        return QStringLiteral("o banco de dados recusou a gravação");
    return QStringLiteral("a conexão com o banco de dados foi perdida");
}

} // namespace

namespace {

// While a database call of the run waits, the person's clicks and keys reach only the task window itself (its title
// bar, its close box, its log): the rest of the program (menus, the status bar, other windows) would reach the
// database the run is using.
class SoAJanela : public QObject {
public:
    explicit SoAJanela(QWidget *janela) : m_janela(janela) { QCoreApplication::instance()->installEventFilter(this); }
    ~SoAJanela() override { QCoreApplication::instance()->removeEventFilter(this); }

protected:
    bool eventFilter(QObject *objeto, QEvent *evento) override
    {
        const bool entrada = evento->isInputEvent() || evento->type() == QEvent::Shortcut ||
                             evento->type() == QEvent::ShortcutOverride || evento->type() == QEvent::ContextMenu;
        if (!entrada || !objeto->isWidgetType())
            return false;
        auto *alvo = static_cast<QWidget *>(objeto);
        return alvo != m_janela && !m_janela->isAncestorOf(alvo);
    }

private:
    QWidget *m_janela;
};

} // namespace

struct TfrmAtualizaDados::Pintura {
    // Drawing the bar and rebuilding the grid for every file costs more than the file's own work.
    static constexpr qint64 kIntervaloMs = 250;
    QElapsedTimer relogio;
    bool emLote = false;
    bool logPendente = false;
    bool progressoPendente = false;
    QString texto;
    int posicao = 0;
    int maximo = 0;
};

TfrmAtualizaDados::TfrmAtualizaDados(TdmConexao &conexao, TAplicacao &aplicacao, QWidget *parent)
    : QWidget(parent), cdsLog(new TClientDataSet(this)), m_conexao(conexao), m_apl(aplicacao),
      m_pintura(std::make_unique<Pintura>())
{
    setObjectName(QStringLiteral("frmAtualizaDados"));
    setWindowTitle(QStringLiteral("Importa campo XProd do XML"));
    RespondeDuranteEspera = !SemTela();
    cdsLog->setObjectName(QStringLiteral("cdsLog"));

    pnlGeral = Nomeado(new QWidget(this), "pnlGeral");
    auto *grade = new QGridLayout(pnlGeral);
    grade->addWidget(new QLabel(QStringLiteral("Pasta onde estão os XMLs das notas a processar:"), pnlGeral), 0, 0, 1, 3);
    edtDirEntradaXML = Nomeado(new QLineEdit(pnlGeral), "edtDirEntradaXML");
    btnDirEntradaXML = Nomeado(new QToolButton(pnlGeral), "btnDirEntradaXML");
    btnDirEntradaXML->setText(QStringLiteral("..."));
    grade->addWidget(edtDirEntradaXML, 1, 0, 1, 2);
    grade->addWidget(btnDirEntradaXML, 1, 2);

    // The dates belong to the panel itself and the group box only frames them: a scheduled run moves start and
    // end dates in two walks over the panel, and the end dates' walk does not enter inner boxes, so an end date
    // inside the box would stay behind its moved start date.
    auto *grpPeriodo = Nomeado(new QGroupBox(QStringLiteral(" Período p/ a atualização"), pnlGeral), "grpPeriodo");
    edtDataIni = Nomeado(new TDatePicker(pnlGeral), "edtDataIni");
    edtDataFim = Nomeado(new TDatePicker(pnlGeral), "edtDataFim");
    auto *linhaPeriodo = new QHBoxLayout;
    const int margem = grpPeriodo->style()->pixelMetric(QStyle::PM_LayoutLeftMargin);
    linhaPeriodo->setContentsMargins(margem, grpPeriodo->fontMetrics().height() + margem, margem, margem);
    linhaPeriodo->addWidget(edtDataIni);
    linhaPeriodo->addWidget(new QLabel(QStringLiteral("à"), pnlGeral));
    linhaPeriodo->addWidget(edtDataFim);
    grade->addWidget(grpPeriodo, 2, 0);
    grade->addLayout(linhaPeriodo, 2, 0);

    auto *grpRevendas = Nomeado(new QGroupBox(QStringLiteral("Selecione as Revendas"), pnlGeral), "grpRevendas");
    auto *linhaRevendas = new QHBoxLayout(grpRevendas);
    edtRevendas = Nomeado(new QLineEdit(grpRevendas), "edtRevendas");
    edtRevendas->setReadOnly(true);
    edtRevendas->setEnabled(false);
    spbSelRevenda = Nomeado(new QToolButton(grpRevendas), "spbSelRevenda");
    spbSelRevenda->setText(QStringLiteral("..."));
    linhaRevendas->addWidget(edtRevendas);
    linhaRevendas->addWidget(spbSelRevenda);
    grade->addWidget(grpRevendas, 2, 1, 1, 2);

    btnLimpar = Nomeado(new QPushButton(QStringLiteral("&Limpar"), pnlGeral), "btnLimpar");
    btnLimpar->setToolTip(QStringLiteral("Limpa os campos"));
    btnFechar = Nomeado(new QPushButton(QStringLiteral("Fechar"), pnlGeral), "btnFechar");
    btnExecutar = Nomeado(new QPushButton(QStringLiteral("Executar"), pnlGeral), "btnExecutar");
    btnExecutar->setDefault(true);
    auto *botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(btnLimpar);
    botoes->addWidget(btnExecutar);
    botoes->addWidget(btnFechar);
    grade->addLayout(botoes, 3, 0, 1, 3);
    lblDicas = Nomeado(new QLabel(pnlGeral), "lblDicas");
    grade->addWidget(lblDicas, 4, 0, 1, 3);

    cxProgressBar = Nomeado(new QProgressBar(this), "cxProgressBar");
    cxProgressBar->setVisible(false);
    cxProgressBar->setTextVisible(true);

    auto *abas = Nomeado(new QTabWidget(this), "pgcLog");
    auto *abaLog = Nomeado(new QWidget(abas), "tabLog");
    auto *colunaLog = new QVBoxLayout(abaLog);
    grdLog = Nomeado(new QTableView(abaLog), "grdLog");
    m_modeloLog = new TDataSetModel(grdLog);
    grdLog->setModel(m_modeloLog);
    grdLog->horizontalHeader()->setStretchLastSection(true);
    grdLog->verticalHeader()->setVisible(false);
    // A line longer than the grid is wide (an error with its file's path) wraps in a row as tall as it needs.
    grdLog->setWordWrap(true);
    grdLog->setTextElideMode(Qt::ElideNone);
    // Each row is measured once, when it comes in (a run of thousands of lines would otherwise measure every line
    // again at each repaint); a narrower column takes more lines, and a log filled anew is new rows: then all are
    // measured again.
    connect(grdLog->horizontalHeader(), &QHeaderView::sectionResized, grdLog, [this]() { grdLog->resizeRowsToContents(); });
    connect(m_modeloLog, &QAbstractItemModel::modelReset, grdLog, [this]() { grdLog->resizeRowsToContents(); });
    // Resting the mouse on a line shows it whole, wrapped, whatever the grid's width.
    grdLog->viewport()->installEventFilter(this);
    colunaLog->addWidget(grdLog);
    auto *botoesLog = new QHBoxLayout;
    btnSalvarLog = Nomeado(new QPushButton(QStringLiteral("&Salvar Log"), abaLog), "btnSalvarLog");
    btnImprimir = Nomeado(new QPushButton(QStringLiteral("&Imprimir Erros"), abaLog), "btnImprimir");
    botoesLog->addStretch();
    botoesLog->addWidget(btnSalvarLog);
    botoesLog->addWidget(btnImprimir);
    colunaLog->addLayout(botoesLog);
    abas->addTab(abaLog, QStringLiteral("Log de Execução"));

    auto *principal = new QVBoxLayout(this);
    principal->addWidget(pnlGeral);
    principal->addWidget(cxProgressBar);
    principal->addWidget(abas, 1);

    connect(btnExecutar, &QPushButton::clicked, this, [this]() { btnExecutarClick(); });
    connect(btnLimpar, &QPushButton::clicked, this, [this]() { btnLimparClick(); });
    connect(btnFechar, &QPushButton::clicked, this, [this]() { btnFecharClick(); });
    connect(spbSelRevenda, &QToolButton::clicked, this, [this]() { spbSelRevendaClick(); });
    connect(btnSalvarLog, &QPushButton::clicked, this, [this]() { btnSalvarLogClick(); });
    connect(btnImprimir, &QPushButton::clicked, this, [this]() { btnImprimirClick(); });
    connect(edtDirEntradaXML, &QLineEdit::editingFinished, this, [this]() { CriaLog(); });
    connect(btnDirEntradaXML, &QToolButton::clicked, this, [this]() {
        QString pasta = edtDirEntradaXML->text();
        if (Dialogos().Pasta(QStringLiteral("Pasta onde estão os XMLs das notas a processar:"), pasta, pasta)) {
            edtDirEntradaXML->setText(QDir::toNativeSeparators(pasta));
            CriaLog();
        }
    });
    // Copies of the log that a killed program left behind go now; an open window's copy is only written when its
    // run ends, so nothing is lost when another window's copy goes too.
    for (const QString &sobra :
         QDir(PastaPrograma()).entryList({QStringLiteral("AtualizaXMLXProd_TMP_*.XML")}, QDir::Files))
        QFile::remove(PastaPrograma() + sobra);
    // The log exists with the window, so a run started before the folder field was ever left has one.
    CriaLog();
}

TfrmAtualizaDados::~TfrmAtualizaDados()
{
    m_modeloLog->SetDataSet(nullptr);
    QFile::remove(m_arquivoLog);
}

void TfrmAtualizaDados::FormCreate()
{
    sPvAut = QStringLiteral("N");
    for (const QString &argumento : QCoreApplication::arguments().mid(1)) {
        const QString maiusculo = argumento.toUpper();
        if (maiusculo.contains(QLatin1String("/AUT=")))
            sPvAut = maiusculo.mid(maiusculo.indexOf(QLatin1Char('=')) + 1);
    }
    m_valoresInutilizaveis.clear();
    if (SemAtendente()) {
        // Nobody is there to type the values again: a row that cannot be used stays for someone to mend, and an
        // automatic run does not start on guessed values (a scheduled run works on its schedule's own values).
        m_valoresInutilizaveis = RestauraSemAtendente();
        if (sPvAut != QLatin1String("S"))
            m_valoresInutilizaveis.clear();
    } else {
        try {
            RestauraDefault(this, pnlGeral, 0);
        } catch (const Exception &e) {
            Erro(e.Message());
        }
    }
    if (sPvAut == QLatin1String("S")) {
        m_logAnterior = ValorDaCadeia(kVariavelLogAnterior);
        CriaLog();
        m_inicioPendente = true;
        QMetaObject::invokeMethod(
            this,
            [this]() {
                if (std::exchange(m_inicioPendente, false))
                    btnExecutarClick();
            },
            Qt::QueuedConnection);
    }
}

bool TfrmAtualizaDados::SemAtendente() const
{
    return sPvAut == QLatin1String("S") ||
           (!m_apl.MenuLoginAutomatico().isEmpty() && !m_apl.ProcessoLoginAutomatico().isEmpty());
}

QString TfrmAtualizaDados::ValoresSalvos() const
{
    return QStringLiteral("GER_DEFAULT, tela %1, usuário %2, empresa %3, revenda %4")
        .arg(objectName())
        .arg(m_apl.Usuario())
        .arg(m_apl.Empresa())
        .arg(m_apl.Revenda());
}

QString TfrmAtualizaDados::ValoresDaExecucao() const
{
    if (sPvAut == QLatin1String("S"))
        return QStringLiteral("valores salvos: ") + ValoresSalvos();
    return QStringLiteral("agenda: GER_AGENDAMENTO, menu %1, contador %2")
        .arg(m_apl.MenuLoginAutomatico(), m_apl.ProcessoLoginAutomatico());
}

QString TfrmAtualizaDados::RestauraSemAtendente()
{
    const QString inicio = QStringLiteral("Os valores salvos (%1) não podem ser usados pela execução automática: ")
                               .arg(ValoresSalvos());
    const QString fim = QStringLiteral(". Nenhum XML foi processado; corrija-os na tela.");
    QString config;
    try {
        if (!LeDefault(this, 0, config))
            return QString(); // nothing saved: the run finds no folder, as always
    } catch (const Exception &e) {
        return inicio + e.Message() + fim;
    }
    // The dates as the window writes them, dd/mm/yyyy with the time only when it is not midnight.
    static const QRegularExpression formato(
        QStringLiteral(R"(^\d{2}/\d{2}/\d{4}(?: \d{1,2}:\d{2}(?::\d{2})?)?$)"));
    QStringList problemas;
    for (const TDatePicker *campo : {edtDataIni, edtDataFim}) {
        QString valor;
        TDateTime dia = 0;
        if (!ValorDefault(config, campo->objectName(), valor))
            problemas << QStringLiteral("%1 ausente").arg(campo->objectName());
        else if (!formato.match(valor).hasMatch() || !TextoParaData(valor, dia))
            problemas << QStringLiteral("%1 = \"%2\": data inválida (esperado dd/mm/aaaa)")
                             .arg(campo->objectName(), valor);
        else if (std::floor(dia) <= 0)
            problemas << QStringLiteral("%1 = \"%2\": data ausente").arg(campo->objectName(), valor);
    }
    if (!problemas.isEmpty())
        return inicio + problemas.join(QStringLiteral("; ")) + fim;
    try {
        DefaultToObjeto(this, pnlGeral, config);
    } catch (const Exception &e) {
        return inicio + e.Message() + fim;
    }
    return QString();
}

void TfrmAtualizaDados::Erro(const QString &texto, QWidget *foco)
{
    Dialogos().Mensagem(QString(), texto, TMsgDlgType::mtError, mbOK, mbOK);
    if (!foco || !foco->isEnabled() || !foco->isVisible())
        return;
    foco->setFocus();
    // An empty date's mask leaves the cursor after its last place, where the digits typed next would be dropped.
    if (auto *dia = qobject_cast<TDatePicker *>(foco))
        dia->Edit()->setCursorPosition(0);
}

void TfrmAtualizaDados::CriaLog()
{
    const QString anterior = m_arquivoLog;
    m_arquivoLog = PastaPrograma() + QStringLiteral("AtualizaXMLXProd_TMP_%1%2%3%4.XML")
                                         .arg(m_apl.Empresa())
                                         .arg(m_apl.Revenda())
                                         .arg(m_apl.Usuario())
                                         .arg(AgoraLocal().toString(QStringLiteral("HHmmss")));
    if (!anterior.isEmpty() && anterior != m_arquivoLog)
        QFile::remove(anterior);
    QFile::remove(m_arquivoLog);
    m_modeloLog->SetDataSet(nullptr);
    cdsLog->Close();
    cdsLog->DefineCampos({{QStringLiteral("LINHA"), TFieldType::ftString, 3000}});
    cdsLog->CreateDataSet();
    // Not unique: two equal lines are two events, and the log must show every one of them.
    cdsLog->AddIndex(QStringLiteral("IDX_LINHA"), QStringLiteral("LINHA"), false);
    cdsLog->SetLogChanges(false);
    m_modeloLog->SetDataSet(cdsLog);
    m_modeloLog->RemoveColunas();
    m_modeloLog->AdicionaColuna({QStringLiteral("LINHA"), QStringLiteral("LINHA"), QStringLiteral("Mensagem"),
                                 QString(), true});
}

void TfrmAtualizaDados::EsvaziaLog()
{
    m_modeloLog->SetDataSet(nullptr);
    cdsLog->Close();
    cdsLog->CreateDataSet();
    m_modeloLog->SetDataSet(cdsLog);
}

void TfrmAtualizaDados::AdicionaLog(const QString &linha)
{
    QString causa;
    if (SemTela() && !m_saidaPerdida && !EscreveSaida(linha, &causa)) {
        // Said once: the run goes on, and its log is saved beside the program when the files are done.
        m_saidaPerdida = true;
        EscreveErro(QStringLiteral("Não foi possível escrever na saída padrão: %1; as linhas do log desta execução "
                                   "não foram registradas ali.")
                        .arg(causa));
    }
    try {
        cdsLog->Append();
        cdsLog->FieldByName(QStringLiteral("LINHA"))->SetAsString(linha.left(3000));
        cdsLog->Post();
    } catch (const Exception &) {
        // the line was already written to the standard output when there is no display; the grid goes on
        cdsLog->Cancel();
    }
    m_pintura->logPendente = true;
    Pinta(false);
}

void TfrmAtualizaDados::Pinta(bool sempre)
{
    Pintura &p = *m_pintura;
    if (!sempre && p.emLote && p.relogio.isValid() && p.relogio.elapsed() < Pintura::kIntervaloMs)
        return;
    p.relogio.start();
    if (p.progressoPendente) {
        p.progressoPendente = false;
        cxProgressBar->setVisible(true);
        if (!p.texto.isEmpty())
            cxProgressBar->setFormat(p.texto);
        cxProgressBar->setRange(0, p.maximo);
        cxProgressBar->setValue(p.posicao);
    }
    if (p.logPendente) {
        p.logPendente = false;
        const int primeira = m_modeloLog->Acrescenta();
        for (int linha = primeira; linha < m_modeloLog->rowCount(); ++linha)
            grdLog->resizeRowToContents(linha);
        // The grid lays new rows out and repaints them on a timer of its own, and a wait on the database runs no
        // timers: laid out now, the lines of the files done show during such a wait too.
        if (primeira < m_modeloLog->rowCount())
            grdLog->doItemsLayout();
    }
}

QStringList TfrmAtualizaDados::LinhasLog() const
{
    QStringList linhas;
    if (!cdsLog->Active())
        return linhas;
    const int atual = cdsLog->RecNo();
    for (cdsLog->First(); !cdsLog->Eof(); cdsLog->Next())
        linhas << cdsLog->FieldByName(QStringLiteral("LINHA"))->AsString();
    cdsLog->SetRecNo(atual);
    return linhas;
}

bool TfrmAtualizaDados::CriaDiretorio(const QString &pasta)
{
    struct stat info;
    if (::stat(QFile::encodeName(pasta).constData(), &info) == 0 && S_ISDIR(info.st_mode))
        return true;
    // A folder the user cannot enter hides whether its subfolder exists: that is the folder's fault, not a
    // subfolder that could not be created.
    if (errno != ENOENT && errno != ENOTDIR) {
        m_codigoSaida = kSaidaPastaIlegivel;
        Erro(MensagemPastaIlegivel(QFileInfo(QDir::cleanPath(pasta)).path(),
                                   QString::fromLocal8Bit(std::strerror(errno))),
             edtDirEntradaXML);
        return false;
    }
    if (QDir().mkpath(pasta))
        return true;
    m_codigoSaida = kSaidaSubpastaNaoCriada;
    Erro(QStringLiteral("Não conseguiu criar ") + pasta);
    return false;
}

bool TfrmAtualizaDados::ValidaCampos()
{
    const QString pasta = TAtualizaXProd::NormalizaPasta(edtDirEntradaXML->text());
    if (pasta.isEmpty() || !QDir(pasta).exists()) {
        m_codigoSaida = kSaidaPastaInvalida;
        QString texto = QStringLiteral("Informe um diretório de entrada válido.");
        if (SemAtendente())
            texto += QLatin1Char(' ') + MotivoPastaInvalida(pasta, ValoresDaExecucao());
        Erro(texto, edtDirEntradaXML);
        return false;
    }
    QList<qint64> revendas;
    if (edtRevendas->text().trimmed().isEmpty() || !RevendasDoTexto(edtRevendas->text(), m_apl.Revenda(), revendas)) {
        m_codigoSaida = kSaidaSemRevendas;
        Erro(QStringLiteral("Informe as revendas."), edtRevendas);
        return false;
    }
    // A period without a date, or reversed, matches no invoice: every file would be rejected and moved away.
    for (TDatePicker *dia : {edtDataIni, edtDataFim}) {
        if (dia->Date() != 0)
            continue;
        m_codigoSaida = kSaidaPeriodoInvertido;
        Erro(QStringLiteral("Informe o período p/ a atualização: falta a data %1.")
                 .arg(dia == edtDataIni ? QStringLiteral("inicial") : QStringLiteral("final")),
             dia);
        return false;
    }
    if (edtDataIni->Date() > edtDataFim->Date()) {
        m_codigoSaida = kSaidaPeriodoInvertido;
        Erro(QStringLiteral("Período inválido: a data inicial (%1) é posterior à data final (%2).")
                 .arg(FromDateTime(edtDataIni->Date()).date().toString(QStringLiteral("dd/MM/yyyy")),
                      FromDateTime(edtDataFim->Date()).date().toString(QStringLiteral("dd/MM/yyyy"))),
             edtDataIni);
        return false;
    }
    return CriaDiretorio(TAtualizaXProd::DirXMLLidos(pasta)) && CriaDiretorio(TAtualizaXProd::DirXMLNaoLidos(pasta));
}

void TfrmAtualizaDados::HabilitaControles(bool habilitar)
{
    for (QWidget *w : {static_cast<QWidget *>(btnExecutar), static_cast<QWidget *>(btnLimpar),
                       static_cast<QWidget *>(spbSelRevenda), static_cast<QWidget *>(edtDirEntradaXML),
                       static_cast<QWidget *>(btnDirEntradaXML), static_cast<QWidget *>(edtDataIni),
                       static_cast<QWidget *>(edtDataFim), static_cast<QWidget *>(btnSalvarLog),
                       static_cast<QWidget *>(btnImprimir), static_cast<QWidget *>(btnFechar)})
        w->setEnabled(habilitar);
}

void TfrmAtualizaDados::Progresso(const QString &texto, int posicao, int maximo)
{
    Pintura &p = *m_pintura;
    if (!texto.isEmpty())
        p.texto = texto;
    p.posicao = posicao;
    p.maximo = maximo;
    p.progressoPendente = true;
    Pinta(false);
}

void TfrmAtualizaDados::btnExecutarClick()
{
    // A second run cannot start while one is under way (the window keeps handling events between files).
    if (m_executando)
        return;
    m_executando = true;
    m_fechamento = TFechamento::Nenhum;
    // The last run's hint and end bar name its folder: a new run, refused or not, starts without them.
    lblDicas->clear();
    cxProgressBar->setVisible(false);
    ProcessaXMLs();
    m_executando = false;
    if (FechaAposExecucao())
        return;
    if (!isVisible() && !ProgramaLigado())
        return;
    HabilitaControles(true);
}

bool TfrmAtualizaDados::PedeFechamento(bool programa)
{
    return SolicitaFechamento(programa ? TFechamento::Programa : TFechamento::Janela);
}

bool TfrmAtualizaDados::SolicitaFechamento(TFechamento pedido)
{
    if (std::exchange(m_inicioPendente, false)) {
        // The automatic run was about to start: it never does, and the program's status says it was broken off.
        m_codigoSaida = kSaidaFechamento;
        Q_EMIT ExecucaoInterrompida(m_codigoSaida);
        return false;
    }
    if (!ProcessandoArquivos())
        return false;
    const bool primeiro = m_fechamento == TFechamento::Nenhum;
    m_fechamento = std::max(m_fechamento, pedido);
    if (primeiro)
        AnunciaFechamento();
    return true;
}

void TfrmAtualizaDados::AnunciaFechamento()
{
    // The file in hand may wait up to [TEMPO_LOCK] seconds for an invoice held elsewhere, and the window will be gone
    // when the run ends: it says now what happens and where the log goes.
    lblDicas->setText(QStringLiteral("Fechamento solicitado: a execução termina quando o XML em andamento for concluído "
                                     "(após a espera pela nota em uso, se houver); nenhum outro XML será processado.\n"
                                     "O log desta execução será salvo em [%1].")
                          .arg(NomeLogAutomatico()));
    if (!TelaPerdida())
        lblDicas->repaint();
}

bool TfrmAtualizaDados::eventFilter(QObject *objeto, QEvent *evento)
{
    if (objeto != grdLog->viewport() || evento->type() != QEvent::ToolTip)
        return QWidget::eventFilter(objeto, evento);
    auto *ajuda = static_cast<QHelpEvent *>(evento);
    const QModelIndex linha = grdLog->indexAt(ajuda->pos());
    if (!linha.isValid()) {
        QToolTip::hideText();
        return true;
    }
    QToolTip::showText(ajuda->globalPos(), Qt::convertFromPlainText(linha.data().toString(), Qt::WhiteSpaceNormal),
                       grdLog->viewport(), grdLog->visualRect(linha));
    return true;
}

void TfrmAtualizaDados::keyPressEvent(QKeyEvent *evento)
{
    // Ctrl+F4 closes the window as its own close box does (an MDI child's close on the desktops the clerks know);
    // during a run that close is refused and ends the run.
    if (evento->key() == Qt::Key_F4 && (evento->modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier) {
        if (auto *moldura = qobject_cast<QMdiSubWindow *>(parentWidget()))
            moldura->close();
        else
            close();
        return;
    }
    // "Executar" is the window's default button: Enter in a field runs it; a focused button takes Enter itself.
    const bool enter = evento->key() == Qt::Key_Return || evento->key() == Qt::Key_Enter;
    if (!enter || (evento->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) {
        QWidget::keyPressEvent(evento);
        return;
    }
    auto *botao = qobject_cast<QAbstractButton *>(focusWidget());
    if (!botao || !isAncestorOf(botao))
        botao = btnExecutar;
    if (botao->isEnabled())
        botao->click();
}

void TfrmAtualizaDados::closeEvent(QCloseEvent *evento)
{
    // Freeing the window under its own run would leave the run writing into a log that is gone.
    if (PedeFechamento(false)) {
        evento->ignore();
        return;
    }
    QWidget::closeEvent(evento);
}

bool TfrmAtualizaDados::FechaAposExecucao()
{
    const TFechamento fechamento = std::exchange(m_fechamento, TFechamento::Nenhum);
    if (fechamento == TFechamento::Nenhum)
        return false;
    if (fechamento >= TFechamento::Programa && ProgramaLigado()) {
        Q_EMIT EncerraPrograma(m_codigoSaida);
        return true;
    }
    Q_EMIT ExecucaoInterrompida(m_codigoSaida);
    if (auto *moldura = qobject_cast<QMdiSubWindow *>(parentWidget()))
        moldura->close();
    else
        close();
    return true;
}

void TfrmAtualizaDados::EsperaBanco()
{
    // The lines of the files already done are on screen before the wait, not only after it.
    Pinta(true);
    auto *moldura = qobject_cast<QMdiSubWindow *>(parentWidget());
    const SoAJanela soAJanela(moldura ? static_cast<QWidget *>(moldura) : this);
    // Timers and sockets wait too: the program's timers reach the database, and a stop signal is seen between files.
    ProcessaEventos(QEventLoop::X11ExcludeTimers | QEventLoop::ExcludeSocketNotifiers | QEventLoop::WaitForMoreEvents);
}

void TfrmAtualizaDados::ProcessaEventos(QEventLoop::ProcessEventsFlags flags)
{
    if (!ProcessaEventosDaTela(flags))
        SolicitaFechamento(TFechamento::Tela);
}

void TfrmAtualizaDados::EncerraAutomatico()
{
    if (sPvAut == QLatin1String("S") && SemTela() && ProgramaLigado())
        Q_EMIT EncerraPrograma(m_codigoSaida);
}

bool TfrmAtualizaDados::ProcessandoArquivos() const
{
    return m_processandoArquivos || m_entregando;
}

bool TfrmAtualizaDados::ProgramaLigado() const
{
    return isSignalConnected(QMetaMethod::fromSignal(&TfrmAtualizaDados::EncerraPrograma));
}

void TfrmAtualizaDados::Encerra(int codigo)
{
    if (ProgramaLigado())
        Q_EMIT EncerraPrograma(codigo);
    else
        close();
}

void TfrmAtualizaDados::ProcessaXMLs()
{
    m_codigoSaida = 0;
    m_saidaPerdida = false;
    m_logAutomatico.clear();
    m_nomeLog.clear();
    // The job counts what this folder holds once it has ended, also after a run refused before its first file.
    const QString pasta = TAtualizaXProd::NormalizaPasta(edtDirEntradaXML->text());
    RelataPastaDaExecucao(pasta);
    if (!PodeIniciar()) {
        EncerraAutomatico();
        return;
    }
    HabilitaControles(false);
    // Two runs on one folder would race for the same files: the second leaves everything as it is.
    TTravaPasta trava;
    if (!trava.Trava(pasta)) {
        m_codigoSaida = trava.Ocupada() ? kSaidaPastaOcupada : kSaidaPastaIlegivel;
        Erro(trava.Ocupada()
                 ? QStringLiteral("A pasta [%1] está sendo processada por outra execução do programa.").arg(pasta)
                 : MensagemPastaIlegivel(pasta, trava.Erro()),
             edtDirEntradaXML);
        EncerraAutomatico();
        return;
    }
    // Here the database client has loaded and put its own handlers in place: ours replace them.
    InstalaParadaPorSinal();
    EsvaziaLog();
    // A copy started after a full batch shows, saves and prints only its own lines: the first line says where the
    // earlier ones are (that log names the one before it, and so on).
    if (!m_logAnterior.isEmpty())
        AdicionaLog(QStringLiteral("Continuação da execução anterior: as linhas dos XMLs já processados estão no log [%1].")
                        .arg(std::exchange(m_logAnterior, QString())));
    const TFiltroAtualizacao filtro = FiltroDaTela();
    const TAtualizaXProd::Resultado r = ExecutaTarefa(filtro);
    // Nothing touches the folder from here on: the next copy takes it as soon as it starts, and a scheduler's next
    // start is not refused while this run's last message waits for someone to close it.
    trava.Libera();
    MostraFimDaTarefa(filtro.pasta);
    if (EncerraInterrompida(r))
        return;
    ConcluiExecucao(r, pasta);
}

bool TfrmAtualizaDados::PodeIniciar()
{
    if (SemAtendente() && (!m_valoresInutilizaveis.isEmpty() || edtDataIni->Date() == 0 || edtDataFim->Date() == 0)) {
        // A run nobody attends on values it cannot use would move every file away as not matching anything.
        m_codigoSaida = kSaidaValoresSalvos;
        Erro(!m_valoresInutilizaveis.isEmpty()
                 ? m_valoresInutilizaveis
                 : QStringLiteral("Os valores da execução automática (%1) não têm %2. Nenhum XML foi processado.")
                       .arg(ValoresSalvos(), edtDataIni->Date() == 0 ? QStringLiteral("data inicial (edtDataIni ausente)")
                                                                     : QStringLiteral("data final (edtDataFim ausente)")));
        return false;
    }
    // The checks come while the controls can still take the focus their messages give them.
    return ValidaCampos();
}

TFiltroAtualizacao TfrmAtualizaDados::FiltroDaTela() const
{
    TFiltroAtualizacao filtro;
    filtro.pasta = edtDirEntradaXML->text();
    if (edtDataIni->Date() != 0)
        filtro.dataIni = FromDateTime(edtDataIni->Date()).date();
    if (edtDataFim->Date() != 0)
        filtro.dataFim = FromDateTime(edtDataFim->Date()).date();
    QList<qint64> revendas;
    RevendasDoTexto(edtRevendas->text(), m_apl.Revenda(), revendas);
    for (qint64 r : revendas)
        filtro.revendas << static_cast<int>(r);
    filtro.jaMantidos = MantidosDaCadeia();
    filtro.jaGravou = GravouNaCadeia();
    return filtro;
}

TAtualizaXProd::Resultado TfrmAtualizaDados::ExecutaTarefa(const TFiltroAtualizacao &filtro)
{
    TAtualizaXProd tarefa(m_conexao, m_apl);
    tarefa.AdicionaLog = [this](const QString &linha) { AdicionaLog(linha); };
    tarefa.Progresso = [this](const QString &texto, int posicao, int maximo) { Progresso(texto, posicao, maximo); };
    tarefa.ProcessaMensagens = [this]() { ProcessaEventos(); };
    tarefa.Assentado = RelataArquivoAssentado;
    tarefa.Interrompe = [this]() {
        if (SinalParada() != 0)
            return MotivoParada();
        return MotivoFechamento();
    };
    m_pintura->emLote = true;
    m_processandoArquivos = true;
    // The program's own guard (the lines saved wherever the display goes) takes over again after the files.
    const TGuardaPerdaTela guardaDaExecucao([this] {
        m_fechamento = TFechamento::Tela;
        AdicionaLog(QStringLiteral("Processamento interrompido (%1) sem concluir o XML em andamento: ele e os XMLs "
                                   "restantes ficam na pasta para a próxima execução.")
                        .arg(MotivoTelaPerdida()));
        GuardaLogDoFechamento(MotivoTelaPerdida());
    });
    TAtualizaXProd::Resultado r;
    {
        std::optional<TEsperaBanco> espera;
        if (RespondeDuranteEspera)
            espera.emplace([this]() { EsperaBanco(); });
        r = tarefa.ProcessaXMLs(filtro);
    }
    m_processandoArquivos = false;
    m_pintura->emLote = false;
    return r;
}

QString TfrmAtualizaDados::MotivoFechamento() const
{
    switch (m_fechamento) {
    case TFechamento::Programa: return QStringLiteral("fechamento do programa solicitado");
    case TFechamento::Janela: return QStringLiteral("fechamento da janela solicitado");
    case TFechamento::Tela: return MotivoTelaPerdida();
    case TFechamento::Nenhum: break;
    }
    return QString();
}

void TfrmAtualizaDados::MostraFimDaTarefa(const QString &pasta)
{
    Pinta(true);
    if (m_saidaPerdida)
        GuardaLogSemSaida();
    Progresso(QStringLiteral("Fim de Processamento"), 100, 100);
    lblDicas->setText(QStringLiteral("Os XMLs processados forão movidos:\n OK para   [") +
                      TAtualizaXProd::DirXMLLidos(pasta) + QStringLiteral("].\n Erro para [") +
                      TAtualizaXProd::DirXMLNaoLidos(pasta) + QStringLiteral("]."));
    try {
        cdsLog->SaveToFile(m_arquivoLog);
    } catch (const Exception &) {
        // the temporary copy of the log is a convenience; the run's result stands without it
    }
}

bool TfrmAtualizaDados::EncerraInterrompida(const TAtualizaXProd::Resultado &r)
{
    if (const int sinal = SinalParada(); sinal != 0) {
        // The program was asked to end (also when the signal came during the last file): it does, with or without
        // a display, once the file in hand is settled, and no dialog waits for anyone.
        m_codigoSaida = StatusDaExecucao({.sinal = sinal});
        if (SemTela())
            // The files that left the folder: one kept there (the file in hand when the stop cut it) is among the
            // others that stay.
            Erro(QStringLiteral("Processo interrompido (%1): %2 XMLs processados, os demais ficam na pasta.")
                     .arg(MotivoParada())
                     .arg(r.movidos + r.sumidos));
        else if (ParadaPorFechamento())
            // A close passed on by the copy before: nobody reads this window, which goes with the program.
            GuardaLogDoFechamento(MotivoParada());
        if (ProgramaLigado())
            Q_EMIT EncerraPrograma(m_codigoSaida);
        return true;
    }
    if (m_fechamento == TFechamento::Nenhum)
        return false;
    // Whoever closed the window reads no last message and gets no next copy: the log stays beside the program, and
    // the status says the run was broken off.
    m_codigoSaida = kSaidaFechamento;
    GuardaLogDoFechamento(MotivoFechamento());
    return true;
}

void TfrmAtualizaDados::GuardaLogDoFechamento(const QString &motivo)
{
    try {
        SalvaLogAutomatico();
        // The window is about to go: the terminal or scheduler that started the program still finds where.
        if (!m_logAutomatico.isEmpty())
            EscreveErro(QStringLiteral("Execução interrompida (%1): o log desta execução foi salvo em [%2].")
                            .arg(motivo, m_logAutomatico));
    } catch (const Exception &e) {
        EscreveErro(QStringLiteral("O log desta execução não pôde ser salvo: %1").arg(e.Message()));
    }
}

void TfrmAtualizaDados::ConcluiExecucao(const TAtualizaXProd::Resultado &r, const QString &pasta)
{
    if (!r.erroPasta.isEmpty()) {
        m_codigoSaida = kSaidaPastaIlegivel;
        Erro(MensagemPastaIlegivel(pasta, r.erroPasta), edtDirEntradaXML);
        EncerraAutomatico();
        return;
    }
    // What stays in the folder after a failure of the database: the file in hand and every one after it.
    const int ficaram = r.bancoPerdido ? TAtualizaXProd::ContaXMLs(pasta) : r.mantidos + r.naoMovidos;
    AnotaMantidosDaCadeia(r.mantidas);
    AnotaGravouNaCadeia(r.gravou);
    TDesfechoExecucao desfecho;
    desfecho.bancoPerdido = r.bancoPerdido;
    desfecho.mantidos = r.mantidos;
    desfecho.naoMovidos = r.naoMovidos + r.sumidos;
    m_codigoSaida = StatusDaExecucao(desfecho);
    QStringList falhas = FalhasDaExecucao(r, pasta, ficaram);
    if (r.loteCheio && !r.bancoPerdido) {
        const TEntrega entrega = Reinicia();
        if (entrega != TEntrega::Falhou && entrega != TEntrega::FalhaBanco)
            return;
        // A database that fails as the values are saved (a server gone) is the database's failure, not the program's
        // folder's: the files left wait for the next run all the same.
        if (entrega == TEntrega::FalhaBanco) {
            desfecho.bancoPerdido = true;
            falhas << QStringLiteral("Falha do banco de dados: %1 XML(s) ficaram na pasta para a próxima execução; o "
                                     "programa não foi reiniciado.")
                          .arg(TAtualizaXProd::ContaXMLs(pasta));
        } else {
            desfecho.reinicioFalhou = true;
            falhas << QStringLiteral("O processamento dos XMLs restantes não pôde continuar: o programa não foi "
                                     "reiniciado.");
        }
        m_codigoSaida = StatusDaExecucao(desfecho);
        // The log saved for the next copy would read as a finished hand-over: it ends with why there is none.
        AdicionaLog(falhas.last());
        AtualizaLogAutomatico();
    }
    if (falhas.isEmpty())
        Dialogos().Mensagem(QString(), QStringLiteral("Processo Concluído."), TMsgDlgType::mtInformation, mbOK, mbOK);
    else
        Erro(falhas.join(QLatin1Char('\n')));
    // Without a display nobody can close the program: an automatic run ends it when its work is done.
    EncerraAutomatico();
}

QStringList TfrmAtualizaDados::FalhasDaExecucao(const TAtualizaXProd::Resultado &r, const QString &pasta, int ficaram)
{
    QStringList falhas;
    if (r.bancoPerdido)
        falhas << QStringLiteral("Falha do banco de dados: %1 XML(s) ficaram na pasta para a próxima execução.")
                      .arg(ficaram);
    else if (r.mantidos > 0)
        // Files that were not at fault (one that could not be read, an invoice in use elsewhere) wait for the next
        // run, and the others were done.
        falhas << QStringLiteral("%1 XML(s) ficaram na pasta para a próxima execução.").arg(r.mantidos);
    // Where the files are, as looked at after the failure: a file deleted, or a folder renamed, left nothing.
    if (r.naoMovidos > 0)
        falhas << QStringLiteral("%1 XML(s) não puderam ser movidos e ficaram na pasta.").arg(r.naoMovidos);
    if (r.sumidos > 0)
        falhas << QStringLiteral("%1 XML(s) não puderam ser movidos e não estão mais na pasta [%2].")
                      .arg(r.sumidos)
                      .arg(pasta);
    return falhas;
}

const QString &TfrmAtualizaDados::NomeLogAutomatico()
{
    // Named by the moment it is first needed: a close may say the name before the log is saved, or after, and the
    // file saved is always the one it named.
    if (m_nomeLog.isEmpty())
        m_nomeLog = PastaPrograma() + QStringLiteral("LogAutomatico_") +
                    AgoraLocal().toString(QStringLiteral("yyyyMMddHHmmsszzz")) + QStringLiteral(".log");
    return m_nomeLog;
}

void TfrmAtualizaDados::SalvaLogAutomatico()
{
    const QStringList linhas = LinhasLog();
    if (linhas.isEmpty() || !m_logAutomatico.isEmpty())
        return;
    const QString arquivo = NomeLogAutomatico();
    GravaLinhasArquivoTexto(arquivo, linhas);
    m_logAutomatico = arquivo;
}

void TfrmAtualizaDados::GuardaLogSemSaida()
{
    try {
        SalvaLogAutomatico();
        EscreveErro(QStringLiteral("O log desta execução foi salvo em [%1].").arg(m_logAutomatico));
    } catch (const Exception &e) {
        EscreveErro(QStringLiteral("O log desta execução também não pôde ser salvo: %1").arg(e.Message()));
    }
}

TfrmAtualizaDados::TEntrega TfrmAtualizaDados::Reinicia()
{
    // Until the next copy is started a close is refused and remembered, as during the files: it ends the chain.
    m_entregando = true;
    const TEntrega entrega = EntregaProximaCopia();
    m_entregando = false;
    if (entrega != TEntrega::Iniciada)
        return entrega;
    // This copy's status still tells how its own batch went. Without a display nothing reaches it from here on but a
    // stop, which is the job's and goes on to the next copy: the job hears the status now, not at this copy's end,
    // which a loaded machine may take seconds to reach. On a display a close of its windows up to its end is its own
    // (AtendeFechamentoAposEntrega), and the status goes with the end.
    if (SemTela())
        RelataFimCopia(m_codigoSaida);
    Encerra(m_codigoSaida);
    return entrega;
}

TfrmAtualizaDados::TEntrega TfrmAtualizaDados::EntregaProximaCopia()
{
    // The display lost from the saving of the log until the next copy is started, where Qt ends the program itself,
    // ends the chain as a close at that moment does, its saved log saying so.
    const TGuardaPerdaTela guardaDaEntrega([this] { InterrompeEntrega(MotivoTelaPerdida()); });
    try {
        SalvaLogAutomatico();
        // The text a refusal leaves is the save's own, not an earlier statement's of the run.
        m_conexao.SetMensagemErro(QString());
        GravaDefault(this, pnlGeral, true, 0, QString());
    } catch (const EDatabaseError &e) {
        AdicionaLog(QStringLiteral("Erro: Não foi possível gravar os valores da tela (GER_DEFAULT) para a próxima "
                                   "cópia do programa, falha do banco de dados: ") +
                    CausaFalhaValores(m_conexao, e.Message()));
        return TEntrega::FalhaBanco;
    } catch (const Exception &e) {
        AdicionaLog(QStringLiteral("Erro: ") + e.Message());
        return TEntrega::Falhou;
    }
    // The same session goes on in the new copy: user, company and branch on the command line, the password in
    // its environment, where other local users cannot read it.
    const QStringList argumentos{QStringLiteral("/USU=") + m_apl.LoginUsuario(),
                                 QStringLiteral("/EMP=%1").arg(m_apl.Empresa()),
                                 QStringLiteral("/REV=%1").arg(m_apl.Revenda()), QStringLiteral("/AUT=S")};
    QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
    ambiente.insert(QStringLiteral("OMBREXA_SENHA_REINICIO"), m_apl.sPbSenhaUsuario());
    ambiente.insert(QLatin1String(kVariavelLogAnterior), m_logAutomatico);
    ambiente.insert(QString::fromLatin1(kVariavelDataProcessamento),
                    FromDateTime(m_apl.DataProcessamento()).date().toString(Qt::ISODate));
    // Saving the log and the values takes a while: a close that came meanwhile may still wait in the queue.
    TomaFechamentos();
    // A stop or a close that came meanwhile means no next copy.
    if (const int sinal = SinalParada(); sinal != 0) {
        m_codigoSaida = CodigoSaidaSinal(sinal);
        const TEntrega entrega = InterrompeEntrega(MotivoParada());
        if (ProgramaLigado())
            Q_EMIT EncerraPrograma(m_codigoSaida);
        return entrega;
    }
    if (m_fechamento != TFechamento::Nenhum) {
        m_codigoSaida = kSaidaFechamento;
        return InterrompeEntrega(MotivoFechamento());
    }
    if (!LancadorReinicio()(QCoreApplication::applicationFilePath(), argumentos, ambiente)) {
        AdicionaLog(QStringLiteral("Erro: Não foi possível reiniciar o programa [%1].")
                        .arg(QCoreApplication::applicationFilePath()));
        return TEntrega::Falhou;
    }
    // The windows go at once. A close that came before they went, or that a window manager sends from a frame it
    // still shows a moment (up to this copy's end, see ExecutaPrograma), is passed on to the next copy as the stop it
    // is: the chain ends there, with a stop's status.
    if (!SemTela()) {
        EntregaIniciada(m_logAutomatico);
        window()->hide();
        TomaFechamentos();
        if (AtendeFechamentoAposEntrega(MotivoFechamento()))
            m_codigoSaida = kSaidaFechamento;
        m_fechamento = TFechamento::Nenhum;
    }
    return TEntrega::Iniciada;
}

TfrmAtualizaDados::TEntrega TfrmAtualizaDados::InterrompeEntrega(const QString &motivo)
{
    GuardaAoPerderTela() = nullptr;
    AdicionaLog(QStringLiteral("Processamento interrompido (%1): o programa não será reiniciado; os XMLs restantes "
                               "ficam na pasta para a próxima execução.")
                    .arg(motivo));
    // The log gets the line that says why the chain ended here. A close (the display's loss among them) names it on
    // standard error, as every close does: the windows go with it.
    if (AtualizaLogAutomatico() && (SinalParada() == 0 || ParadaPorFechamento()))
        EscreveErro(QStringLiteral("Execução interrompida (%1): o programa não será reiniciado; o log desta execução "
                                   "foi salvo em [%2].")
                        .arg(motivo, m_logAutomatico));
    return TEntrega::Interrompida;
}

bool TfrmAtualizaDados::AtualizaLogAutomatico()
{
    // Not saved yet when saving it failed as the hand-over began.
    try {
        if (m_logAutomatico.isEmpty())
            SalvaLogAutomatico();
        else
            GravaLinhasArquivoTexto(m_logAutomatico, LinhasLog());
        return !m_logAutomatico.isEmpty();
    } catch (const Exception &e) {
        EscreveErro(QStringLiteral("O log desta execução não pôde ser salvo: %1").arg(e.Message()));
        return false;
    }
}

void TfrmAtualizaDados::TomaFechamentos()
{
    TomaEventosDaTela();
    if (TelaPerdida())
        SolicitaFechamento(TFechamento::Tela);
}

void TfrmAtualizaDados::btnFecharClick()
{
    Encerra(0);
}

void TfrmAtualizaDados::spbSelRevendaClick()
{
    TSelecaoRevendas selecao;
    if (SelecionaRevendas(m_conexao.SQLConnection, m_apl.Empresa(), m_apl.Revenda(), edtRevendas->text(), selecao))
        edtRevendas->setText(selecao.texto);
    if (edtRevendas->text().isEmpty())
        edtRevendas->setText(QString::number(m_apl.Revenda()));
}

void TfrmAtualizaDados::LimpaControlesFiltro(QWidget *container)
{
    for (QObject *filho : container->children()) {
        if (auto *edit = qobject_cast<QLineEdit *>(filho))
            edit->clear();
        else if (auto *picker = qobject_cast<TDatePicker *>(filho))
            picker->Clear();
        else if (auto *marca = qobject_cast<QCheckBox *>(filho))
            marca->setChecked(false);
        else if (auto *numero = qobject_cast<QSpinBox *>(filho))
            numero->setValue(0);
        else if (auto *combo = qobject_cast<QComboBox *>(filho))
            combo->setCurrentIndex(combo->count() > 0 ? 0 : -1);
        else if (qobject_cast<QGroupBox *>(filho) || qobject_cast<QTabWidget *>(filho) ||
                 (filho->isWidgetType() && qobject_cast<QWidget *>(filho)->metaObject() == &QWidget::staticMetaObject))
            LimpaControlesFiltro(static_cast<QWidget *>(filho));
    }
}

void TfrmAtualizaDados::btnLimparClick()
{
    LimpaControlesFiltro(pnlGeral);
    edtDirEntradaXML->clear();
    EsvaziaLog();
    // The last run's hint and end bar belong to that run.
    lblDicas->clear();
    cxProgressBar->setVisible(false);
}

void TfrmAtualizaDados::btnSalvarLogClick(const QString &arquivoEscolhido)
{
    const QStringList linhas = LinhasLog();
    if (linhas.isEmpty()) {
        Erro(QStringLiteral("O Log está vazio, não há o que salvar."));
        return;
    }
    QString arquivo = arquivoEscolhido;
    if (arquivo.isEmpty()) {
        const QString sugerido =
            QStringLiteral("AtualizaXMLEntrada_Emp%1_Rev%2.log").arg(m_apl.Empresa()).arg(m_apl.Revenda());
        arquivo = QFileDialog::getSaveFileName(this, QStringLiteral("Salvar Log"), sugerido, QStringLiteral("Log (*.log)"));
        if (arquivo.isEmpty())
            return;
        if (QFileInfo(arquivo).suffix().isEmpty())
            arquivo += QStringLiteral(".txt");
    }
    try {
        GravaLinhasArquivoTexto(arquivo, linhas);
    } catch (const Exception &e) {
        Erro(e.Message());
        return;
    }
    Dialogos().Mensagem(QString(), QStringLiteral("Log salvo em ") + arquivo, TMsgDlgType::mtInformation, mbOK, mbOK);
}

namespace {
std::unique_ptr<TfrmImpErros> RelatorioDoLog(const QStringList &linhas)
{
    auto relatorio = std::make_unique<TfrmImpErros>();
    relatorio->Titulo1 = QStringLiteral("LOG DE EXECUÇÃO");
    relatorio->Titulo2 = QStringLiteral("ATUALIZAÇÃO CAMPO XPROD_XML DAS NOTAS DE ENTRADA DE PEÇAS/VEÍCULOS");
    relatorio->Orientacao = QStringLiteral("L");
    for (const QString &linha : linhas)
        relatorio->AdicionaLinha(linha);
    return relatorio;
}
} // namespace

void TfrmAtualizaDados::btnImprimirClick()
{
    const QStringList linhas = LinhasLog();
    if (linhas.isEmpty()) {
        Erro(QStringLiteral("O Log está vazio, não há o que imprimir."));
        return;
    }
    RelatorioDoLog(linhas)->Visualiza();
}

void TfrmAtualizaDados::ImprimeLogPDF(const QString &arquivo)
{
    const QStringList linhas = LinhasLog();
    if (linhas.isEmpty()) {
        Erro(QStringLiteral("O Log está vazio, não há o que imprimir."));
        return;
    }
    RelatorioDoLog(linhas)->GeraPDF(arquivo);
}

} // namespace ombrexa
