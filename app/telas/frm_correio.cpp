/*
 * A mail window with three boxes (inbox, sent, trash) over two shared datasets: received messages
 * feed both the inbox and the trash, sent messages feed the sent box. Each box is a TDataSetModel
 * over its dataset, seen through a proxy whose rule reads SITUACAO and SITUACAO_ORIGEM, so moving
 * a message between boxes means changing one of those fields and applying it. The dataset's
 * current record drives the message memo and every action, and SelecionaLinha and Atualiza keep it
 * in step with the grids. m_marcando silences the grid selection signals while the code itself
 * moves the cursor, so only a user's move marks a message read.
 */
#include "app/telas/frm_correio.h"

#include "app/aplicacao.h"
#include "app/dm_conexao.h"
#include "app/execucao_modal.h"
#include "app/telas/frm_nova_mensagem.h"
#include "app/telas/frm_opcoes_correio.h"
#include "app/telas/rel_correio.h"
#include "data/dm_geral.h"
#include "data/dm_geral_bd.h"
#include "data/direitos_usuario.h"
#include "platform/core/dialogos.h"
#include "platform/core/exception.h"
#include "platform/core/programa.h"
#include "platform/db/client_dataset.h"
#include "ui/dataset_model.h"
#include "util/datas.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace ombrexa {

// The default shows the report's preview. btnImprimeEmailClick always goes through this hook, so
// replacing it changes what happens to the filled report.
std::function<void(TRelCorreio &)> TfrmCorreio::MostraImpressao = [](TRelCorreio &rel) { rel.Visualiza(); };

namespace {

const QString kSituacao = QStringLiteral("SITUACAO");
const QString kSituacaoOrigem = QStringLiteral("SITUACAO_ORIGEM");
// Placed between the reply's header and the quoted text in Responde.
const QString kSeparadorOriginal = QStringLiteral("-------------- MENSAGEM ORIGINAL --------------");

// Keeps the rows of a box: the filter of the page over the dataset's rows.
class TFiltroCaixa : public QSortFilterProxyModel {
public:
    using TRegra = std::function<bool(const QString &situacao, const QString &situacaoOrigem)>;
    // The rule gets a row's SITUACAO and SITUACAO_ORIGEM as strings and decides whether the row
    // belongs to this box.
    TFiltroCaixa(TRegra regra, QObject *pai) : QSortFilterProxyModel(pai), m_regra(std::move(regra)) {}

protected:
    // The parent index is ignored because the source is a flat table. The cast relies on the
    // source being the TDataSetModel set in the constructor, and the columns are found by name on
    // each call, so hidden columns still count.
    bool filterAcceptsRow(int linha, const QModelIndex &) const override
    {
        auto *modelo = static_cast<TDataSetModel *>(sourceModel());
        return m_regra(modelo->Valor(linha, modelo->IndiceColuna(kSituacao)).toString(),
                       modelo->Valor(linha, modelo->IndiceColuna(kSituacaoOrigem)).toString());
    }

private:
    TRegra m_regra;
};

// A moment of exactly 00:00 prints as a date alone, so a value without a time part shows no zeroed
// time.
QString TextoDataHora(const QDateTime &quando)
{
    return quando.toString(quando.time() == QTime(0, 0) ? QStringLiteral("dd/MM/yyyy")
                                                        : QStringLiteral("dd/MM/yyyy HH:mm:ss"));
}

// Runs one query per call and gives an empty name when there is no connection.
QString NomeUsuario(int usuario)
{
    return dmConexao ? dmConexao->ExecutaSQLString(QStringLiteral("select NOME from GER_USUARIO where USUARIO = ?"),
                                                   {usuario})
                     : QString();
}

// Weekday name, ", " and the date and time of a moment.
QString DiaEData(const QDateTime &quando)
{
    return NomeDiaSemana(1, ToDateTime(quando)) + QStringLiteral(", ") + TextoDataHora(quando);
}

// Every button gets an object name, so it can be found with findChild.
QPushButton *Botao(QWidget *pai, const char *nome, const QString &texto, const QString &dica)
{
    auto *b = new QPushButton(texto, pai);
    b->setObjectName(QString::fromLatin1(nome));
    b->setToolTip(dica);
    return b;
}

} // namespace

// There is one box per page. The inbox and the trash hold the same ds, so they share one record
// cursor.
struct TfrmCorreio::TCaixa {
    TClientDataSet *ds = nullptr;
    QTableView *grade = nullptr;
    TDataSetModel *modelo = nullptr;
    TFiltroCaixa *filtro = nullptr;
};

TfrmCorreio::TfrmCorreio(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmCorreio"));
    setWindowTitle(QStringLiteral("Correio Eletrônico"));
    // The window deletes itself when closed, and the destructor then detaches the models.
    setAttribute(Qt::WA_DeleteOnClose);

    pgcCorreio = new QTabWidget(this);
    pgcCorreio->setObjectName(QStringLiteral("pgcCorreio"));
    pgcCorreio->setDocumentMode(true);
    auto pagina = [this](const char *nome, const QString &titulo) {
        auto *w = new QWidget(pgcCorreio);
        w->setObjectName(QString::fromLatin1(nome));
        pgcCorreio->addTab(w, titulo);
        return w;
    };
    tabEntrada = pagina("tabEntrada", QStringLiteral("&Entrada"));
    tabEnviados = pagina("tabEnviados", QStringLiteral("En&viados"));
    tabLixeira = pagina("tabLixeira", QStringLiteral("Li&xeira"));
    tabImpressao = pagina("tabImpressao", QStringLiteral("Impressão"));
    // The printing page only holds the labels filled before a print, so it is never shown.
    pgcCorreio->setTabVisible(3, false);

    using TColunas = QVector<TColunaView>;
    auto coluna = [](const QString &campo, const QString &titulo) {
        TColunaView c;
        c.nome = c.campo = campo;
        c.titulo = titulo;
        return c;
    };
    // The column order is fixed: index 2 is the subject, stretched at 358, and indexes 6 and 7 are
    // the situation columns. Those two are hidden at 364 but kept, because the filter reads them.
    auto colunas = [&coluna](const QString &quem, const QString &titulo) {
        return TColunas{coluna(QStringLiteral("LIDA"), QStringLiteral("Lida")),
                        coluna(quem, titulo),
                        coluna(QStringLiteral("ASSUNTO"), QStringLiteral("Assunto")),
                        coluna(QStringLiteral("DTA_MENSAGEM"), QStringLiteral("Data Mensagem")),
                        coluna(QStringLiteral("USUARIO_ORIGEM"), QStringLiteral("Usuário origem")),
                        coluna(QStringLiteral("USUARIO_DESTINO"), QStringLiteral("Usuário destino")),
                        coluna(kSituacao, kSituacao),
                        coluna(kSituacaoOrigem, kSituacaoOrigem)};
    };
    // Builds one box: model columns first, then the proxy, then the grid, and only then the
    // dataset, so the model never sees a dataset without its columns.
    auto caixa = [&](TPagina p, QWidget *tab, const char *nome, TClientDataSet *ds, const TColunas &cols,
                     TFiltroCaixa::TRegra regra) {
        auto c = std::make_unique<TCaixa>();
        c->ds = ds;
        c->modelo = new TDataSetModel(this);
        for (const TColunaView &col : cols)
            c->modelo->AdicionaColuna(col);
        c->filtro = new TFiltroCaixa(std::move(regra), this);
        c->filtro->setSourceModel(c->modelo);
        c->grade = new QTableView(tab);
        c->grade->setObjectName(QString::fromLatin1(nome));
        c->grade->setModel(c->filtro);
        c->grade->setEditTriggers(QAbstractItemView::NoEditTriggers);
        c->grade->setSelectionBehavior(QAbstractItemView::SelectRows);
        c->grade->setSelectionMode(QAbstractItemView::SingleSelection);
        c->grade->verticalHeader()->hide();
        // Every column as wide as its title and values; the subject takes the width left over.
        c->grade->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
        c->grade->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
        c->grade->installEventFilter(this);
        auto *layout = new QVBoxLayout(tab);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(c->grade);
        // Must follow AdicionaColuna; hiding columns 6 and 7 must follow setModel, since before
        // that the grid has no columns to hide.
        c->modelo->SetDataSet(ds);
        c->grade->setColumnHidden(6, true);
        c->grade->setColumnHidden(7, true);
        // A row change made by the code (m_marcando set) is ignored. A user's change moves the
        // dataset's record and, only in the inbox while its grid has focus, marks the message
        // read.
        connect(c->grade->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
                [this, p](const QModelIndex &atual) {
                    if (m_marcando || !atual.isValid())
                        return;
                    SelecionaLinha(p, atual.row());
                    if (p == pgEntrada && Caixa(p).grade->hasFocus())
                        MarcaLida();
                });
        m_caixas[p] = std::move(c);
    };
    TClientDataSet *recebidas = dmGeralBD ? dmGeralBD->Cds(QStringLiteral("cdsMensagemRec")) : nullptr;
    TClientDataSet *enviadas = dmGeralBD ? dmGeralBD->Cds(QStringLiteral("cdsMensagemEnv")) : nullptr;
    // Without both message datasets the window cannot work, so construction fails with an
    // exception.
    if (!recebidas || !enviadas)
        throw Exception(QStringLiteral("O módulo de mensagens não foi criado."));
    // The inbox shows N and L rows: MarcaLida turns N into L. The trash shows E rows, set by a
    // delete in the inbox. D, set by a delete in the trash, appears in no box.
    caixa(pgEntrada, tabEntrada, "grdEntrada", recebidas, colunas(QStringLiteral("ENVIADOPOR"), QStringLiteral("Enviado por")),
          [](const QString &s, const QString &) { return s == QLatin1String("N") || s == QLatin1String("L"); });
    // A sent message leaves the box once a delete there puts E in SITUACAO_ORIGEM.
    caixa(pgEnviados, tabEnviados, "grdEnviados", enviadas, colunas(QStringLiteral("ENVIADOPARA"), QStringLiteral("Enviado para")),
          [](const QString &, const QString &o) { return o.isEmpty(); });
    caixa(pgLixeira, tabLixeira, "grdLixeira", recebidas, colunas(QStringLiteral("ENVIADOPOR"), QStringLiteral("Enviado por")),
          [](const QString &s, const QString &) { return s == QLatin1String("E"); });
    grdEntrada = m_caixas[pgEntrada]->grade;
    grdEnviados = m_caixas[pgEnviados]->grade;
    grdLixeira = m_caixas[pgLixeira]->grade;
    // A click on the row already current raises no currentRowChanged, so this also marks it read.
    connect(grdEntrada, &QTableView::clicked, this, [this](const QModelIndex &i) {
        SelecionaLinha(pgEntrada, i.row());
        MarcaLida();
    });
    connect(grdEntrada, &QTableView::doubleClicked, this, [this]() { grdEntradaDblClick(); });

    mmoMensagem = new QPlainTextEdit(this);
    mmoMensagem->setObjectName(QStringLiteral("mmoMensagem"));
    mmoMensagem->setReadOnly(true);
    mmoMensagem->installEventFilter(this);
    auto *divisor = new QSplitter(Qt::Vertical, this);
    divisor->setObjectName(QStringLiteral("splCorreio"));
    divisor->addWidget(pgcCorreio);
    divisor->addWidget(mmoMensagem);

    btnNova = Botao(this, "btnNova", QStringLiteral("&Nova"), QStringLiteral("Nova mensagem"));
    btnExcluir = Botao(this, "btnExcluir", QStringLiteral("Ex&cluir"), QStringLiteral("Exclui mensagem"));
    btnResponder = Botao(this, "btnResponder", QStringLiteral("&Responder"), QStringLiteral("Responde ao rementente"));
    btnEncaminhar = Botao(this, "btnEncaminhar", QStringLiteral("Encamin&har"), QStringLiteral("Encaminha mensagem"));
    btnReceber = Botao(this, "btnReceber", QStringLiteral("Rece&ber"), QStringLiteral("Atualiza caixa de entrada"));
    btnImprimeEmail = Botao(this, "btnImprimeEmail", QStringLiteral("Imprimir "), QString());
    btnOpcoes = Botao(this, "btnOpcoes", QStringLiteral("&Opções"), QStringLiteral("Configura opções do correio"));
    btnFechar = Botao(this, "btnFechar", QStringLiteral("&Fechar"), QString());
    ckbTodas = new QCheckBox(QStringLiteral("Todas as Mensagens"), this);
    ckbTodas->setObjectName(QStringLiteral("ckbTodas"));

    labMensagem = new QLabel(tabImpressao);
    labMensagem->setObjectName(QStringLiteral("labMensagem"));
    labDe = new QLabel(tabImpressao);
    labDe->setObjectName(QStringLiteral("labDe"));
    labPara = new QLabel(tabImpressao);
    labPara->setObjectName(QStringLiteral("labPara"));
    labAssunto = new QLabel(tabImpressao);
    labAssunto->setObjectName(QStringLiteral("labAssunto"));
    labEnviadoEm = new QLabel(tabImpressao);
    labEnviadoEm->setObjectName(QStringLiteral("labEnviadoEm"));
    cdsMensagem = new TClientDataSet(this);
    cdsMensagem->setObjectName(QStringLiteral("cdsMensagem"));

    auto *painel = new QVBoxLayout;
    for (QWidget *w : std::initializer_list<QWidget *>{btnNova, btnExcluir, btnResponder, btnEncaminhar, btnReceber,
                                                      btnImprimeEmail, btnOpcoes, ckbTodas})
        painel->addWidget(w);
    painel->addStretch();
    painel->addWidget(btnFechar);
    auto *principal = new QHBoxLayout(this);
    principal->addWidget(divisor, 1);
    principal->addLayout(painel);
    resize(653, 423);

    // Page changes before the first show are ignored; showEvent does the first load itself.
    connect(pgcCorreio, &QTabWidget::currentChanged, this, [this]() {
        if (m_mostrado)
            pgcCorreioChange();
    });
    connect(btnNova, &QPushButton::clicked, this, &TfrmCorreio::btnNovaClick);
    connect(btnExcluir, &QPushButton::clicked, this, &TfrmCorreio::btnExcluirClick);
    connect(btnResponder, &QPushButton::clicked, this, &TfrmCorreio::btnResponderClick);
    connect(btnEncaminhar, &QPushButton::clicked, this, &TfrmCorreio::btnEncaminharClick);
    connect(btnReceber, &QPushButton::clicked, this, &TfrmCorreio::btnReceberClick);
    // Toggling the check box reloads with the wider or narrower date range.
    connect(ckbTodas, &QCheckBox::clicked, this, &TfrmCorreio::btnReceberClick);
    connect(btnImprimeEmail, &QPushButton::clicked, this, &TfrmCorreio::btnImprimeEmailClick);
    connect(btnOpcoes, &QPushButton::clicked, this, &TfrmCorreio::btnOpcoesClick);
    // When embedded in another window, Fechar closes that container instead of this widget.
    connect(btnFechar, &QPushButton::clicked, this, [this]() { window() == this ? close() : parentWidget()->close(); });
}

// The datasets belong to dmGeralBD, so the window does not destroy them.
TfrmCorreio::~TfrmCorreio()
{
    // The datasets outlive the window; the models must not look at them any more.
    for (auto &c : m_caixas)
        if (c)
            c->modelo->SetDataSet(nullptr);
}

// m_caixas is indexed by TPagina and filled by the constructor for the three boxes, which is a
// precondition of every caller.
TfrmCorreio::TCaixa &TfrmCorreio::Caixa(TPagina pagina) const
{
    return *m_caixas[pagina];
}

// The trash has no dataset of its own, so this is also the trash's dataset.
TClientDataSet *TfrmCorreio::Recebidas() const
{
    return Caixa(pgEntrada).ds;
}

TClientDataSet *TfrmCorreio::Enviadas() const
{
    return Caixa(pgEnviados).ds;
}

// Only tabs 1 and 2 map to themselves; any other index, including the hidden printing tab, counts
// as the inbox.
TfrmCorreio::TPagina TfrmCorreio::PaginaAtiva() const
{
    const int i = pgcCorreio->currentIndex();
    return i == 1 ? pgEnviados : i == 2 ? pgLixeira : pgEntrada;
}

// This relies on the TPagina values matching the tab order.
void TfrmCorreio::SelecionaPagina(TPagina pagina)
{
    pgcCorreio->setCurrentIndex(pagina);
}

// The first show opens the datasets with the message date as index and lands on the inbox.
void TfrmCorreio::showEvent(QShowEvent *evento)
{
    QWidget::showEvent(evento);
    if (m_mostrado)
        return;
    m_mostrado = true;
    CampoIndice = QStringLiteral("DTA_MENSAGEM");
    btnReceberClick();
    // setCurrentIndex to the index already current emits no currentChanged, so in that case
    // pgcCorreioChange is called by hand.
    const bool mesma = pgcCorreio->currentIndex() == pgEntrada;
    SelecionaPagina(pgEntrada);
    if (mesma)
        pgcCorreioChange();
}

// Installed on the grids and the memo, so Escape closes the window from any of them.
bool TfrmCorreio::eventFilter(QObject *objeto, QEvent *evento)
{
    if (evento->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(evento)->key() == Qt::Key_Escape) {
        btnFechar->click();
        return true;
    }
    return QWidget::eventFilter(objeto, evento);
}

// Opens a box's dataset with the window's date and the logged-on user.
void TfrmCorreio::Abre(TClientDataSet *ds)
{
    TAplicacao *apl = Aplicacao();
    // The lookups of the sender's and the recipient's login read the users.
    if (dmGeral) {
        // Opened at most once, and only while dmGeral exists.
        TClientDataSet *usuarios = dmGeral->Cds(QStringLiteral("cdsUsuarioCon"));
        if (!usuarios->Active())
            usuarios->Open();
    }
    ds->Close();
    // Without "Todas", the box starts 30 days before the processing date at 00:00; with it, the
    // start is far enough back to take every message.
    const QDateTime inicio = ckbTodas->isChecked() ? QDateTime(QDate(1900, 1, 1), QTime(0, 0))
                                                   : QDateTime(FromDateTime(apl->DataProcessamento()).date().addDays(-30),
                                                               QTime(0, 0));
    ds->Params().ParamByName(QStringLiteral("DataIni")).valor = inicio;
    ds->Params().ParamByName(QStringLiteral("Usuario")).valor = apl->Usuario();
    ds->Open();
    // Set only when the dataset has no index, so an order set elsewhere is kept.
    if (ds->IndexFieldNames().isEmpty())
        ds->SetIndexFieldNames(CampoIndice);
}

void TfrmCorreio::Atualiza()
{
    // Refreshing the models moves the grids' current rows, and the guard keeps those moves from
    // selecting or marking messages.
    m_marcando = true;
    for (auto &c : m_caixas) {
        // The record number is taken before the refresh and restored only if it still lies within
        // the dataset's record count.
        const int recno = c->ds->RecNo();
        c->modelo->Atualiza();
        c->filtro->invalidate();
        if (recno > 0 && c->ds->Active() && recno <= c->ds->RecordCount())
            c->ds->SetRecNo(recno);
        // The model row is the record number minus one. The index is invalid when this box's
        // filter hides the record (the inbox and the trash share a cursor), and the grid then
        // keeps its row.
        const QModelIndex i = c->filtro->mapFromSource(c->modelo->index(c->ds->RecNo() - 1, 0));
        if (i.isValid())
            c->grade->setCurrentIndex(i);
    }
    m_marcando = false;
    MostraMensagem();
}

// Sent messages are reloaded only while their page is shown; otherwise pgcCorreioChange opens them
// when that page is chosen.
void TfrmCorreio::btnReceberClick()
{
    Abre(Recebidas());
    if (PaginaAtiva() == pgEnviados)
        Abre(Enviadas());
    Atualiza();
}

// Returns -1 when the dataset is closed or empty, or when the current record is hidden by this
// box's filter, because mapFromSource then gives an invalid index. Every action checks this first.
int TfrmCorreio::LinhaAtual(TPagina pagina) const
{
    const TCaixa &c = Caixa(pagina);
    if (!c.ds->Active() || c.ds->IsEmpty())
        return -1;
    return c.filtro->mapFromSource(c.modelo->index(c.ds->RecNo() - 1, 0)).row();
}

// CRLF line ends become plain newlines for the memo.
void TfrmCorreio::MostraMensagem()
{
    const TCaixa &c = Caixa(PaginaAtiva());
    if (LinhaAtual(PaginaAtiva()) < 0) {
        mmoMensagem->clear();
        return;
    }
    mmoMensagem->setPlainText(c.ds->FieldByName(QStringLiteral("MENSAGEM"))->AsString().replace(
        QStringLiteral("\r\n"), QStringLiteral("\n")));
}

void TfrmCorreio::pgcCorreioChange()
{
    const TPagina pagina = PaginaAtiva();
    TCaixa &c = Caixa(pagina);
    if (pagina == pgEnviados)
        Abre(Enviadas());
    Atualiza();
    if (pagina == pgEntrada) {
        // The first new message becomes the current one.
        for (int i = 0; i < c.filtro->rowCount(); ++i)
            if (TextoVisivel(pgEntrada, i, kSituacao) == QLatin1String("N")) {
                m_marcando = true;
                SelecionaLinha(pagina, i);
                m_marcando = false;
                break;
            }
    }
    // On the trash page the button shows the same number that the permission check below uses.
    btnExcluir->setText(pagina == pgLixeira ? QStringLiteral("Ex&cluir (342)") : QStringLiteral("Ex&cluir"));
    bool podeExcluir = true;
    if (pagina == pgLixeira) {
        // Only a permanent delete from the trash needs this permission; the other boxes always
        // allow Excluir.
        TDireitosUsuario direitos;
        podeExcluir = direitos.PermissaoFuncao(Aplicacao()->Usuario(), 342);
    }
    btnExcluir->setEnabled(podeExcluir);
    // A sent message cannot be answered.
    btnResponder->setEnabled(pagina != pgEnviados);
    c.grade->setFocus();
    MostraMensagem();
}

int TfrmCorreio::LinhasVisiveis(TPagina pagina) const
{
    return Caixa(pagina).filtro->rowCount();
}

// Maps a visible row to its source row and reads the text by field name. For example, visible row
// 0 in the trash may be source row 4.
QString TfrmCorreio::TextoVisivel(TPagina pagina, int linha, const QString &campo) const
{
    const TCaixa &c = Caixa(pagina);
    const QModelIndex origem = c.filtro->mapToSource(c.filtro->index(linha, 0));
    return c.modelo->Texto(origem.row(), c.modelo->IndiceColuna(campo));
}

// The dataset's record number is the source row plus one: for example, visible row 0 mapped to
// source row 4 gives SetRecNo(5).
void TfrmCorreio::SelecionaLinha(TPagina pagina, int linha)
{
    TCaixa &c = Caixa(pagina);
    const QModelIndex i = c.filtro->index(linha, 0);
    if (!i.isValid())
        return;
    c.ds->SetRecNo(c.filtro->mapToSource(i).row() + 1);
    // The caller's guard is saved and restored rather than cleared, so a call made inside Atualiza
    // or pgcCorreioChange stays silent.
    const bool antes = m_marcando;
    m_marcando = true;
    c.grade->setCurrentIndex(i);
    m_marcando = antes;
    if (PaginaAtiva() == pagina)
        MostraMensagem();
}

void TfrmCorreio::AplicaAlteracao(TClientDataSet *ds, const char *campo, const QString &valor)
{
    ds->Edit();
    ds->FieldByName(QString::fromLatin1(campo))->SetValue(valor);
    ds->Post();
    // A refused apply keeps the change pending; the dataset's own error handling reports it.
    ds->ApplyUpdates(0);
}

// Only a new message changes, from N to L. The position is put back after the apply before the
// grids are refreshed.
void TfrmCorreio::MarcaLida()
{
    if (m_marcando || LinhaAtual(pgEntrada) < 0)
        return;
    m_marcando = true;
    TClientDataSet *ds = Recebidas();
    const int posicao = ds->RecNo();
    if (ds->FieldByName(kSituacao)->AsString() == QLatin1String("N"))
        AplicaAlteracao(ds, "SITUACAO", QStringLiteral("L"));
    ds->SetRecNo(posicao);
    m_marcando = false;
    Atualiza();
}

// Entrada moves the message to the trash (E), Enviados hides it from the sent box, and Lixeira
// asks first and then sets D only on a row still in the trash.
void TfrmCorreio::btnExcluirClick()
{
    const TPagina pagina = PaginaAtiva();
    if (LinhaAtual(pagina) < 0)
        return;
    TClientDataSet *ds = Caixa(pagina).ds;
    switch (pagina) {
    case pgEntrada:
        AplicaAlteracao(ds, "SITUACAO", QStringLiteral("E"));
        break;
    case pgEnviados:
        AplicaAlteracao(ds, "SITUACAO_ORIGEM", QStringLiteral("E"));
        break;
    case pgLixeira:
        if (Dialogos().Mensagem(QString(), QStringLiteral("Deseja excluir permanentemente esta mensagem?"),
                                TMsgDlgType::mtConfirmation, mbYes | mbNo, mbNo) != mrYes)
            return;
        if (ds->FieldByName(kSituacao)->AsString() == QLatin1String("E"))
            AplicaAlteracao(ds, "SITUACAO", QStringLiteral("D"));
        break;
    }
    Atualiza();
}

// The logged-on user's name, and on the next line the weekday, date and time of now.
QString TfrmCorreio::Cabecalho() const
{
    return NomeUsuario(Aplicacao()->Usuario()) + QStringLiteral("\n") + DiaEData(AgoraLocal());
}

// Two empty lines come first, so the text is typed above the header.
QString TfrmCorreio::CorpoNova() const
{
    return QStringLiteral("\n\n") + Cabecalho();
}

// With assinaturaPorNome the signature looked for is the sender's user name; otherwise it is the
// ENVIADOPOR field. A message that already contains it is quoted as it is; otherwise the sender's
// name and the message's weekday and date are added below it.
QString TfrmCorreio::Citacao(TClientDataSet &ds, bool assinaturaPorNome) const
{
    const QString mensagem = ds.FieldByName(QStringLiteral("MENSAGEM"))->AsString().replace(QStringLiteral("\r\n"),
                                                                                           QStringLiteral("\n"));
    const QString nome = NomeUsuario(ds.FieldByName(QStringLiteral("USUARIO_ORIGEM"))->AsInteger());
    const QString assinatura =
        assinaturaPorNome ? nome : ds.FieldByName(QStringLiteral("ENVIADOPOR"))->AsString();
    if (!assinatura.isEmpty() && mensagem.contains(assinatura))
        return mensagem;
    return mensagem + QStringLiteral("\n") + nome + QStringLiteral("\n") +
           DiaEData(ds.FieldByName(QStringLiteral("DTA_MENSAGEM"))->AsDateTime());
}

// The dataset argument is unused. An accepted message reloads the boxes and refreshes the current
// page, so the new one shows.
void TfrmCorreio::Responde(TClientDataSet *, const QString &para, const QString &assunto, const QString &citacao)
{
    TfrmNovaMensagem nova(this);
    nova.edtPara->setText(para);
    nova.edtAssunto->setText(assunto);
    nova.mmoMensagem->setPlainText(QStringLiteral("\n\n") + Cabecalho() + QStringLiteral("\n") + kSeparadorOriginal +
                                   QStringLiteral("\n") + citacao);
    if (ExecutaModal(nova) != QDialog::Accepted)
        return;
    btnReceberClick();
    pgcCorreioChange();
}

void TfrmCorreio::btnNovaClick()
{
    TfrmNovaMensagem nova(this);
    nova.mmoMensagem->setPlainText(CorpoNova());
    if (ExecutaModal(nova) != QDialog::Accepted)
        return;
    btnReceberClick();
    pgcCorreioChange();
}

// On the sent page the inbox's current row is checked, but the button is disabled there anyway.
void TfrmCorreio::btnResponderClick()
{
    // Always the received message, whatever the page.
    TClientDataSet *ds = Recebidas();
    const TPagina pagina = PaginaAtiva() == pgLixeira ? pgLixeira : pgEntrada;
    if (LinhaAtual(pagina) < 0)
        return;
    Responde(ds, ds->FieldByName(QStringLiteral("ENVIADOPOR"))->AsString(),
             QStringLiteral("RESPOSTA: ") + ds->FieldByName(QStringLiteral("ASSUNTO"))->AsString(),
             Citacao(*ds, true));
}

// Forwarding works from any page with that box's dataset. Only from the sent box is the signature
// looked for by user name, as that dataset lists the recipient rather than ENVIADOPOR.
void TfrmCorreio::btnEncaminharClick()
{
    const TPagina pagina = PaginaAtiva();
    if (LinhaAtual(pagina) < 0)
        return;
    TClientDataSet *ds = Caixa(pagina).ds;
    Responde(ds, QString(), QStringLiteral("ENC.: ") + ds->FieldByName(QStringLiteral("ASSUNTO"))->AsString(),
             Citacao(*ds, pagina == pgEnviados));
}

void TfrmCorreio::btnImprimeEmailClick()
{
    const TPagina pagina = PaginaAtiva();
    if (LinhaAtual(pagina) < 0) {
        Dialogos().Mensagem(QString(), QStringLiteral("Mensagem a ser impressa não encontrada!"),
                            TMsgDlgType::mtWarning, mbOK, mbOK);
        return;
    }
    // The labels on the hidden page hold the report's header values.
    TClientDataSet *ds = Caixa(pagina).ds;
    labMensagem->setText(pagina == pgEnviados  ? QStringLiteral("Mensagem Enviada")
                         : pagina == pgEntrada ? QStringLiteral("Mensagem Recebida")
                                               : QStringLiteral("Mensagem"));
    labDe->setText(NomeUsuario(ds->FieldByName(QStringLiteral("USUARIO_ORIGEM"))->AsInteger()));
    labPara->setText(NomeUsuario(ds->FieldByName(QStringLiteral("USUARIO_DESTINO"))->AsInteger()));
    labAssunto->setText(ds->FieldByName(QStringLiteral("ASSUNTO"))->AsString());
    labEnviadoEm->setText(DiaEData(ds->FieldByName(QStringLiteral("DTA_MENSAGEM"))->AsDateTime()));

    // The line dataset is rebuilt on every print with one string field of 200 characters, so each
    // line from QuebraTexto is cut to that width. No change log is kept while it is filled.
    cdsMensagem->Close();
    cdsMensagem->DefineCampos({{QStringLiteral("MENSAGEM"), TFieldType::ftString, 200}});
    cdsMensagem->CreateDataSet();
    cdsMensagem->SetLogChanges(false);
    for (const QString &linha : TRelCorreio::QuebraTexto(ds->FieldByName(QStringLiteral("MENSAGEM"))->AsString())) {
        cdsMensagem->Append();
        cdsMensagem->FieldByName(QStringLiteral("MENSAGEM"))->SetAsString(linha.left(200));
        cdsMensagem->Post();
    }
    TRelCorreio rel(*cdsMensagem);
    rel.Titulo = labMensagem->text();
    rel.De = labDe->text();
    rel.Para = labPara->text();
    rel.Assunto = labAssunto->text();
    rel.EnviadoEm = labEnviadoEm->text();
    MostraImpressao(rel);
}

void TfrmCorreio::btnOpcoesClick()
{
    TfrmOpcoesCorreio opcoes(this);
    ExecutaModal(opcoes);
}

// A double click on an attendance request opens the counter reception screen with the contact
// filled in. Any step not found ends it silently.
void TfrmCorreio::grdEntradaDblClick()
{
    if (LinhaAtual(pgEntrada) < 0)
        return;
    const QString assunto = Recebidas()->FieldByName(QStringLiteral("ASSUNTO"))->AsString();
    if (!assunto.contains(QStringLiteral("Solicitação Atendimento ")))
        return;
    // Skips 24 characters, the length of the prefix checked above, so a subject beginning with it
    // leaves the contact's name.
    const QString contato = assunto.mid(24);
    QWidget *menu = nullptr;
    // If several top-level windows share the name, the last one found is used.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("frmMenu"))
            menu = w;
    if (!menu)
        return;
    auto recepcao = [menu]() { return menu->findChild<QWidget *>(QStringLiteral("frmRecepcaoPecas")); };
    // When the screen is not open, the menu entry Peças > Atendimento Balcão is triggered to open
    // it, and it is then looked up again.
    if (!recepcao()) {
        auto *principal = menu->findChild<QMenuBar *>(QStringLiteral("mnuPrincipal"));
        if (!principal)
            return;
        for (QAction *a : principal->actions()) {
            if (!a->menu() || a->text().remove(QLatin1Char('&')) != QStringLiteral("Peças"))
                continue;
            for (QAction *sub : a->menu()->actions())
                if (sub->text().remove(QLatin1Char('&')) == QStringLiteral("Atendimento Balcão"))
                    sub->trigger();
        }
    }
    QWidget *tela = recepcao();
    if (!tela)
        return;
    auto *edtContato = tela->findChild<QLineEdit *>(QStringLiteral("edtContato"));
    if (!edtContato)
        return;
    edtContato->setText(contato);
    edtContato->setFocus();
    tela->raise();
}

} // namespace ombrexa
