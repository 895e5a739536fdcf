#include "ui/grade_niveis.h"

#include "ui/dataset_model.h"
#include "ui/grid_tav.h"

#include <QAbstractButton>
#include <QAbstractSeries>
#include <QChart>
#include <QChartView>
#include <QDialog>
#include <QGuiApplication>
#include <QScreen>
#include <QStyleOptionViewItem>
#include <QTreeView>
#include <QVBoxLayout>

namespace ombrexa {

// Chart view -------------------------------------------------------------------------------------------------------

TcxGridDBChartView::TcxGridDBChartView(QWidget *parent) : QWidget(parent), m_vista(new QChartView(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_vista);
    m_vista->setRenderHint(QPainter::Antialiasing);
}

QChart *TcxGridDBChartView::Chart() const { return m_vista->chart(); }

void TcxGridDBChartView::AdicionaSerie(QAbstractSeries *serie)
{
    Chart()->addSeries(serie);
    for (QAbstractAxis *eixo : Chart()->axes())
        serie->attachAxis(eixo);
}

int TcxGridDBChartView::SeriesCount() const { return static_cast<int>(Chart()->series().size()); }
QAbstractSeries *TcxGridDBChartView::Series(int indice) const { return Chart()->series().value(indice); }

// Levels -----------------------------------------------------------------------------------------------------------

TcxGridLevel::TcxGridLevel(TcxGrid *grid, QWidget *view, const QString &caption)
    : QObject(grid), m_grid(grid), m_view(view)
{
    grid->addTab(view, caption);
}

bool TcxGridLevel::Visible() const { return m_grid->isTabVisible(m_grid->indexOf(m_view)); }
void TcxGridLevel::SetVisible(bool v) { m_grid->setTabVisible(m_grid->indexOf(m_view), v); }

void TcxGridLevel::MakeVisible()
{
    SetVisible(true);
    m_grid->setCurrentWidget(m_view);
}

TcxGrid::TcxGrid(QWidget *parent) : QTabWidget(parent) {}

TcxGridLevel *TcxGrid::AdicionaNivel(QWidget *view, const QString &caption, const QString &nome)
{
    auto *nivel = new TcxGridLevel(this, view, caption);
    nivel->setObjectName(nome);
    m_niveis << nivel;
    return nivel;
}

TcxGridLevel *TcxGrid::ActiveLevel() const
{
    for (TcxGridLevel *n : m_niveis)
        if (n->GridView() == currentWidget())
            return n;
    return nullptr;
}

// Helpers of the report screens -----------------------------------------------------------------------------------

QColor CorDiasEstoque(double dias)
{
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
        if (modelo->headerData(c, Qt::Horizontal, TDataSetModel::PapelCampo).toString().compare(
                pColuna, Qt::CaseInsensitive) != 0)
            continue;
        const QModelIndex celula = pAViewInfo.sibling(pAViewInfo.row(), c);
        QVariant valor = celula.data(Qt::EditRole);
        if (!valor.isValid())
            valor = celula.data(Qt::DisplayRole);
        const QColor cor = CorDiasEstoque(valor.toDouble());
        pACanvas.palette.setColor(QPalette::Text, cor);
        pACanvas.palette.setColor(QPalette::HighlightedText, cor);
        return;
    }
}

void AbreFormLegenda(const QString &pCaption, QWidget *pPanel)
{
    QDialog form;
    form.setObjectName(QStringLiteral("frmLegenda"));
    form.setWindowTitle(pCaption);
    form.setFixedSize(pPanel->width() + 2, pPanel->height() + 2);
    const QRect tela = QGuiApplication::primaryScreen()->geometry();
    form.move(tela.width() / 2 - form.width() / 2, tela.height() / 2 - form.height() / 2);
    QWidget *paiAnterior = pPanel->parentWidget();
    const QPoint posicaoAnterior = pPanel->pos();
    pPanel->setParent(&form);
    pPanel->move(1, 1);
    pPanel->setVisible(true);
    form.exec();
    pPanel->setVisible(false);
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
    if (!grafico)
        return;
    static const char *const kTipos[] = {"_VLR", "_QTD", "_PER"};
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
        if (Grade.IndiceOrdenacao(c) < 0)
            continue;
        campo = modelo->CampoDaColuna(c);
        AscDesc = Grade.OrdemColuna(c) == Qt::AscendingOrder ? QStringLiteral("A") : QStringLiteral("D");
        IndiceDefault = true;
    }
    return campo;
}

} // namespace ombrexa
