/*
 * Builds a one-row dataset shown in a grid table and calls each report helper through
 * dmFuncoesGerais after the fixture has started the modules. The helpers covered are the colour by
 * days in stock, reading back the sort column, applying the report page defaults, the graphic
 * print path observed through a preview hook, and expanding a tree's groups. Each check reads the
 * widget or link state the helper left behind.
 */
#include "data/dm_funcoes_gerais.h"
#include "platform/db/client_dataset.h"
#include "tests/fiscal/apoio_fiscal.h"
#include "ui/grade_niveis.h"
#include "ui/grid_tav.h"
#include "ui/relatorio_grade.h"

#include <QStyleOptionViewItem>
#include <QTableView>
#include <QToolButton>
#include <QTreeView>
#include <QStandardItemModel>

using namespace ombrexa;
using namespace ombrexa::teste;

namespace {

// The report screens call the helpers on the business module, which hands them to the widgets of ui/.
class AjudantesRelatorioModuloTest : public AmbienteFiscal {
protected:
    // The base SetUp seeds the tax rules and the version row first, so the modules start on a
    // seeded database.
    void SetUp() override
    {
        AmbienteFiscal::SetUp();
        IniciaModulos();
    }
};

TEST_F(AjudantesRelatorioModuloTest, ModuleReachesTheReportHelpers)
{
    TClientDataSet dados;
    dados.DefineCampos({{QStringLiteral("ITEM"), TFieldType::ftString, 10},
                        {QStringLiteral("DIAS"), TFieldType::ftInteger, 0}});
    dados.CreateDataSet();
    dados.Append();
    dados.Fields(0)->SetValue(QStringLiteral("VELA"));
    dados.Fields(1)->SetValue(45);
    dados.Post();
    TcxGrid grid;
    auto *tabela = new TcxDBGridTAV;
    tabela->RestauraConfig = false;
    tabela->SetDataSet(&dados);
    TcxGridLevel *nivel = grid.AdicionaNivel(tabela, QStringLiteral("Tabela"));

    QStyleOptionViewItem opcao;
    // With 45 in DIAS, the helper gives the text colour (0, 128, 128).
    dmFuncoesGerais->CorDiasEstoque(QStringLiteral("DIAS"), tabela->View()->model()->index(0, 0), opcao);
    EXPECT_EQ(opcao.palette.color(QPalette::Text), QColor(0, 128, 128));

    tabela->DefineOrdenacao({{QStringLiteral("DIAS"), Qt::DescendingOrder}});
    QString ascDesc;
    bool indice = false;
    // A descending sort on DIAS is reported as the field name, with "D" written into ascDesc.
    EXPECT_EQ(dmFuncoesGerais->RetornarIndiceCxGridTAV(ascDesc, indice, *tabela), QStringLiteral("DIAS"));
    EXPECT_EQ(ascDesc, QStringLiteral("D"));

    TdxGridReportLink link(&grid);
    dmFuncoesGerais->PadraoRelatorio(link, QStringLiteral("Titulo"), QStringLiteral("ANA"), QStringLiteral("1"),
                                     QStringLiteral("2"), QString(), QString(), QString(), QStringLiteral("F4"),
                                     QString());
    // After the page defaults, the top margin is 28000 and the user passed in, "ANA", is the
    // footer's right title.
    EXPECT_EQ(link.PrinterPage.Margins.Top, 28000);
    EXPECT_EQ(link.PrinterPage.PageFooter.RightTitle, QStringList({"ANA"}));

    TdxGridReportLink::TEscala escala = TdxGridReportLink::smFit;
    // Previa is static, so it is cleared right after the call to keep this capture out of later
    // tests; it records the scale mode while the preview runs.
    TdxGridReportLink::Previa = [&](TdxGridReportLink &l) { escala = l.PrinterPage.ScaleMode; };
    dmFuncoesGerais->ImprimeGridGrafico(link, nivel, QStringLiteral("T"), QString(), QString(), QString(), QString(),
                                        QString(), QString(), QString(), QString());
    TdxGridReportLink::Previa = {};
    // The preview saw smAdjust, yet the link ends on smFit, so the graphic print changes the scale
    // only around the preview.
    EXPECT_EQ(escala, TdxGridReportLink::smAdjust);
    EXPECT_EQ(link.PrinterPage.ScaleMode, TdxGridReportLink::smFit);

    QStandardItemModel grupos;
    auto *g = new QStandardItem(QStringLiteral("G"));
    g->appendRow(new QStandardItem(QStringLiteral("x")));
    grupos.appendRow(g);
    QTreeView arvore;
    arvore.setModel(&grupos);
    QToolButton expande;
    expande.setObjectName(QStringLiteral("spdExpande"));
    // The group row at index (0, 0) has a child, so being expanded is observable on it.
    dmFuncoesGerais->AgrupaExpandeGrid(&expande, &arvore);
    EXPECT_TRUE(arvore.isExpanded(grupos.index(0, 0)));
}

} // namespace
