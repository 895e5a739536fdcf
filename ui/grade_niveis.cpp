/*
 * Provides the grid-level widgets of report screens and a few drawing and layout helpers for them.
 * TcxGrid is a tab widget whose tabs are TcxGridLevel objects, each wrapping one view.
 * TcxGridDBChartView hosts a Qt Charts chart under a small tool box, and both its diagram selector
 * and its customisation window act on the chart's series. Switching diagrams snapshots every
 * series' values, deletes the series and axes, and rebuilds them with NovaSerie, so series
 * pointers held elsewhere go stale after a switch. The free functions colour stock-age cells, show
 * a legend panel modally and pick which chart series are visible by name suffix.
 */
#include "ui/grade_niveis.h"

#include "app/textos_portugues.h"
#include "ui/dataset_model.h"
#include "ui/grid_tav.h"

#include <QAbstractButton>
#include <QAbstractSeries>
#include <QAreaSeries>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QHorizontalBarSeries>
#include <QLabel>
#include <QLineSeries>
#include <QListWidget>
#include <QPieSeries>
#include <QPieSlice>
#include <QTabBar>
#include <QToolButton>
#include <QValueAxis>
#include <QGuiApplication>
#include <QScreen>
#include <QStyleOptionViewItem>
#include <QTreeView>
#include <QVBoxLayout>

namespace ombrexa {

// Chart view -------------------------------------------------------------------------------------------------------

namespace {

// The diagram a series is drawn as; splines and scatters count as lines, stacked bars as their plain kind.
TcxChartDiagram DiagramaDaSerie(const QAbstractSeries *serie)
{
    switch (serie->type()) {
    case QAbstractSeries::SeriesTypeBar:
    case QAbstractSeries::SeriesTypeStackedBar:
    case QAbstractSeries::SeriesTypePercentBar:
        return TcxChartDiagram::cdColumn;
    case QAbstractSeries::SeriesTypeHorizontalBar:
    case QAbstractSeries::SeriesTypeHorizontalStackedBar:
    case QAbstractSeries::SeriesTypeHorizontalPercentBar:
        return TcxChartDiagram::cdBar;
    case QAbstractSeries::SeriesTypeArea:
        return TcxChartDiagram::cdArea;
    case QAbstractSeries::SeriesTypePie:
        return TcxChartDiagram::cdPie;
    default:
        return TcxChartDiagram::cdLine;
    }
}

// The values a series shows, in order: the y of its points, its first bar set or its slices.
QList<qreal> ValoresDaSerie(const QAbstractSeries *serie)
{
    QList<qreal> valores;
    const QXYSeries *xy = qobject_cast<const QXYSeries *>(serie);
    // An area series is not an XY series, so its values come from its upper line; a lower line, if
    // any, is dropped.
    if (auto *area = qobject_cast<const QAreaSeries *>(serie))
        xy = area->upperSeries();
    if (xy) {
        for (const QPointF &p : xy->points())
            valores << p.y();
    } else if (auto *barras = qobject_cast<const QAbstractBarSeries *>(serie)) {
        // Only the first bar set counts; value(0) gives nullptr for a series without sets, which
        // leaves the list empty.
        if (const QBarSet *conjunto = barras->barSets().value(0))
            for (int i = 0; i < conjunto->count(); ++i)
                valores << conjunto->at(i);
    } else if (auto *pizza = qobject_cast<const QPieSeries *>(serie)) {
        for (const QPieSlice *fatia : pizza->slices())
            valores << fatia->value();
    }
    return valores;
}

// Builds a series nobody owns yet. x positions start at 1 to match the "1".."n" categories and the
// position axis that SetActiveDiagram builds, and slices are named by the same numbers.
QAbstractSeries *NovaSerie(TcxChartDiagram diagrama, const QString &titulo, const QList<qreal> &valores)
{
    switch (diagrama) {
    case TcxChartDiagram::cdColumn:
    case TcxChartDiagram::cdBar: {
        QAbstractBarSeries *barras = diagrama == TcxChartDiagram::cdColumn
                                         ? static_cast<QAbstractBarSeries *>(new QBarSeries)
                                         : new QHorizontalBarSeries;
        auto *conjunto = new QBarSet(titulo);
        for (qreal v : valores)
            conjunto->append(v);
        barras->append(conjunto);
        return barras;
    }
    case TcxChartDiagram::cdPie: {
        auto *pizza = new QPieSeries;
        for (int i = 0; i < valores.size(); ++i)
            pizza->append(QString::number(i + 1), valores[i]);
        return pizza;
    }
    case TcxChartDiagram::cdArea: {
        auto *area = new QAreaSeries;
        // The line is parented to the area series, so it goes with it when the chart deletes the
        // area.
        auto *linha = new QLineSeries(area);
        for (int i = 0; i < valores.size(); ++i)
            linha->append(i + 1, valores[i]);
        area->setUpperSeries(linha);
        return area;
    }
    case TcxChartDiagram::cdLine:
        break;
    }
    auto *linha = new QLineSeries;
    for (int i = 0; i < valores.size(); ++i)
        linha->append(i + 1, valores[i]);
    return linha;
}

} // namespace

TcxGridDBChartView::TcxGridDBChartView(QWidget *parent)
    : QWidget(parent), m_caixa(new QFrame(this)), m_personalizar(new QToolButton(m_caixa)),
      m_diagramas(new QComboBox(m_caixa)), m_vista(new QChartView(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_caixa->setObjectName(QStringLiteral("ToolBox"));
    m_caixa->setFrameShape(QFrame::Box);
    auto *linha = new QHBoxLayout(m_caixa);
    linha->setContentsMargins(2, 2, 2, 2);
    m_personalizar->setObjectName(QStringLiteral("btnPersonalizar"));
    m_personalizar->setText(TextoPortugues(TGrupoTextos::GraficoGrade, QStringLiteral("Customize Chart")));
    m_diagramas->setObjectName(QStringLiteral("cbxDiagrama"));
    // Items are added in the order of TcxChartDiagram, so a selector index casts straight to the
    // enum and back.
    for (const char *nome : {"Column diagram", "Bar diagram", "Line diagram", "Area diagram", "Pie diagram"})
        m_diagramas->addItem(TextoPortugues(TGrupoTextos::GraficoGrade, QString::fromLatin1(nome)));
    m_diagramas->setCurrentIndex(int(m_diagrama));
    linha->addWidget(m_personalizar);
    linha->addWidget(m_diagramas);
    linha->addStretch();
    layout->addWidget(m_caixa);
    layout->addWidget(m_vista);
    m_vista->setRenderHint(QPainter::Antialiasing);
    // Both off until the view is told otherwise, as the platform's views start.
    m_personalizar->setHidden(true);
    m_diagramas->setHidden(true);
    AjustaToolBox();
    connect(m_personalizar, &QToolButton::clicked, this, [this] { Personaliza(); });
    // Only user changes reach SetActiveDiagram here; code that moves the selector blocks its
    // signals first.
    connect(m_diagramas, &QComboBox::currentIndexChanged, this,
            [this](int i) { SetActiveDiagram(static_cast<TcxChartDiagram>(i)); });
}

QChart *TcxGridDBChartView::Chart() const { return m_vista->chart(); }

void TcxGridDBChartView::AdicionaSerie(QAbstractSeries *serie)
{
    const bool primeira = Chart()->series().isEmpty();
    Chart()->addSeries(serie);
    for (QAbstractAxis *eixo : Chart()->axes())
        serie->attachAxis(eixo);
    const TcxChartDiagram diagrama = DiagramaDaSerie(serie);
    // Before a change of diagram below, which replaces the series (and captions the new ones itself).
    AplicaRotulos(serie);
    // The first series fixes the diagram without a redraw, and the selector follows with its
    // signal blocked. A later series of another kind forces a rebuild: in a column view, adding a
    // line series sets m_diagrama to cdLine, so SetActiveDiagram(cdColumn) gets past its early
    // return and redraws every series as columns, the new one included.
    if (primeira) {
        m_diagrama = diagrama;
        const QSignalBlocker bloqueio(m_diagramas);
        m_diagramas->setCurrentIndex(int(diagrama));
    } else if (diagrama != m_diagrama) {
        // A series of another kind joins the diagram the view shows now.
        const TcxChartDiagram atual = m_diagrama;
        m_diagrama = diagrama;
        SetActiveDiagram(atual);
    }
    // Keeps the customisation window's list in step with the new series.
    AtualizaJanela();
}

TcxValueCaptionPosition TcxGridDBChartView::ValueCaptionPosition(TcxChartDiagram diagrama) const
{
    // m_rotulos holds one entry per TcxChartDiagram, indexed by its value; because it is
    // value-initialised, every kind starts at None.
    return m_rotulos[int(diagrama)];
}

void TcxGridDBChartView::SetValueCaptionPosition(TcxChartDiagram diagrama, TcxValueCaptionPosition posicao)
{
    m_rotulos[int(diagrama)] = posicao;
    // Every series is visited, but AplicaRotulos reads the setting of each series' own kind, so
    // only series of this kind change.
    for (QAbstractSeries *serie : Chart()->series())
        AplicaRotulos(serie);
}

void TcxGridDBChartView::AplicaRotulos(QAbstractSeries *serie) const
{
    const TcxChartDiagram diagrama = DiagramaDaSerie(serie);
    const TcxValueCaptionPosition p = m_rotulos[int(diagrama)];
    const bool visiveis = p != TcxValueCaptionPosition::None;
    // Bars map three positions directly; every other position, None included, falls to
    // LabelsCenter, and None also hides the captions.
    if (auto *barras = qobject_cast<QAbstractBarSeries *>(serie)) {
        barras->setLabelsVisible(visiveis);
        switch (p) {
        case TcxValueCaptionPosition::InsideBase: barras->setLabelsPosition(QAbstractBarSeries::LabelsInsideBase); break;
        case TcxValueCaptionPosition::InsideEnd: barras->setLabelsPosition(QAbstractBarSeries::LabelsInsideEnd); break;
        case TcxValueCaptionPosition::OutsideEnd: barras->setLabelsPosition(QAbstractBarSeries::LabelsOutsideEnd); break;
        default: barras->setLabelsPosition(QAbstractBarSeries::LabelsCenter); break;
        }
    } else if (auto *pizza = qobject_cast<QPieSeries *>(serie)) {
        for (QPieSlice *fatia : pizza->slices()) {
            fatia->setLabelVisible(visiveis);
            // Center puts pie captions inside horizontally, InsideEnd puts them inside along the
            // radius, and every other position puts them outside.
            fatia->setLabelPosition(p == TcxValueCaptionPosition::Center      ? QPieSlice::LabelInsideHorizontal
                                    : p == TcxValueCaptionPosition::InsideEnd ? QPieSlice::LabelInsideNormal
                                                                              : QPieSlice::LabelOutside);
            // Outside without leader lines: the caption sits at the slice's edge.
            fatia->setLabelArmLengthFactor(p == TcxValueCaptionPosition::OutsideEnd ? 0.0 : 0.15);
        }
    } else if (auto *linha = qobject_cast<QXYSeries *>(serie)) {
        linha->setPointLabelsVisible(visiveis);
    } else if (auto *area = qobject_cast<QAreaSeries *>(serie)) {
        area->setPointLabelsVisible(visiveis);
    }
}

int TcxGridDBChartView::SeriesCount() const { return static_cast<int>(Chart()->series().size()); }
// value() gives nullptr for an index out of range, which callers such as TipoGrafico test.
QAbstractSeries *TcxGridDBChartView::Series(int indice) const { return Chart()->series().value(indice); }

bool TcxGridDBChartView::LegendaVisivel() const { return Chart()->legend()->isVisible(); }
void TcxGridDBChartView::SetLegendaVisivel(bool v) { Chart()->legend()->setVisible(v); }

bool TcxGridDBChartView::ToolBoxBorda() const { return m_caixa->frameShape() != QFrame::NoFrame; }
void TcxGridDBChartView::SetToolBoxBorda(bool v) { m_caixa->setFrameShape(v ? QFrame::Box : QFrame::NoFrame); }

bool TcxGridDBChartView::CustomizeButton() const { return !m_personalizar->isHidden(); }
bool TcxGridDBChartView::DiagramSelector() const { return !m_diagramas->isHidden(); }

void TcxGridDBChartView::SetCustomizeButton(bool v)
{
    m_personalizar->setHidden(!v);
    AjustaToolBox();
}

void TcxGridDBChartView::SetDiagramSelector(bool v)
{
    m_diagramas->setHidden(!v);
    AjustaToolBox();
}

void TcxGridDBChartView::AjustaToolBox()
{
    // isHidden reads the explicit hidden flag, so this holds even before the view is first shown,
    // when isVisible would be false for both.
    m_caixa->setHidden(m_personalizar->isHidden() && m_diagramas->isHidden());
}

void TcxGridDBChartView::SetActiveDiagram(TcxChartDiagram diagrama)
{
    {
        const QSignalBlocker bloqueio(m_diagramas);
        // The selector is synced even when the diagram is unchanged, without re-entering through
        // its signal.
        m_diagramas->setCurrentIndex(int(diagrama));
    }
    if (diagrama == m_diagrama)
        return;
    m_diagrama = diagrama;
    struct Serie {
        QString nome, titulo;
        QList<qreal> valores;
        bool visivel;
    };
    QList<Serie> series;
    qsizetype pontos = 0;
    qreal menor = 0, maior = 0;
    for (const QAbstractSeries *s : Chart()->series()) {
        // Each series is copied out because removeAllSeries below deletes it; a bar series with no
        // name takes its first set's label as caption.
        Serie serie{s->objectName(), s->name(), ValoresDaSerie(s), s->isVisible()};
        if (auto *barras = qobject_cast<const QAbstractBarSeries *>(s); barras && serie.titulo.isEmpty())
            serie.titulo = barras->barSets().isEmpty() ? QString() : barras->barSets().first()->label();
        for (qreal v : serie.valores) {
            // Extremes start at 0, so the value axis always includes zero: values 5 to 20 give
            // 0..20, and all zeros give 0..1 below.
            menor = qMin(menor, v);
            maior = qMax(maior, v);
        }
        // pontos is the length of the longest series, which sizes the position axis.
        pontos = qMax(pontos, serie.valores.size());
        series << serie;
    }
    Chart()->removeAllSeries();
    for (QAbstractAxis *eixo : Chart()->axes()) {
        Chart()->removeAxis(eixo);
        // removeAxis hands ownership back, so each old axis is deleted here.
        delete eixo;
    }
    // A pie takes no axes, so it gets none.
    if (diagrama != TcxChartDiagram::cdPie) {
        auto *valores = new QValueAxis;
        valores->setRange(menor, maior > menor ? maior : menor + 1);
        QAbstractAxis *posicoes = nullptr;
        if (diagrama == TcxChartDiagram::cdColumn || diagrama == TcxChartDiagram::cdBar) {
            auto *categorias = new QBarCategoryAxis;
            for (qsizetype i = 1; i <= pontos; ++i)
                categorias->append(QString::number(i));
            posicoes = categorias;
        } else {
            auto *eixo = new QValueAxis;
            // The range is at least 1..2, so a single point still has a non-empty range.
            eixo->setRange(1, qMax<qsizetype>(pontos, 2));
            posicoes = eixo;
        }
        const bool deitado = diagrama == TcxChartDiagram::cdBar;
        // A horizontal bar diagram swaps the axes: categories on the left, values along the
        // bottom.
        Chart()->addAxis(posicoes, deitado ? Qt::AlignLeft : Qt::AlignBottom);
        Chart()->addAxis(valores, deitado ? Qt::AlignBottom : Qt::AlignLeft);
    }
    for (int i = 0; i < series.size(); ++i) {
        QAbstractSeries *nova = NovaSerie(diagrama, series[i].titulo, series[i].valores);
        nova->setObjectName(series[i].nome);
        nova->setName(series[i].titulo);
        Chart()->addSeries(nova);
        for (QAbstractAxis *eixo : Chart()->axes())
            nova->attachAxis(eixo);
        // Several pies stand side by side.
        if (auto *pizza = qobject_cast<QPieSeries *>(nova)) {
            // Three pies get centres at 1/6, 1/2 and 5/6 of the width and a size of min(0.7,
            // 0.9/3) = 0.3.
            pizza->setHorizontalPosition((i + 0.5) / series.size());
            pizza->setPieSize(qMin(0.7, 0.9 / series.size()));
        }
        // Visibility and the captions of the new kind are restored for each series.
        nova->setVisible(series[i].visivel);
        AplicaRotulos(nova);
    }
    AtualizaJanela();
}

void TcxGridDBChartView::Personaliza()
{
    // Created once as a tool window owned by the view; later calls only refresh and raise it.
    if (!m_janela) {
        m_janela = new QDialog(this, Qt::Tool);
        m_janela->setObjectName(QStringLiteral("frmPersonalizaGrafico"));
        m_janela->setWindowTitle(m_personalizar->text());
        auto *layout = new QVBoxLayout(m_janela);
        layout->addWidget(new QLabel(TextoPortugues(TGrupoTextos::GraficoGrade, QStringLiteral("Series")), m_janela));
        auto *lista = new QListWidget(m_janela);
        lista->setObjectName(QStringLiteral("lstSeries"));
        layout->addWidget(lista);
        connect(lista, &QListWidget::itemChanged, this, [this, lista](QListWidgetItem *item) {
            // A row equals a series index because AtualizaJanela lists the series in chart order;
            // unchecking an item hides its series.
            if (QAbstractSeries *serie = Series(lista->row(item)))
                serie->setVisible(item->checkState() == Qt::Checked);
        });
    }
    AtualizaJanela();
    m_janela->show();
    m_janela->raise();
}

void TcxGridDBChartView::AtualizaJanela()
{
    if (!m_janela)
        return;
    auto *lista = m_janela->findChild<QListWidget *>(QStringLiteral("lstSeries"));
    // Signals are blocked so that filling the list with check states does not fire itemChanged and
    // toggle series.
    const QSignalBlocker bloqueio(lista);
    lista->clear();
    for (const QAbstractSeries *serie : Chart()->series()) {
        // A series without a caption is listed by its component name.
        auto *item = new QListWidgetItem(serie->name().isEmpty() ? serie->objectName() : serie->name(), lista);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(serie->isVisible() ? Qt::Checked : Qt::Unchecked);
    }
}

// Levels -----------------------------------------------------------------------------------------------------------

TcxGridLevel::TcxGridLevel(TcxGrid *grid, QWidget *view, const QString &caption)
    : QObject(grid), m_grid(grid), m_view(view)
{
    // addTab makes the grid the view's parent.
    grid->addTab(view, caption);
}

// The tab index is looked up on every call, since it shifts as tabs are added or removed.
bool TcxGridLevel::Visible() const { return m_grid->isTabVisible(m_grid->indexOf(m_view)); }
void TcxGridLevel::SetVisible(bool v) { m_grid->setTabVisible(m_grid->indexOf(m_view), v); }

void TcxGridLevel::MakeVisible()
{
    SetVisible(true);
    m_grid->setCurrentWidget(m_view);
}

TcxGrid::TcxGrid(QWidget *parent) : QTabWidget(parent) {}

TcxGridDetailTabsPosition TcxGrid::DetailTabsPosition() const
{
    // A hidden tab bar means dtpNone; West reads as left and any other position as top.
    if (tabBar()->isHidden())
        return TcxGridDetailTabsPosition::dtpNone;
    return tabPosition() == QTabWidget::West ? TcxGridDetailTabsPosition::dtpLeft : TcxGridDetailTabsPosition::dtpTop;
}

void TcxGrid::SetDetailTabsPosition(TcxGridDetailTabsPosition posicao)
{
    tabBar()->setHidden(posicao == TcxGridDetailTabsPosition::dtpNone);
    if (posicao != TcxGridDetailTabsPosition::dtpNone)
        setTabPosition(posicao == TcxGridDetailTabsPosition::dtpLeft ? QTabWidget::West : QTabWidget::North);
}

TcxGridLevel *TcxGrid::AdicionaNivel(QWidget *view, const QString &caption, const QString &nome)
{
    auto *nivel = new TcxGridLevel(this, view, caption);
    nivel->setObjectName(nome);
    m_niveis << nivel;
    return nivel;
}

TcxGridLevel *TcxGrid::ActiveLevel() const
{
    // Returns the level whose view is the current tab, or nullptr when the grid has no tabs or the
    // current page is no level's view.
    for (TcxGridLevel *n : m_niveis)
        if (n->GridView() == currentWidget())
            return n;
    return nullptr;
}

// Helpers of the report screens -----------------------------------------------------------------------------------

QColor CorDiasEstoque(double dias)
{
    // Each bound starts the next colour: 15.9 is black, 16 grey, 31 teal, 61 blue and 91 red.
    if (dias < 16)
        return QColor(0, 0, 0);
    if (dias < 31)
        return QColor(128, 128, 128);
    if (dias < 61)
        return QColor(0, 128, 128);
    if (dias < 91)
        return QColor(0, 0, 255);
    return QColor(255, 0, 0);
}

void CorDiasEstoque(const QString &pColuna, const QModelIndex &pAViewInfo, QStyleOptionViewItem &pACanvas)
{
    const QAbstractItemModel *modelo = pAViewInfo.model();
    if (!modelo)
        return;
    for (int c = 0; c < modelo->columnCount(); ++c) {
        // The column is found by its bound field name, case-insensitively; the first match
        // decides.
        if (modelo->headerData(c, Qt::Horizontal, TDataSetModel::PapelCampo).toString().compare(
                pColuna, Qt::CaseInsensitive) != 0)
            continue;
        const QModelIndex celula = pAViewInfo.sibling(pAViewInfo.row(), c);
        // The edit value is preferred and the displayed text is the fallback; text that is no
        // number reads as 0, which gives black.
        QVariant valor = celula.data(Qt::EditRole);
        if (!valor.isValid())
            valor = celula.data(Qt::DisplayRole);
        const QColor cor = CorDiasEstoque(valor.toDouble());
        pACanvas.palette.setColor(QPalette::Text, cor);
        // HighlightedText gets the same colour, so a selected row keeps it.
        pACanvas.palette.setColor(QPalette::HighlightedText, cor);
        return;
    }
}

void AbreFormLegenda(const QString &pCaption, QWidget *pPanel)
{
    QDialog form;
    form.setObjectName(QStringLiteral("frmLegenda"));
    form.setWindowTitle(pCaption);
    // Two pixels more than the panel, which sits at (1,1), leave a one-pixel margin on each side.
    form.setFixedSize(pPanel->width() + 2, pPanel->height() + 2);
    const QRect tela = QGuiApplication::primaryScreen()->geometry();
    // Centred using the primary screen's width and height.
    form.move(tela.width() / 2 - form.width() / 2, tela.height() / 2 - form.height() / 2);
    QWidget *paiAnterior = pPanel->parentWidget();
    const QPoint posicaoAnterior = pPanel->pos();
    pPanel->setParent(&form);
    pPanel->move(1, 1);
    pPanel->setVisible(true);
    form.exec();
    pPanel->setVisible(false);
    // The panel is handed back before the dialog on the stack is destroyed; left as its child, it
    // would be deleted with it.
    pPanel->setParent(paiAnterior);
    pPanel->move(posicaoAnterior);
}

void TipoGrafico(const QString &pTipo, int pContador, TcxGridDBChartView *pView)
{
    if (QAbstractSeries *serie = pView->Series(pContador))
        serie->setVisible(serie->objectName().contains(pTipo));
}

void ConfiguraGrafico(TcxGridLevel *pLevel, int pItem)
{
    pLevel->MakeVisible();
    auto *grafico = qobject_cast<TcxGridDBChartView *>(pLevel->GridView());
    // A level whose view is not a chart is only brought to front.
    if (!grafico)
        return;
    static const char *const kTipos[] = {"_VLR", "_QTD", "_PER"};
    // kTipos is indexed by pItem, so 0 keeps the "_VLR" series visible and hides the others.
    if (pItem >= 0 && pItem <= 2) {
        for (int i = 0; i < grafico->SeriesCount(); ++i)
            TipoGrafico(QString::fromLatin1(kTipos[pItem]), i, grafico);
    } else if (pItem == 3) {
        for (int i = 0; i < grafico->SeriesCount(); ++i)
            grafico->Series(i)->setVisible(true);
    }
}

void AgrupaExpandeGrid(QAbstractButton *pBotao, QTreeView *pView)
{
    // The action is chosen by the button's object name alone.
    if (pBotao->objectName() == QLatin1String("spdExpande"))
        pView->expandAll();
    else if (pBotao->objectName() == QLatin1String("spdAgrupa"))
        pView->collapseAll();
}

QString RetornarIndiceCxGridTAV(QString &AscDesc, bool &IndiceDefault, const TcxDBGridTAV &Grade)
{
    QString campo;
    const TDataSetModel *modelo = Grade.Modelo();
    for (int c = 0; c < modelo->columnCount(); ++c) {
        // The loop never stops early, so when several columns are sorted, the last one in column
        // order sets all three results.
        if (Grade.IndiceOrdenacao(c) < 0)
            continue;
        campo = modelo->CampoDaColuna(c);
        AscDesc = Grade.OrdemColuna(c) == Qt::AscendingOrder ? QStringLiteral("A") : QStringLiteral("D");
        IndiceDefault = true;
    }
    return campo;
}

} // namespace ombrexa
