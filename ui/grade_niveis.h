#pragma once

#include <QTabWidget>
#include <QWidget>

class QAbstractSeries;
class QAbstractButton;
class QChart;
class QChartView;
class QComboBox;
class QDialog;
class QFrame;
class QToolButton;
class QModelIndex;
class QStyleOptionViewItem;
class QTreeView;

namespace ombrexa {

class TcxDBGridTAV;
class TcxGrid;

// The diagrams a chart view can draw its series as, in the order its diagram selector offers them.
enum class TcxChartDiagram { cdColumn, cdBar, cdLine, cdArea, cdPie };

// Where a chart writes each value beside its point or bar, as the grid control's caption-position enumerations
// name them for the diagram kinds (column and bar: cdvcp..., pie: pdvcp..., line and area: ldvcp...).
enum class TcxValueCaptionPosition { None, Center, InsideBase, InsideEnd, OutsideEnd, OutsideEndWithLeaderLines,
                                     Above, Below, Left };

// A chart view of a grid level over Qt Charts. Each series is known by its component name (objectName), which
// report screens end with "_VLR" (values), "_QTD" (quantities) or "_PER" (percentages).
// Above the chart sits the view's tool box: the customise button opens the "Personalizar Gráfico" window (a check
// per series shows or hides it) and the diagram selector redraws every series as the diagram chosen. The tool box
// is shown while it holds either of them.
class TcxGridDBChartView : public QWidget {
    Q_OBJECT
public:
    explicit TcxGridDBChartView(QWidget *parent = nullptr);

    QChart *Chart() const;
    QChartView *ChartView() const { return m_vista; }
    // Adds the series to the chart (the chart owns it) and to the axes the chart has. Its values (the y of each
    // point, the values of its first bar set or its slices) are kept for the other diagrams.
    void AdicionaSerie(QAbstractSeries *serie);
    int SeriesCount() const;
    QAbstractSeries *Series(int indice) const;

    bool LegendaVisivel() const;
    void SetLegendaVisivel(bool v);

    QFrame *ToolBox() const { return m_caixa; }
    bool ToolBoxBorda() const;
    void SetToolBoxBorda(bool v);
    bool CustomizeButton() const;
    void SetCustomizeButton(bool v);
    bool DiagramSelector() const;
    void SetDiagramSelector(bool v);
    QToolButton *BotaoPersonalizar() const { return m_personalizar; }
    QComboBox *SeletorDiagrama() const { return m_diagramas; }

    // The diagram the series are drawn as; the first series added decides it until one is chosen. Changing it
    // replaces every series by one of the new kind with the same component name, caption, visibility and values
    // (one slice, bar or point per value, in order).
    TcxChartDiagram ActiveDiagram() const { return m_diagrama; }
    void SetActiveDiagram(TcxChartDiagram diagrama);
    // The value captions of each diagram kind; the series drawn as that kind show them at once. Qt Charts writes
    // the values of lines and areas above their points, so Below and Left only switch them on.
    TcxValueCaptionPosition ValueCaptionPosition(TcxChartDiagram diagrama) const;
    void SetValueCaptionPosition(TcxChartDiagram diagrama, TcxValueCaptionPosition posicao);
    // Shows the customisation window (created once, kept above the view).
    void Personaliza();
    QDialog *JanelaPersonalizacao() const { return m_janela; }

private:
    struct TDadosSerie {
        QString nome, titulo;
        QList<qreal> valores;
    };
    void AjustaToolBox();
    void AtualizaJanela();
    void AplicaRotulos(QAbstractSeries *serie) const;

    QFrame *m_caixa;
    QToolButton *m_personalizar;
    QComboBox *m_diagramas;
    QChartView *m_vista;
    QDialog *m_janela = nullptr;
    QList<TDadosSerie> m_dados;
    TcxChartDiagram m_diagrama = TcxChartDiagram::cdLine;
    TcxValueCaptionPosition m_rotulos[5] = {};
};

// A level of a grid: one view (table or chart) shown as a tab of the grid.
class TcxGridLevel : public QObject {
    Q_OBJECT
public:
    TcxGridLevel(TcxGrid *grid, QWidget *view, const QString &caption);

    TcxGrid *Grid() const { return m_grid; }
    QWidget *GridView() const { return m_view; }
    bool Visible() const;
    void SetVisible(bool v);
    // Shows the level's tab and makes it the grid's active level.
    void MakeVisible();

private:
    TcxGrid *m_grid;
    QWidget *m_view;
};

// Where a grid shows the tabs of its root level's views.
enum class TcxGridDetailTabsPosition { dtpNone, dtpLeft, dtpTop };

// A grid of levels, one tab each; the active level is the tab shown.
class TcxGrid : public QTabWidget {
    Q_OBJECT
public:
    explicit TcxGrid(QWidget *parent = nullptr);

    // dtpNone hides the tab bar (the levels stay reachable through MakeVisible); a new grid shows its tabs on top.
    TcxGridDetailTabsPosition DetailTabsPosition() const;
    void SetDetailTabsPosition(TcxGridDetailTabsPosition posicao);

    // A new level over the view (which the grid takes as a child).
    TcxGridLevel *AdicionaNivel(QWidget *view, const QString &caption, const QString &nome = QString());
    QList<TcxGridLevel *> Levels() const { return m_niveis; }
    TcxGridLevel *ActiveLevel() const;

private:
    QList<TcxGridLevel *> m_niveis;
};

// Font colour of a stock-age cell by its number of days: below 16 black, to 30 grey, to 60 teal, to 90 blue,
// then red.
QColor CorDiasEstoque(double dias);
// Sets the text colour of the cell being drawn from the value of the column bound to field pColuna in the cell's
// row (a row without that column keeps its colour).
void CorDiasEstoque(const QString &pColuna, const QModelIndex &pAViewInfo, QStyleOptionViewItem &pACanvas);
// Shows the panel alone in a modal window (dialog border, caption, the panel's size plus a one-pixel frame,
// centred on the screen), then hands the panel back to its former parent, hidden.
void AbreFormLegenda(const QString &pCaption, QWidget *pPanel);
// Series number pContador of the view is shown when its name contains pTipo, hidden otherwise.
void TipoGrafico(const QString &pTipo, int pContador, TcxGridDBChartView *pView);
// Brings the level to front; pItem 0 shows the "_VLR" series only, 1 "_QTD", 2 "_PER", 3 every series; any other
// value changes no series.
void ConfiguraGrafico(TcxGridLevel *pLevel, int pItem);
// "spdExpande" expands every group of the view, "spdAgrupa" collapses them; any other button does nothing.
void AgrupaExpandeGrid(QAbstractButton *pBotao, QTreeView *pView);
// The field of the last sorted column in column order, with "A"/"D" and IndiceDefault set; without a sorted
// column the result is empty and the two stay as they were.
QString RetornarIndiceCxGridTAV(QString &AscDesc, bool &IndiceDefault, const TcxDBGridTAV &Grade);

} // namespace ombrexa
