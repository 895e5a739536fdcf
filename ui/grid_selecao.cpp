/*
 * Provides TDBGridTAV, a QTableView over its own TDataSetModel that adds frozen columns, a tick
 * column drawn with images, title-click sorting, title renaming, a persisted per-user layout and a
 * semicolon-separated export. Frozen columns are a second QTableView laid over the left edge; it
 * shares the model, the selection model and the delegate, and its scrolling, row heights and
 * column widths are kept in step by signal connections and AjustaFixas/PosicionaFixas. Title
 * clicks flow from TTituloGridTAV through ClicouTitulo, which only marks a pending sort, to
 * SoltouTitulo on release, which sorts, renames or freezes and then saves the layout. The layout
 * is stored in GER_USUARIO_GRID either directly on SQLConnection or through ConexaoServerClient in
 * multi-tier mode, and it is read back once on the first paint.
 */
#include "ui/grid_selecao.h"

#include "app/conexao_datasnap.h"
#include "app/prx_kestor.h"
#include "platform/db/client_dataset.h"
#include "platform/core/dialogos.h"
#include "platform/core/exception.h"
#include "platform/db/dataset.h"
#include "platform/db/executa_parametros.h"
#include "platform/db/sql_connection.h"
#include "platform/db/sql_dataset.h"
#include "ui/busca_dir_exp.h"
#include "ui/dataset_model.h"
#include "ui/form_pai.h"
#include "ui/grid_tav.h"
#include "util/cp1252.h"
#include "util/vorn_utils_componentes.h"

#include <QApplication>
#include <QFile>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>

namespace ombrexa {

// The title row: its mouse releases reach the grid after the header's own handling (which reports title clicks).
// The frozen columns' titles use it too, so a click on them does what it does on the grid's own titles.
class TTituloGridTAV : public QHeaderView {
public:
    // Both the grid's header and the overlay's header are of this class, so title clicks on either
    // reach the same grid methods.
    TTituloGridTAV(TDBGridTAV *grid, QWidget *pai) : QHeaderView(Qt::Horizontal, pai), m_grid(grid)
    {
        setSectionsClickable(true);
        connect(this, &QHeaderView::sectionClicked, grid, [grid](int coluna) { grid->ClicouTitulo(coluna); });
    }

protected:
    void mouseReleaseEvent(QMouseEvent *evento) override
    {
        QHeaderView::mouseReleaseEvent(evento);
        // Passing this header lets SoltouTitulo find the clicked column in the header that was
        // actually clicked, main or frozen.
        m_grid->SoltouTitulo(this, evento);
    }

private:
    TDBGridTAV *m_grid;
};

// Cell drawing of the grid and of its frozen columns.
class TDelegadoGridTAV : public QStyledItemDelegate {
public:
    explicit TDelegadoGridTAV(TDBGridTAV *grid) : QStyledItemDelegate(grid), m_grid(grid) {}

    void paint(QPainter *pintor, const QStyleOptionViewItem &opcao, const QModelIndex &indice) const override
    {
        // Frozen cells get the plain base drawing: no tick images, no OnDrawColumnCell, and no
        // zebra, because initStyleOption skips them too.
        if (m_grid->ColunaFixa(indice.column())) {
            QStyledItemDelegate::paint(pintor, opcao, indice);
            return;
        }
        QStyleOptionViewItem o(opcao);
        const bool selecionada = opcao.state & QStyle::State_Selected;
        const bool imagens = m_grid->ColunaDeImagens(indice.column());
        if (!imagens) {
            QStyledItemDelegate::paint(pintor, o, indice);
        } else {
            // The image path draws only the cell background: the check box and text are removed,
            // and a selected cell loses its highlight and gets white, so the tick image stands on
            // a plain background.
            initStyleOption(&o, indice);
            o.features &= ~QStyleOptionViewItem::HasCheckIndicator;
            o.text.clear();
            if (selecionada) {
                o.state &= ~QStyle::State_Selected;
                o.backgroundBrush = Qt::white;
            }
            const QWidget *w = o.widget;
            (w ? w->style() : QApplication::style())->drawControl(QStyle::CE_ItemViewItem, &o, pintor, w);
            // The tick column's title is cleared whenever one of its cells is painted, so any
            // title set on it does not last.
            if (!m_grid->Titulo(indice.column()).isEmpty())
                m_grid->SetTitulo(indice.column(), QString());
            const bool marcado = indice.data(Qt::CheckStateRole).toInt() == Qt::Checked;
            // Image 1 is drawn for a checked row and image 0 otherwise; ColunaDeImagens guarantees
            // that both exist.
            pintor->drawPixmap(o.rect.left() + 10, o.rect.top() + 1, m_grid->ImageListSelecao[marcado ? 1 : 0]);
        }
        // For non-image columns o is an unmodified copy of the incoming option, because the base
        // paint initializes its own copy.
        if (m_grid->OnDrawColumnCell)
            m_grid->OnDrawColumnCell(*m_grid, *pintor, o, indice);
    }

    void initStyleOption(QStyleOptionViewItem *o, const QModelIndex &indice) const override
    {
        QStyledItemDelegate::initStyleOption(o, indice);
        // The 1-based row number and the selection state choose the zebra colour, which the
        // callback writes into the background brush.
        if (m_grid->Zebrar && !m_grid->ColunaFixa(indice.column()))
            VornUtilsComponentes::PintaLinhaZebrada(
                indice.row() + 1, o->state & QStyle::State_Selected,
                [o](quint32 cor) { o->backgroundBrush = CorQt(static_cast<TColor>(cor)); }, {});
    }

    // With images the click on the cell ticks (see AlternaSelecao); the check box's own handling stays out.
    bool editorEvent(QEvent *evento, QAbstractItemModel *modelo, const QStyleOptionViewItem &opcao,
                     const QModelIndex &indice) override
    {
        // Ignoring the event in the tick column leaves AlternaSelecao, driven by the clicked
        // signal, as the only thing that flips the check.
        if (m_grid->ColunaDeImagens(indice.column()))
            return false;
        return QStyledItemDelegate::editorEvent(evento, modelo, opcao, indice);
    }

private:
    TDBGridTAV *m_grid;
};

namespace {

// Sort marker appended to the sorted column's title; it is stripped again before titles are stored
// or replaced.
const QString kMarca = QStringLiteral("[*]");

void Executa(TSQLConnection *conexao, const QString &sql, const QVariantList &valores)
{
    ExecutaComParametros(conexao, sql, valores);
}

} // namespace

TDBGridTAV::TDBGridTAV(QWidget *parent)
    : QTableView(parent), Tecnologia(TecnologiaPadrao), RemoteServer(RemoteServerPadrao),
      ConexaoServerClient(ConexaoSCPadrao), m_modelo(new TDataSetModel(this))
{
    // The header subclass must be installed before the model so that its sections follow the
    // model's columns.
    setHorizontalHeader(new TTituloGridTAV(this, this));
    horizontalHeader()->setSectionsMovable(true);
    setModel(m_modelo);
    auto *delegado = new TDelegadoGridTAV(this);
    setItemDelegate(delegado);

    // The overlay shares the model, the selection model and the delegate, so a row selected in
    // either view is selected in both and both draw cells the same way.
    m_fixas = new QTableView(this);
    m_fixas->setHorizontalHeader(new TTituloGridTAV(this, m_fixas));
    m_fixas->setModel(m_modelo);
    m_fixas->setSelectionModel(selectionModel());
    m_fixas->setItemDelegate(delegado);
    m_fixas->setFocusPolicy(Qt::NoFocus);
    m_fixas->verticalHeader()->hide();
    m_fixas->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_fixas->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_fixas->setFrameShape(QFrame::NoFrame);
    m_fixas->hide();
    // Keeps the overlay above the viewport so it hides the scrolled columns underneath.
    viewport()->stackUnder(m_fixas);
    // The two vertical scroll bars drive each other, so scrolling either view keeps the rows
    // aligned; setValue with an equal value emits nothing, so the pair does not loop.
    connect(m_fixas->verticalScrollBar(), &QScrollBar::valueChanged, verticalScrollBar(), &QScrollBar::setValue);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, m_fixas->verticalScrollBar(), &QScrollBar::setValue);
    connect(verticalHeader(), &QHeaderView::sectionResized, m_fixas,
            [this](int linha, int, int altura) { m_fixas->setRowHeight(linha, altura); });
    // AjustaFixas itself resizes the overlay's sections; m_ajustando keeps those resizes from
    // being fed back into the main header.
    connect(m_fixas->horizontalHeader(), &QHeaderView::sectionResized, this, [this](int coluna, int, int largura) {
        if (!m_ajustando)
            horizontalHeader()->resizeSection(coluna, largura);
    });
    // Any resize or move of a main column, or a model reset, recomputes which columns are frozen
    // and how wide the overlay is.
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this] { AjustaFixas(); });
    connect(horizontalHeader(), &QHeaderView::sectionMoved, this, [this] { AjustaFixas(); });
    connect(m_modelo, &QAbstractItemModel::modelReset, this, [this] { AjustaFixas(); });
    connect(this, &QAbstractItemView::clicked, this, &TDBGridTAV::AlternaSelecao);
    connect(m_fixas, &QAbstractItemView::clicked, this, &TDBGridTAV::AlternaSelecao);
}

void TDBGridTAV::ClicouTitulo(int coluna)
{
    // OnTitleClick runs at press-release time, before SoltouTitulo sorts.
    if (OnTitleClick)
        OnTitleClick(*this, coluna);
    // The sort itself waits for SoltouTitulo; clicking the SEL title never sorts.
    if (Ordenar)
        m_ordenacaoPendente = m_modelo->CampoDaColuna(coluna) != QLatin1String("SEL");
}

void TDBGridTAV::SetFixedCols(int n)
{
    m_fixedCols = n;
    AjustaFixas();
    viewport()->update();
}

bool TDBGridTAV::ColunaFixa(int coluna) const
{
    // Works on visual positions, and m_fixedCols counts the indicator column: with m_fixedCols =
    // 3, visual columns 0 and 1 are frozen, and 0 or 1 freezes none.
    const int v = horizontalHeader()->visualIndex(coluna);
    return v >= 0 && v < m_fixedCols - 1;
}

bool TDBGridTAV::ColunaDeImagens(int coluna) const
{
    // Needs selection mode, at least two images and a field named SEL in any case.
    return GridSelecao && ImageListSelecao.size() >= 2 &&
           m_modelo->CampoDaColuna(coluna).compare(QLatin1String("SEL"), Qt::CaseInsensitive) == 0;
}

void TDBGridTAV::AlternaSelecao(const QModelIndex &indice)
{
    // Only tick-column clicks on an open, non-empty dataset flip the check.
    if (!indice.isValid() || !ColunaDeImagens(indice.column()) || !m_dataSet || !m_dataSet->Active() ||
        m_dataSet->IsEmpty())
        return;
    const bool marcado = indice.data(Qt::CheckStateRole).toInt() == Qt::Checked;
    // The new state goes through the model, which writes it to the dataset.
    m_modelo->setData(indice, marcado ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
}

void TDBGridTAV::AjustaFixas()
{
    // Guards against re-entry from the overlay section resizes and moves made below.
    if (m_ajustando)
        return;
    m_ajustando = true;
    const QHeaderView *h = horizontalHeader();
    QHeaderView *hf = m_fixas->horizontalHeader();
    bool alguma = false;
    for (int c = 0; c < m_modelo->columnCount(); ++c) {
        // A column hidden in the main grid stays hidden in the overlay even when its position is
        // frozen.
        const bool fixa = ColunaFixa(c) && !h->isSectionHidden(c);
        m_fixas->setColumnHidden(c, !fixa);
        if (fixa) {
            hf->resizeSection(c, h->sectionSize(c));
            alguma = true;
        }
    }
    // Copies the main header's visual order onto the overlay. Moving to ascending targets keeps
    // the slots already placed, e.g. logical order 2,0,1 places 2 at 0, then 0 at 1, and 1 ends at
    // 2.
    for (int v = 0; v < h->count(); ++v) {
        const int atual = hf->visualIndex(h->logicalIndex(v));
        if (atual != v)
            hf->moveSection(atual, v);
    }
    m_fixas->verticalHeader()->setDefaultSectionSize(verticalHeader()->defaultSectionSize());
    // The overlay shows only when at least one visible column is frozen.
    m_fixas->setVisible(alguma);
    m_ajustando = false;
    // Runs after the guard is cleared, so the geometry uses the final column set.
    PosicionaFixas();
}

void TDBGridTAV::PosicionaFixas()
{
    // The view's own set-up lays out its geometry before the overlay exists.
    if (!m_fixas || !m_fixas->isVisibleTo(this))
        return;
    // The overlay width is the sum of the main header's widths of the frozen columns.
    int largura = 0;
    for (int c = 0; c < m_modelo->columnCount(); ++c)
        if (!m_fixas->isColumnHidden(c))
            largura += horizontalHeader()->sectionSize(c);
    // Starts after the frame and the row header, e.g. a frame of 1 and a row header of 20 give x =
    // 21.
    const int x = frameWidth() + (verticalHeader()->isVisible() ? verticalHeader()->width() : 0);
    m_fixas->horizontalHeader()->setFixedHeight(horizontalHeader()->height());
    // The height covers the title row plus the viewport, and the title heights are matched so the
    // rows line up.
    m_fixas->setGeometry(x, frameWidth(), largura, viewport()->height() + horizontalHeader()->height());
    m_fixas->verticalScrollBar()->setValue(verticalScrollBar()->value());
}

void TDBGridTAV::scrollTo(const QModelIndex &indice, ScrollHint dica)
{
    QTableView::scrollTo(indice, dica);
    if (!indice.isValid() || !m_fixas->isVisibleTo(this) || ColunaFixa(indice.column()))
        return;
    // A cell reached with the keyboard must not end up under the frozen columns.
    QScrollBar *barra = horizontalScrollBar();
    // Steps the horizontal scroll bar back one unit at a time until the cell's left edge clears
    // the overlay's width or the bar reaches its minimum.
    while (visualRect(indice).left() < m_fixas->width() && barra->value() > barra->minimum())
        barra->setValue(barra->value() - 1);
}

void TDBGridTAV::updateGeometries()
{
    // The view recomputes geometry on resizes and header changes, and the overlay must follow each
    // time.
    QTableView::updateGeometries();
    PosicionaFixas();
}

TDBGridTAV::~TDBGridTAV() = default;

TDataSet *TDBGridTAV::DataSet() const { return m_dataSet; }

void TDBGridTAV::SetDataSet(TDataSet *ds, const QStringList &campos)
{
    m_dataSet = ds;
    // Columns are rebuilt before the model gets the dataset; an empty field list means every field
    // of the dataset, each titled by its own name.
    m_modelo->RemoveColunas();
    const QStringList nomes = campos.isEmpty() && ds ? ds->FieldNames() : campos;
    for (const QString &c : nomes)
        m_modelo->AdicionaColuna({c, c, c, QString(), c.compare(QLatin1String("SEL"), Qt::CaseInsensitive) != 0});
    m_modelo->SetDataSet(ds);
}

void TDBGridTAV::Atualiza() { m_modelo->Atualiza(); }

QString TDBGridTAV::Titulo(int coluna) const { return m_modelo->headerData(coluna, Qt::Horizontal).toString(); }

void TDBGridTAV::SetTitulo(int coluna, const QString &titulo) { m_modelo->SetTitulo(coluna, titulo); }

QString TDBGridTAV::Texto(const char *portugues, const char *espanhol) const
{
    // Idioma 2 picks the espanhol text; any other value picks the portugues one.
    return QString::fromUtf8(Idioma == 2 ? espanhol : portugues);
}

QString TDBGridTAV::NomeLayout() const
{
    // The NOME_UNIT key: NomeFormPai when set, otherwise the containing form's objectName. An
    // empty result disables saving and the restore on first paint.
    if (!NomeFormPai.isEmpty())
        return NomeFormPai;
    const QWidget *form = FormDoControle(*this);
    return form ? form->objectName() : QString();
}

void TDBGridTAV::MarcaTodos(bool valor)
{
    if (!GridSelecao || !m_dataSet || !m_dataSet->Active() || m_dataSet->IsEmpty())
        return;
    // Every record's SEL is written with Edit/Post; afterwards the cursor returns to its record
    // and the model is refreshed.
    const int registro = m_dataSet->RecNo();
    for (m_dataSet->First(); !m_dataSet->Eof(); m_dataSet->Next()) {
        m_dataSet->Edit();
        m_dataSet->FieldByName(QStringLiteral("SEL"))->SetValue(valor);
        m_dataSet->Post();
    }
    m_dataSet->SetRecNo(registro);
    Atualiza();
}

void TDBGridTAV::MarcarTodos() { MarcaTodos(true); }
void TDBGridTAV::DesMarcarTodos() { MarcaTodos(false); }

void TDBGridTAV::SoltouTitulo(QHeaderView *cabecalho, QMouseEvent *evento)
{
    QHeaderView *h = horizontalHeader();
    // The column is found in the header that received the release, so frozen titles behave like
    // main ones.
    const int coluna = cabecalho->logicalIndexAt(evento->position().toPoint());
    if (evento->button() == Qt::RightButton && (evento->modifiers() & Qt::ControlModifier)) {
        // The row indicator is the grid's column 0, so the data column at visual position p is column p + 1.
        if (coluna >= 0)
            SetFixedCols(h->visualIndex(coluna) + 2);
    } else if (evento->button() == Qt::RightButton && coluna >= 0) {
        QString titulo = Titulo(coluna);
        // A plain right click asks for a new title, prefilled with the current one; cancelling
        // keeps it.
        if (Dialogos().Entrada(Texto("Rótulo da Coluna", "Rótulo de la Columna"),
                               Texto("Informe o Rótulo da Coluna", "Informe el Rótulo de la Columna"), titulo))
            SetTitulo(coluna, titulo);
    }
    // Sorts only when ClicouTitulo marked this release; the flag is then cleared, so a later
    // release without a click does not sort.
    if (Ordenar && m_ordenacaoPendente && coluna >= 0)
        OrdenaColuna(coluna);
    m_ordenacaoPendente = false;
    // Every title release saves the layout, including the one that just changed the frozen columns
    // or a title.
    if (GravarEstado)
        GravaEstado();
}

void TDBGridTAV::OrdenaColuna(int coluna)
{
    if (!m_dataSet)
        return;
    // The marker is removed from every title first, so at most one column carries it.
    for (int c = 0; c < m_modelo->columnCount(); ++c) {
        QString t = Titulo(c);
        const auto i = t.indexOf(kMarca);
        if (i >= 0)
            SetTitulo(c, t.remove(i, kMarca.size()));
    }
    QString prefixo = CamposOrdenacaoFixa;
    // The fixed prefix gets a separator only when it names an existing field.
    if (m_dataSet->FindField(CamposOrdenacaoFixa.trimmed()))
        prefixo += u';';
    const QString campo = m_modelo->CampoDaColuna(coluna);
    const TField *f = m_dataSet->FindField(campo);
    // Missing or calculated fields are not sorted, but the old marker has already been removed.
    if (!f || f->FieldKind() == TFieldKind::fkCalculated)
        return;
    // Prefers a FIELD_ORD companion, then _ORDEMLINHA before the field, then the field alone; e.g.
    // prefix "EMPRESA;" and field NOME with NOME_ORD present give "EMPRESA;NOME_ORD".
    if (m_dataSet->FindField(campo + QStringLiteral("_ORD")))
        m_dataSet->SetIndexFieldNames(prefixo + campo + QStringLiteral("_ORD"));
    else if (m_dataSet->FindField(QStringLiteral("_ORDEMLINHA")))
        m_dataSet->SetIndexFieldNames(prefixo + QStringLiteral("_ORDEMLINHA;") + campo);
    else
        m_dataSet->SetIndexFieldNames(prefixo + campo);
    SetTitulo(coluna, Titulo(coluna) + kMarca);
    Atualiza();
}

bool TDBGridTAV::MultiCamadas() const { return Tecnologia == QLatin1String("DATASNAP"); }

bool TDBGridTAV::TemDestino() const
{
    return MultiCamadas() ? ConexaoServerClient != nullptr : SQLConnection != nullptr;
}

bool TDBGridTAV::ExecutaLayout(const QString &sql, const QVariantList &valores)
{
    if (!MultiCamadas()) {
        // The direct path reports failure by throwing, so it always answers true.
        Executa(SQLConnection, sql, valores);
        return true;
    }
    // The statement and its values travel apart, so a caption with a quote reaches the server as it is.
    TSQLDataSet sds;
    sds.SetCommandText(sql);
    // Values are added as unnamed parameters in the order of the placeholders.
    for (const QVariant &v : valores)
        sds.Params().Add(QString(), v);
    return ConexaoServerClient->ExecutaDMLParam(sds);
}

bool TDBGridTAV::ApagaLayout()
{
    return ExecutaLayout(
        QStringLiteral("delete from GER_USUARIO_GRID where USUARIO = ? and NOME_UNIT = ? and NOME_GRID = ?"),
        {Usuario, NomeLayout().toUpper(), objectName().toUpper()});
}

void TDBGridTAV::ApagaEstado()
{
    // A remote delete's false answer is not looked at here: the layout is stored again at the next save.
    if (TemDestino())
        ApagaLayout();
}

void TDBGridTAV::GravaEstado()
{
    if (!GravarEstado || NomeLayout().trimmed().isEmpty() || !TemDestino())
        return;
    const QHeaderView *h = horizontalHeader();
    const bool remoto = MultiCamadas();
    // A remote save of a grid with no columns would only delete, so it is skipped.
    if (remoto && h->count() == 0)
        return;
    // Delete and inserts commit together, so a failed save leaves the previous layout in place. Inside a
    // transaction of the caller's (direct path) the rows join it and the caller decides.
    bool propria = false;
    if (remoto) {
        // A server that cannot start the transaction leaves the stored layout as it was.
        try {
            if (!ConexaoServerClient->IniciaTransacao())
                return;
        } catch (const Exception &) {
            return;
        }
        propria = true;
    } else if (!SQLConnection->InTransaction()) {
        SQLConnection->StartTransaction();
        propria = true;
    }
    // The proxy answers a failed statement with false; it ends the save like a database error.
    const auto exige = [](bool executou) {
        if (!executou)
            throw Exception(QStringLiteral("Erro ao executar DML."));
    };
    try {
        exige(ApagaLayout());
        // Same rule as in TGradesUsuario: the first m_fixedCols - 1 visual columns get S, e.g.
        // m_fixedCols = 2 marks only visual column 0.
        QString fixo = m_fixedCols > 1 ? QStringLiteral("S") : QStringLiteral("N");
        for (int i = 0; i < h->count(); ++i) {
            if (m_fixedCols < i + 2)
                fixo = QStringLiteral("N");
            const int c = h->logicalIndex(i);
            exige(ExecutaLayout(
                QStringLiteral("insert into GER_USUARIO_GRID (USUARIO, NOME_UNIT, NOME_GRID, NOME_CAMPO, POSICAO, "
                               "LARGURA, FIXO, TITULO_CAMPO) values (?, ?, ?, ?, ?, ?, ?, ?)"),
                {Usuario, NomeLayout().toUpper(), objectName().toUpper(), m_modelo->CampoDaColuna(c).toUpper(), i,
                 h->sectionSize(c), fixo, Titulo(c).remove(kMarca)}));
        }
        // In remote mode propria is always true here, so the transaction opened above is
        // committed.
        if (remoto)
            ConexaoServerClient->ComitaTransacao();
        else if (propria)
            SQLConnection->Commit();
    } catch (const Exception &) {
        // Without a transaction of its own, the save leaves rollback to the caller and returns
        // quietly.
        if (!propria)
            return;
        try {
            if (remoto)
                ConexaoServerClient->RollbackTransacao();
            else
                SQLConnection->Rollback();
        } catch (const Exception &) {
            // A server that cannot be reached undoes the open transaction when the session ends.
        }
    }
}

void TDBGridTAV::LeEstado()
{
    if (!GravarEstado)
        return;
    const QString consulta = QStringLiteral(
        "select * from GER_USUARIO_GRID where USUARIO = ? and NOME_UNIT = ? and NOME_GRID = ? order by POSICAO");
    TParams parametros;
    parametros.Add(QString(), Usuario);
    parametros.Add(QString(), NomeLayout().toUpper());
    parametros.Add(QString(), objectName().toUpper());
    TClientDataSet cds;
    TSQLDataSet sds;
    TDataSet *linhas = &sds;
    // Multi-tier mode without a RemoteServer falls back to the direct connection; with neither,
    // the layout is left as it is.
    if (MultiCamadas() && RemoteServer) {
        cds.SetProviderName(QStringLiteral("dspDBGridTAV"));
        cds.SetCommandText(consulta);
        RemoteServer->BuscaRegistros(cds, cds.ProviderName(), consulta, &parametros);
        linhas = &cds;
    } else {
        if (!SQLConnection)
            return;
        sds.SetSQLConnection(SQLConnection);
        sds.SetNoMetadata(true);
        sds.SetCommandText(consulta);
        sds.Params() = parametros;
        sds.Open();
    }
    QHeaderView *h = horizontalHeader();
    int fixas = 0;
    for (linhas->First(); !linhas->Eof(); linhas->Next()) {
        const QString campo = linhas->FieldByName(QStringLiteral("NOME_CAMPO"))->AsString();
        const QString nomeGrid = linhas->FieldByName(QStringLiteral("NOME_GRID"))->AsString().trimmed();
        for (int c = 0; c < m_modelo->columnCount(); ++c) {
            if (m_modelo->CampoDaColuna(c).toUpper() != campo)
                continue;
            const QString titulo = linhas->FieldByName(QStringLiteral("TITULO_CAMPO"))->AsString();
            // Same title rule as TGradesUsuario::LeGrid: blank titles and GRIDDEMANDA's DEMANDA_
            // fields keep the current title.
            if (!titulo.trimmed().isEmpty() &&
                !(nomeGrid == QLatin1String("GRIDDEMANDA") && campo.contains(QLatin1String("DEMANDA_"))))
                SetTitulo(c, titulo);
            h->resizeSection(c, linhas->FieldByName(QStringLiteral("LARGURA"))->AsInteger());
            const int posicao = linhas->FieldByName(QStringLiteral("POSICAO"))->AsInteger();
            // Negative or out-of-range stored positions are ignored.
            if (posicao >= 0 && posicao < h->count())
                h->moveSection(h->visualIndex(c), posicao);
        }
        if (linhas->FieldByName(QStringLiteral("FIXO"))->AsString() == QLatin1String("S"))
            ++fixas;
    }
    // Frozen S rows plus the indicator column, e.g. 2 rows give SetFixedCols(3); a layout with no
    // S rows leaves the current frozen count.
    if (fixas > 0)
        SetFixedCols(fixas + 1);
    m_restaurado = true;
}

void TDBGridTAV::paintEvent(QPaintEvent *evento)
{
    if (GravarEstado && !m_restaurado && !NomeLayout().isEmpty()) {
        // The flag is set before reading, so a failing read shows its message once instead of on
        // every repaint.
        m_restaurado = true;
        try {
            LeEstado();
        } catch (const Exception &e) {
            // The grid still shows its rows; the stored layout is simply not applied.
            Dialogos().Mensagem(QString(), e.Message(), TMsgDlgType::mtError, mbOK, mbOK);
        }
    }
    QTableView::paintEvent(evento);
}

void TDBGridTAV::keyPressEvent(QKeyEvent *evento)
{
    // The base handles the key first; Shift is tracked by press and release, so R and E act only
    // while it is held.
    QTableView::keyPressEvent(evento);
    if (evento->key() == Qt::Key_Shift)
        m_shift = true;
    else if (m_shift && evento->key() == Qt::Key_R) {
        try {
            // Deletes the stored layout; the current columns stay on screen until the next save.
            ApagaEstado();
        } catch (const Exception &e) {
            Dialogos().Mensagem(QString(), e.Message(), TMsgDlgType::mtError, mbOK, mbOK);
        }
    }
    else if (m_shift && evento->key() == Qt::Key_E)
        ExportToTxt();
}

void TDBGridTAV::keyReleaseEvent(QKeyEvent *evento)
{
    QTableView::keyReleaseEvent(evento);
    if (evento->key() == Qt::Key_Shift)
        m_shift = false;
}

void TDBGridTAV::ExportToTxt()
{
    if (!m_dataSet || !m_dataSet->Active() || m_dataSet->IsEmpty())
        return;
    QString arquivo;
    {
        // The dialog is scoped so it is destroyed before the file is written.
        TBuscaDirExp dialogo(this);
        dialogo.resize(dialogo.width(), 150);
        // The dialog is made to offer CSV only.
        dialogo.bPbForcarCSV = true;
        dialogo.iPbIdioma = Idioma;
        if (dialogo.exec() != QDialog::Accepted)
            return;
        arquivo = dialogo.edtArquivo()->text();
    }
    if (arquivo.isEmpty()) {
        Dialogos().Mensagem(QString(),
                            Texto("Campo requerido não informado: [Diretorio/Nome do arquivo de exportação]",
                                  "Campo necesario no informado: [Directorio/Nombre del archivo de exportación]"),
                            TMsgDlgType::mtWarning, mbOK, mbOK);
        return;
    }
    bool gravou = false;
    {
        // The hourglass shows and the grid is hidden while the rows are read and written; every way out of the
        // block, a failure included, gives both back before any message shows.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        const bool mostrava = !isHidden();
        hide();
        struct Restaura {
            TDBGridTAV *grid;
            bool mostrar;
            ~Restaura()
            {
                if (mostrar)
                    grid->show();
                QApplication::restoreOverrideCursor();
            }
        } restaura{this, mostrava};
        // EscreveExportacao moves the cursor through every record; it is put back afterwards.
        const int registro = m_dataSet->RecNo();
        try {
            // Any Exception while writing counts as a failed export and shows the error message
            // below.
            gravou = EscreveExportacao(arquivo);
        } catch (const Exception &) {
            gravou = false;
        }
        try {
            m_dataSet->SetRecNo(registro);
        } catch (const Exception &) {
            // The rows were read already; the cursor simply stays where the failure left it.
        }
    }
    if (!gravou) {
        Dialogos().Mensagem(QString(),
                            Texto("Não foi possível gerar o arquivo de exportação!",
                                  "¡No fue posible generar el archivo de exportación!"),
                            TMsgDlgType::mtError, mbOK, mbOK);
        return;
    }
    Dialogos().Mensagem(QString(),
                        Texto("Arquivo Texto [", "Archivo Texto [") + arquivo + Texto("] gerado.", "] generado."),
                        TMsgDlgType::mtInformation, mbOK, mbOK);
}


bool TDBGridTAV::EscreveExportacao(const QString &arquivo)
{
    const QHeaderView *h = horizontalHeader();
    QStringList linhas;
    QStringList titulos;
    for (int i = 0; i < h->count(); ++i)
        titulos << Titulo(h->logicalIndex(i)).remove(u';');
    linhas << titulos.join(u';');
    for (m_dataSet->First(); !m_dataSet->Eof(); m_dataSet->Next()) {
        QStringList valores;
        for (int i = 0; i < h->count(); ++i) {
            const QString campo = m_modelo->CampoDaColuna(h->logicalIndex(i));
            const TField *f = campo.isEmpty() ? nullptr : m_dataSet->FindField(campo);
            // Missing or null fields give an empty value, the SEL tick gives X or nothing, and
            // other values lose their semicolons, e.g. "A;B" becomes "AB".
            if (!f || f->IsNull())
                valores << QString();
            else if (GridSelecao && campo.compare(QLatin1String("SEL"), Qt::CaseInsensitive) == 0)
                valores << (f->Value().toBool() ? QStringLiteral("X") : QString());
            else
                valores << f->AsString().remove(u';');
        }
        linhas << valores.join(u';');
    }
    QFile f(arquivo);
    // Lines end in CR LF, the last one included, and the text is encoded as CP1252; failing to
    // open, write or flush returns false.
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           f.write(CodificaCp1252(linhas.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"))) >= 0 && f.flush();
}

} // namespace ombrexa
