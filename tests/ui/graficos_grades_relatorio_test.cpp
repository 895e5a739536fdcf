/*
 * Exercises the report-screen helpers around grids and charts: stock-age cell colours, chart
 * series groups, group expansion, sort lookup, the legend window, the standard print header, PDF
 * output, and the chart view's diagram selector and customise window. GraficosGrades builds one
 * form holding a grid with a table level over six parts and a chart level with two named line
 * series, so helpers that take a level or a view run on real widgets. Printing tests swap the
 * preview for a hook that exports a PDF, and read its text back through the pdftotext program.
 */
#include "platform/core/datetime.h"
#include "platform/db/client_dataset.h"
#include "ui/dataset_model.h"
#include "ui/grade_niveis.h"
#include "ui/grid_tav.h"
#include "ui/relatorio_grade.h"

#include <QApplication>
#include <QBarSeries>
#include <QBarSet>
#include <QComboBox>
#include <QDialog>
#include <QFrame>
#include <QListWidget>
#include <QPieSeries>
#include <QTabBar>
#include <QChart>
#include <QGuiApplication>
#include <QLineSeries>
#include <QProcess>
#include <QScreen>
#include <QStandardItemModel>
#include <QStyleOptionViewItem>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <gtest/gtest.h>

using namespace ombrexa;

namespace {

// Returns the PDF's text with its layout kept, or an empty string when pdftotext fails or runs
// past 30 seconds, so content checks then fail instead of hanging.
QString TextoDoPDF(const QString &pdf)
{
    QProcess texto;
    // The "-" argument sends the text to standard output instead of a file.
    texto.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    if (!texto.waitForFinished(30000) || texto.exitCode() != 0)
        return {};
    return QString::fromUtf8(texto.readAllStandardOutput());
}

// A table of parts (ITEM, DIAS, VALOR) in a grid level and a chart of two series in a second level.
class GraficosGrades : public ::testing::Test {
protected:
    void SetUp() override
    {
        dados.DefineCampos({{QStringLiteral("ITEM"), TFieldType::ftString, 20},
                            {QStringLiteral("DIAS"), TFieldType::ftInteger, 0},
                            {QStringLiteral("VALOR"), TFieldType::ftFloat, 0}});
        dados.CreateDataSet();
        const struct {
            const char *item;
            int dias;
            double valor;
        } linhas[] = {{"FILTRO", 15, 10}, {"VELA", 16, 30}, {"CORREIA", 30, 10}, {"PASTILHA", 31, 20},
                      {"OLEO", 90, 30}, {"PNEU", 91, 20}};
        for (const auto &l : linhas) {
            dados.Append();
            dados.Fields(0)->SetValue(QString::fromLatin1(l.item));
            dados.Fields(1)->SetValue(l.dias);
            dados.Fields(2)->SetValue(l.valor);
            dados.Post();
        }
        // The grid is a child of the form, so it lives as long as the fixture.
        grid = new TcxGrid(&form);
        tabela = new TcxDBGridTAV;
        tabela->RestauraConfig = false;
        tabela->SetDataSet(&dados);
        grafico = new TcxGridDBChartView;
        valores = new QLineSeries;
        valores->setObjectName(QStringLiteral("cxSerieVendas_VLR"));
        valores->append(1, 10);
        quantidades = new QLineSeries;
        quantidades->setObjectName(QStringLiteral("cxSerieVendas_QTD"));
        quantidades->append(1, 3);
        grafico->AdicionaSerie(valores);
        grafico->AdicionaSerie(quantidades);
        // The table level is added first, then the chart level.
        nivelTabela = grid->AdicionaNivel(tabela, QStringLiteral("Tabela"), QStringLiteral("lvlTabela"));
        nivelGrafico = grid->AdicionaNivel(grafico, QStringLiteral("Gráfico"), QStringLiteral("lvlGrafico"));
        form.resize(800, 600);
    }

    QWidget form;
    TClientDataSet dados;
    TcxGrid *grid = nullptr;
    TcxDBGridTAV *tabela = nullptr;
    TcxGridDBChartView *grafico = nullptr;
    QLineSeries *valores = nullptr;
    QLineSeries *quantidades = nullptr;
    TcxGridLevel *nivelTabela = nullptr;
    TcxGridLevel *nivelGrafico = nullptr;
};

TEST_F(GraficosGrades, StockAgeColourOfTheCellsRow)
{
    const struct {
        int dias;
        QColor cor;
    } casos[] = {{15, QColor(0, 0, 0)},       {16, QColor(128, 128, 128)}, {30, QColor(128, 128, 128)},
                 {31, QColor(0, 128, 128)},   {90, QColor(0, 0, 255)},     {91, QColor(255, 0, 0)}};
    const QAbstractItemModel *modelo = tabela->View()->model();
    for (int linha = 0; linha < 6; ++linha) {
        SCOPED_TRACE(casos[linha].dias);
        EXPECT_EQ(CorDiasEstoque(casos[linha].dias), casos[linha].cor);
        // The cell being drawn is the item's: the colour comes from the DIAS column of the same row.
        QStyleOptionViewItem opcao;
        // A sentinel colour shows whether the helper wrote the text colour at all.
        opcao.palette.setColor(QPalette::Text, QColor(1, 2, 3));
        CorDiasEstoque(QStringLiteral("DIAS"), modelo->index(linha, 0), opcao);
        EXPECT_EQ(opcao.palette.color(QPalette::Text), casos[linha].cor);
    }
    QStyleOptionViewItem opcao;
    opcao.palette.setColor(QPalette::Text, QColor(1, 2, 3));
    // A column that does not exist leaves the cell's colour untouched.
    CorDiasEstoque(QStringLiteral("NAO_EXISTE"), modelo->index(0, 0), opcao);
    EXPECT_EQ(opcao.palette.color(QPalette::Text), QColor(1, 2, 3));
}

TEST_F(GraficosGrades, ChartSeriesFollowTheChosenGroup)
{
    nivelGrafico->SetVisible(false);
    grid->setCurrentWidget(tabela);
    // Choosing a group also makes the chart level visible and current; group 1 shows only the
    // quantity series.
    ConfiguraGrafico(nivelGrafico, 1);
    EXPECT_TRUE(nivelGrafico->Visible());
    EXPECT_EQ(grid->ActiveLevel(), nivelGrafico);
    EXPECT_FALSE(valores->isVisible());
    EXPECT_TRUE(quantidades->isVisible());
    ConfiguraGrafico(nivelGrafico, 0);
    EXPECT_TRUE(valores->isVisible());
    EXPECT_FALSE(quantidades->isVisible());
    // Group 7 is expected to leave the series as group 0 left them.
    ConfiguraGrafico(nivelGrafico, 7);
    EXPECT_TRUE(valores->isVisible());
    EXPECT_FALSE(quantidades->isVisible());
    // Group 3 shows both series.
    ConfiguraGrafico(nivelGrafico, 3);
    EXPECT_TRUE(valores->isVisible());
    EXPECT_TRUE(quantidades->isVisible());
}

TEST_F(GraficosGrades, GroupsExpandOrCollapseByTheButtonsName)
{
    QStandardItemModel modelo;
    for (const char *grupo : {"PECAS", "SERVICOS"}) {
        auto *g = new QStandardItem(QString::fromLatin1(grupo));
        g->appendRow(new QStandardItem(QStringLiteral("linha")));
        modelo.appendRow(g);
    }
    QTreeView vista;
    vista.setModel(&modelo);
    QToolButton expande, agrupa, outro;
    expande.setObjectName(QStringLiteral("spdExpande"));
    agrupa.setObjectName(QStringLiteral("spdAgrupa"));
    outro.setObjectName(QStringLiteral("spdOutro"));
    const auto abertos = [&] {
        return int(vista.isExpanded(modelo.index(0, 0))) + int(vista.isExpanded(modelo.index(1, 0)));
    };
    // A button named spdExpande opens every group, one named spdAgrupa closes them, and any other
    // name changes nothing.
    AgrupaExpandeGrid(&expande, &vista);
    EXPECT_EQ(abertos(), 2);
    AgrupaExpandeGrid(&outro, &vista);
    EXPECT_EQ(abertos(), 2);
    AgrupaExpandeGrid(&agrupa, &vista);
    EXPECT_EQ(abertos(), 0);
}

TEST_F(GraficosGrades, SortedColumnIsTheLastSortedInColumnOrder)
{
    QString ascDesc = QStringLiteral("x");
    bool indiceDefault = false;
    // With no sorted column the result is empty and both out-parameters keep their values.
    EXPECT_EQ(RetornarIndiceCxGridTAV(ascDesc, indiceDefault, *tabela), QString());
    EXPECT_EQ(ascDesc, QStringLiteral("x"));
    EXPECT_FALSE(indiceDefault);

    tabela->DefineOrdenacao({{QStringLiteral("VALOR"), Qt::DescendingOrder}, {QStringLiteral("ITEM"), Qt::AscendingOrder}});
    // Both ITEM and VALOR are sorted, but VALOR is the last of them in column order, so it is
    // returned with "D" for descending.
    EXPECT_EQ(RetornarIndiceCxGridTAV(ascDesc, indiceDefault, *tabela), QStringLiteral("VALOR"));
    EXPECT_EQ(ascDesc, QStringLiteral("D"));
    EXPECT_TRUE(indiceDefault);
    // The rows follow both keys: value descending, then item.
    QStringList itens;
    for (int r = 0; r < tabela->View()->model()->rowCount(); ++r)
        itens << tabela->View()->model()->index(r, 0).data().toString();
    // Worked order: values 30 give OLEO then VELA by item, 20 give PASTILHA then PNEU, 10 give
    // CORREIA then FILTRO.
    EXPECT_EQ(itens, QStringList({"OLEO", "VELA", "PASTILHA", "PNEU", "CORREIA", "FILTRO"}));

    tabela->DefineOrdenacao({{QStringLiteral("ITEM"), Qt::AscendingOrder}});
    EXPECT_EQ(RetornarIndiceCxGridTAV(ascDesc, indiceDefault, *tabela), QStringLiteral("ITEM"));
    EXPECT_EQ(ascDesc, QStringLiteral("A"));
}

TEST_F(GraficosGrades, LegendWindowShowsThePanelCentredAndGivesItBack)
{
    QWidget painel(&form);
    painel.setObjectName(QStringLiteral("pnlLegenda"));
    painel.resize(200, 100);
    QRect geometria;
    QSize cliente;
    QString titulo;
    bool painelDentro = false;
    // The legend window runs modally, so the checks are queued to run inside its event loop, and
    // the window is closed there to let the call return.
    QTimer::singleShot(0, [&] {
        QWidget *janela = QApplication::activeModalWidget();
        ASSERT_NE(janela, nullptr);
        geometria = janela->frameGeometry();
        cliente = janela->geometry().size();
        titulo = janela->windowTitle();
        painelDentro = painel.parentWidget() == janela && painel.pos() == QPoint(1, 1) && painel.isVisible();
        janela->close();
    });
    AbreFormLegenda(QStringLiteral("Legenda das cores"), &painel);
    const QRect tela = QGuiApplication::primaryScreen()->geometry();
    // The window client is the panel plus one pixel on each side, 202 by 102, matching the panel's
    // (1, 1) position.
    EXPECT_EQ(cliente, QSize(202, 102));
    // Worked numbers: the window's left edge is half the screen width minus 101, half of its 202
    // width, so it sits centred; the top follows likewise with 51.
    EXPECT_EQ(geometria.left(), tela.width() / 2 - 101);
    EXPECT_EQ(geometria.top(), tela.height() / 2 - 51);
    EXPECT_EQ(titulo, QStringLiteral("Legenda das cores"));
    EXPECT_TRUE(painelDentro);
    // After closing, the panel goes back to its own parent and is hidden.
    EXPECT_EQ(painel.parentWidget(), &form);
    EXPECT_FALSE(painel.isVisible());
}

TEST_F(GraficosGrades, StandardHeaderWithOnlyTheFifthFilter)
{
    TdxGridReportLink link(grid);
    link.ReportTitle = QStringLiteral("antigo");
    PadraoRelatorio(link, QStringLiteral("Estoque por idade"), QStringLiteral("MARIA"), QStringLiteral("1 - Matriz"),
                    QStringLiteral("2 - Filial"), QString(), QString(), QStringLiteral("Filtro 3"), QString(),
                    QStringLiteral("Filtro 5"));
    EXPECT_EQ(link.PrinterPage.Margins.Top, 31000);
    // The header replaces the report title, which ends up empty.
    EXPECT_TRUE(link.ReportTitle.isEmpty());
    EXPECT_EQ(link.PrinterPage.PageHeader.LeftTitle,
              QStringList({"Empresa: 1 - Matriz", "Revenda: 2 - Filial", "", "", "Filtro 3", "Filtro 5"}));
    EXPECT_EQ(link.PrinterPage.PageHeader.CenterTitle, QStringList({"", "", "", "Estoque por idade"}));
    ASSERT_EQ(link.PrinterPage.PageHeader.RightTitle.size(), 2);
    EXPECT_EQ(link.PrinterPage.PageHeader.RightTitle[0], QStringLiteral("Página: [Página #]"));
    EXPECT_TRUE(link.PrinterPage.PageHeader.RightTitle[1].startsWith(
        QStringLiteral("  Data: ") + QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"))));
    EXPECT_EQ(link.PrinterPage.PageFooter.RightTitle, QStringList({"MARIA"}));

    const struct {
        const char *filtro4;
        const char *filtro5;
        int margem;
        int linhasCentro;
    } casos[] = {{"", "", 25000, 3}, {"F4", "", 28000, 4}, {"F4", "F5", 31000, 5}};
    for (const auto &c : casos) {
        PadraoRelatorio(link, QStringLiteral("T"), QString(), QString(), QString(), QString(), QString(), QString(),
                        QString::fromLatin1(c.filtro4), QString::fromLatin1(c.filtro5));
        EXPECT_EQ(link.PrinterPage.Margins.Top, c.margem);
        EXPECT_EQ(link.PrinterPage.PageHeader.CenterTitle.size(), c.linhasCentro);
        EXPECT_EQ(link.PrinterPage.PageHeader.LeftTitle.size(), c.linhasCentro + 2);
    }
}

TEST_F(GraficosGrades, GridAndChartPrintToPdfWithTheStandardHeader)
{
    QTemporaryDir pasta;
    form.show();
    TdxGridReportLink link(grid);
    QList<TdxGridReportLink::TEscala> escalas;
    int impressos = 0;
    // The preview is replaced by a hook that records the page scale mode and exports each print to
    // a numbered PDF.
    TdxGridReportLink::Previa = [&](TdxGridReportLink &l) {
        escalas << l.PrinterPage.ScaleMode;
        l.ExportaPDF(pasta.filePath(QStringLiteral("impressao%1.pdf").arg(++impressos)));
    };

    // With the table level current, the first print holds the table rows under the standard
    // header.
    grid->setCurrentWidget(tabela);
    ImprimeGridGrafico(link, nivelGrafico, QStringLiteral("Idade do estoque"), QStringLiteral("JOAO OPERADOR"),
                       QStringLiteral("Empresa Teste"), QStringLiteral("Revenda Teste"), QStringLiteral("Filtro um"),
                       QString(), QString(), QString(), QStringLiteral("Filtro cinco"));
    const QString textoTabela = TextoDoPDF(pasta.filePath(QStringLiteral("impressao1.pdf")));
    for (const char *esperado : {"Empresa: Empresa Teste", "Revenda: Revenda Teste", "Filtro um", "Filtro cinco",
                                 "Idade do estoque", "Página: 1", "Data:", "JOAO OPERADOR", "PASTILHA", "91"})
        EXPECT_TRUE(textoTabela.contains(QString::fromUtf8(esperado))) << esperado << "\n" << textoTabela.toStdString();

    // Choosing a group switches to the chart level, so the second print shows the chart and no
    // table rows.
    ConfiguraGrafico(nivelGrafico, 3);
    ImprimeGridGrafico(link, nivelGrafico, QStringLiteral("Vendas do mês"), QStringLiteral("JOAO OPERADOR"),
                       QStringLiteral("Empresa Teste"), QStringLiteral("Revenda Teste"), QString(), QString(),
                       QString(), QString(), QString());
    const QString textoGrafico = TextoDoPDF(pasta.filePath(QStringLiteral("impressao2.pdf")));
    EXPECT_TRUE(textoGrafico.contains(QStringLiteral("Vendas do mês"))) << textoGrafico.toStdString();
    EXPECT_FALSE(textoGrafico.contains(QStringLiteral("PASTILHA")));
    // The hook is cleared so later tests preview normally.
    TdxGridReportLink::Previa = {};

    // The chart previews at its scale factor; the page fits to the paper again afterwards.
    EXPECT_EQ(escalas, (QList<TdxGridReportLink::TEscala>{TdxGridReportLink::smFit, TdxGridReportLink::smAdjust}));
    // After the chart print the page is set back to fit the paper.
    EXPECT_EQ(link.PrinterPage.ScaleMode, TdxGridReportLink::smFit);
}

TEST_F(GraficosGrades, SystemChartLookHidesTheLegendAndOffersTheToolBox)
{
    grid->SetDetailTabsPosition(TcxGridDetailTabsPosition::dtpNone);
    // A new chart view shows its legend and no tool box.
    EXPECT_TRUE(grafico->LegendaVisivel());
    EXPECT_TRUE(grafico->ToolBox()->isHidden());
    EXPECT_FALSE(grafico->CustomizeButton());
    EXPECT_FALSE(grafico->DiagramSelector());

    // The system look hides the legend, shows a borderless tool box with the customise button and
    // diagram selector, and puts the grid's tabs back on top.
    TcxDBGridTAV::SetarPadraoGraficoTAV(*grafico);
    EXPECT_FALSE(grafico->LegendaVisivel());
    EXPECT_FALSE(grafico->ToolBox()->isHidden());
    EXPECT_FALSE(grafico->ToolBoxBorda());
    EXPECT_EQ(grafico->ToolBox()->frameShape(), QFrame::NoFrame);
    EXPECT_TRUE(grafico->CustomizeButton());
    EXPECT_TRUE(grafico->DiagramSelector());
    EXPECT_EQ(grafico->BotaoPersonalizar()->text(), QStringLiteral("Personalizar Gráfico"));
    EXPECT_EQ(grafico->SeletorDiagrama()->currentText(), QStringLiteral("Gráfico de Linhas"));
    EXPECT_EQ(grid->DetailTabsPosition(), TcxGridDetailTabsPosition::dtpTop);
    EXPECT_FALSE(grid->tabBar()->isHidden());
    EXPECT_EQ(grid->tabPosition(), QTabWidget::North);

    // A chart view outside any grid takes the same look.
    TcxGridDBChartView solto;
    // The same look applies to a chart view with no grid around it.
    TcxDBGridTAV::SetarPadraoGraficoTAV(solto);
    EXPECT_FALSE(solto.LegendaVisivel());
    EXPECT_TRUE(solto.CustomizeButton());
    EXPECT_TRUE(solto.DiagramSelector());
}

TEST_F(GraficosGrades, DiagramSelectorRedrawsTheSeriesKeepingNamesAndValues)
{
    valores->append(2, 25);
    // The hidden quantity series checks that a redraw keeps each series' visibility.
    quantidades->setVisible(false);
    const auto nomes = [&] {
        QStringList r;
        for (int i = 0; i < grafico->SeriesCount(); ++i)
            r << grafico->Series(i)->objectName();
        return r;
    };
    const QStringList esperados{QStringLiteral("cxSerieVendas_VLR"), QStringLiteral("cxSerieVendas_QTD")};

    // Picking a diagram in the selector redraws every series in that kind, keeping each name and
    // its values in order.
    grafico->SeletorDiagrama()->setCurrentIndex(int(TcxChartDiagram::cdColumn));
    EXPECT_EQ(grafico->ActiveDiagram(), TcxChartDiagram::cdColumn);
    ASSERT_EQ(nomes(), esperados);
    auto *colunas = qobject_cast<QBarSeries *>(grafico->Series(0));
    ASSERT_NE(colunas, nullptr);
    ASSERT_EQ(colunas->barSets().size(), 1);
    EXPECT_EQ(colunas->barSets()[0]->at(0), 10);
    EXPECT_EQ(colunas->barSets()[0]->at(1), 25);
    EXPECT_TRUE(grafico->Series(0)->isVisible());
    EXPECT_FALSE(grafico->Series(1)->isVisible());
    // A series of another kind added now is drawn as the chosen diagram too.
    auto *percentuais = new QLineSeries;
    percentuais->setObjectName(QStringLiteral("cxSerieVendas_PER"));
    percentuais->append(1, 40);
    // A series added while the column diagram is active is converted too.
    grafico->AdicionaSerie(percentuais);
    EXPECT_EQ(grafico->ActiveDiagram(), TcxChartDiagram::cdColumn);
    ASSERT_EQ(grafico->SeriesCount(), 3);
    auto *novaColuna = qobject_cast<QBarSeries *>(grafico->Series(2));
    ASSERT_NE(novaColuna, nullptr);
    EXPECT_EQ(novaColuna->objectName(), QStringLiteral("cxSerieVendas_PER"));
    EXPECT_EQ(novaColuna->barSets().value(0)->at(0), 40);
    // The added series is removed and deleted so the later checks see the original two.
    grafico->Chart()->removeSeries(novaColuna);
    delete novaColuna;

    // Setting the diagram in code moves the selector to match.
    grafico->SetActiveDiagram(TcxChartDiagram::cdPie);
    EXPECT_EQ(grafico->SeletorDiagrama()->currentIndex(), int(TcxChartDiagram::cdPie));
    ASSERT_EQ(nomes(), esperados);
    auto *pizza = qobject_cast<QPieSeries *>(grafico->Series(0));
    ASSERT_NE(pizza, nullptr);
    ASSERT_EQ(pizza->count(), 2);
    // Each point becomes a pie slice; the second slice carries the value 25.
    EXPECT_EQ(pizza->slices()[1]->value(), 25);

    grafico->SetActiveDiagram(TcxChartDiagram::cdLine);
    auto *linha = qobject_cast<QLineSeries *>(grafico->Series(0));
    ASSERT_NE(linha, nullptr);
    // Returning to lines gives back the original points.
    EXPECT_EQ(linha->points(), (QList<QPointF>{{1, 10}, {2, 25}}));
    EXPECT_FALSE(grafico->Series(1)->isVisible());
    // The report screens' series groups still find the redrawn series by name.
    ConfiguraGrafico(nivelGrafico, 1);
    EXPECT_FALSE(grafico->Series(0)->isVisible());
    EXPECT_TRUE(grafico->Series(1)->isVisible());
}

TEST_F(GraficosGrades, CustomiseWindowShowsAndHidesSeries)
{
    // The system look is needed first, since it offers the customise button.
    TcxDBGridTAV::SetarPadraoGraficoTAV(*grafico);
    grafico->BotaoPersonalizar()->click();
    QDialog *janela = grafico->JanelaPersonalizacao();
    ASSERT_NE(janela, nullptr);
    EXPECT_TRUE(janela->isVisible());
    EXPECT_EQ(janela->windowTitle(), QStringLiteral("Personalizar Gráfico"));
    auto *lista = janela->findChild<QListWidget *>(QStringLiteral("lstSeries"));
    ASSERT_NE(lista, nullptr);
    // The list holds one checkable item per series, named after it.
    ASSERT_EQ(lista->count(), 2);
    EXPECT_EQ(lista->item(1)->text(), QStringLiteral("cxSerieVendas_QTD"));
    EXPECT_EQ(lista->item(1)->checkState(), Qt::Checked);
    // Unchecking an item hides its series at once, leaving the others visible.
    lista->item(1)->setCheckState(Qt::Unchecked);
    EXPECT_FALSE(quantidades->isVisible());
    EXPECT_TRUE(valores->isVisible());
    // Shown again, the window reads the series as they are now.
    ConfiguraGrafico(nivelGrafico, 3);
    // Opening again reloads the checks from the series, so the re-shown quantity series reads as
    // checked.
    grafico->Personaliza();
    EXPECT_EQ(lista->item(1)->checkState(), Qt::Checked);
}

} // namespace

namespace {

TEST(RelatorioGrade, LongGridGoesOnOverPagesWithTheHeaderOnEach)
{
    TClientDataSet dados;
    dados.DefineCampos({{QStringLiteral("LINHA"), TFieldType::ftInteger, 0}});
    dados.CreateDataSet();
    // 300 rows are enough to need more than one page.
    for (int i = 1; i <= 300; ++i) {
        dados.Append();
        dados.Fields(0)->SetValue(i);
        dados.Post();
    }
    TcxGrid grid;
    auto *tabela = new TcxDBGridTAV;
    tabela->RestauraConfig = false;
    tabela->SetDataSet(&dados);
    grid.AdicionaNivel(tabela, QStringLiteral("Tabela"));
    TdxGridReportLink link(&grid);
    PadraoRelatorio(link, QStringLiteral("Linhas"), QStringLiteral("ANA"), QStringLiteral("E"), QStringLiteral("R"),
                    QString(), QString(), QString(), QString(), QString());
    QTemporaryDir pasta;
    const QString pdf = pasta.filePath(QStringLiteral("longo.pdf"));
    link.ExportaPDF(pdf);
    // pdftotext separates pages with form feeds, so each part of the split is one page.
    const QStringList paginas = TextoDoPDF(pdf).split(QLatin1Char('\f'), Qt::SkipEmptyParts);
    ASSERT_GE(paginas.size(), 2);
    for (int i = 0; i < paginas.size(); ++i) {
        // A trailing blank part after the last form feed is skipped.
        if (paginas[i].trimmed().isEmpty())
            continue;
        // Every page repeats the header: its own page number, the company line and the footer's
        // user name.
        EXPECT_TRUE(paginas[i].contains(QStringLiteral("Página: %1").arg(i + 1))) << i;
        EXPECT_TRUE(paginas[i].contains(QStringLiteral("Empresa: E"))) << i;
        EXPECT_TRUE(paginas[i].contains(QStringLiteral("ANA"))) << i;
    }
    // The last row reaches the output, so the grid is not cut short.
    EXPECT_TRUE(paginas.join(QString()).contains(QStringLiteral("300")));
}

} // namespace
