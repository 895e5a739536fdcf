/*
 * Tests for the TcxDBGridTAV grid. They cover colour names read and written as text, and saving
 * and restoring a user's layout as rows of GER_GRID_USUARIO keyed by user, form name, view name
 * and number. They also cover the errors raised by bad stored settings, names with quotes,
 * restoring on first show, zebra rows and where chart values are captioned. The fixture puts the
 * grid on a named form with a live connection and a four-row, three-field client dataset. Each
 * test then works through the grid and checks the table through banco.
 */
#include "platform/core/exception.h"
#include "platform/db/client_dataset.h"
#include "tests/ui/apoio_ui.h"
#include "ui/dataset_model.h"
#include "ui/grade_niveis.h"
#include "ui/grid_tav.h"

#include <QApplication>
#include <QBarSeries>
#include <QBarSet>
#include <QPieSeries>
#include <QPieSlice>
#include <QHeaderView>
#include <QTableView>
#include <gtest/gtest.h>

using namespace ombrexa;

namespace {

class GradeUsuario : public teste::BancoComConexao {
protected:
    void SetUp() override
    {
        // The base SetUp runs first, so Conexao() already has its connection when the grid is
        // given it.
        BancoComConexao::SetUp();
        form.setObjectName(QStringLiteral("frmTeste"));
        grade = new TcxDBGridTAV(&form);
        grade->SetNomeView(QStringLiteral("cxgrdbtblvwTeste"));
        grade->SetSQLConnection(Conexao());
        // User 7 is the USUARIO value that every query below filters on.
        grade->SetUsuario(7);
        // Keeps the grid from loading a stored layout on its own, so each test starts from the
        // designed columns A, B, C. The first-show test turns this back on.
        grade->RestauraConfig = false;
        // Field A is an integer and B and C are strings of up to 20 characters. The loop fills
        // rows 1..4 with values such as 1, "b1", "c1".
        dados.DefineCampos({{QStringLiteral("A"), TFieldType::ftInteger, 0},
                            {QStringLiteral("B"), TFieldType::ftString, 20},
                            {QStringLiteral("C"), TFieldType::ftString, 20}});
        dados.CreateDataSet();
        for (int i = 1; i <= 4; ++i) {
            dados.Append();
            dados.Fields(0)->SetValue(i);
            dados.Fields(1)->SetValue(QStringLiteral("b%1").arg(i));
            dados.Fields(2)->SetValue(QStringLiteral("c%1").arg(i));
            dados.Post();
        }
        // The dataset is attached only once it holds its four rows.
        grade->SetDataSet(&dados);
    }

    // Lists the visible fields in on-screen order: visual positions are walked left to right, each
    // is mapped to its logical column, and hidden ones are skipped. For example, with B hidden and
    // C moved to the front, the result is C, A.
    QStringList Visiveis() const
    {
        QStringList r;
        const QHeaderView *h = grade->View()->horizontalHeader();
        for (int v = 0; v < h->count(); ++v)
            if (!h->isSectionHidden(h->logicalIndex(v)))
                r << grade->Modelo()->CampoDaColuna(h->logicalIndex(v));
        return r;
    }

    QWidget form;
    TcxDBGridTAV *grade = nullptr;
    TClientDataSet dados;
};

} // namespace

// Known colours print as names and any other colour prints as "$" plus eight hex digits, so
// 0x123456 becomes $00123456. Every text produced must read back to the same value.
TEST(Cores, NamesAndNumbersBothWays)
{
    struct Caso {
        TColor cor;
        const char *texto;
    };
    const Caso casos[] = {{clDefault, "clDefault"}, {clWhite, "clWhite"}, {0x00F2E4D7, "$00F2E4D7"},
                          {0x000000FF, "clRed"}, {static_cast<TColor>(0xFF00000F), "clBtnFace"}, {0x123456, "$00123456"}};
    for (const auto &c : casos) {
        SCOPED_TRACE(c.texto);
        EXPECT_EQ(ColorToString(c.cor), QString::fromLatin1(c.texto));
        TColor lida = 0;
        ASSERT_TRUE(StringToColor(QString::fromLatin1(c.texto), lida));
        EXPECT_EQ(lida, c.cor);
    }
    TColor lida = 0;
    // A plain decimal number is also accepted: 16777215 is 0xFFFFFF and reads as clWhite.
    EXPECT_TRUE(StringToColor(QStringLiteral("16777215"), lida));
    EXPECT_EQ(lida, clWhite);
    // Text that is neither a name, a $-hex value nor a number is refused.
    EXPECT_FALSE(StringToColor(QStringLiteral("azul"), lida));
}

// Saving twice under number 1 gives a count of 2, not 3, so a second save with the same number
// rewrites the row. Number 0 gets the fixed "CONFIGURAÇÃO PADRÃO" description, any other number
// gets the view name, and form and view names are stored upper-cased.
TEST_F(GradeUsuario, StoresOneRowPerNumberWithItsDescription)
{
    ASSERT_TRUE(grade->GravaPadraoGrid(false));
    grade->SetContador(1);
    ASSERT_TRUE(grade->GravaPadraoGrid(false));
    ASSERT_TRUE(grade->GravaPadraoGrid(false));
    EXPECT_EQ(banco.Conta(QStringLiteral("GER_GRID_USUARIO")), 2);
    EXPECT_EQ(banco.Valor(QStringLiteral("select DES_CONFIGURACAO from GER_GRID_USUARIO where CONTADOR = 0")).toString(),
              QStringLiteral("CONFIGURAÇÃO PADRÃO"));
    EXPECT_EQ(banco.Valor(QStringLiteral("select DES_CONFIGURACAO from GER_GRID_USUARIO where CONTADOR = 1")).toString(),
              QStringLiteral("CXGRDBTBLVWTESTE"));
    EXPECT_EQ(banco.Conta(QStringLiteral("GER_GRID_USUARIO"),
                          QStringLiteral("USUARIO = 7 and NOME_UNIT = 'FRMTESTE' and NOME_GRID = 'CXGRDBTBLVWTESTE'")),
              2);
    // The stored text ends with a CONFIGURACAO block of CRLF-separated lines: one tag per style
    // colour plus the chart legend tag.
    const QString configuracao =
        banco.Valor(QStringLiteral("select CONFIGURACAO from GER_GRID_USUARIO where CONTADOR = 0")).toString();
    EXPECT_TRUE(configuracao.endsWith(QStringLiteral(
        "<CONFIGURACAO>\r\n<COR-BKG-TITULO>clDefault</COR-BKG-TITULO>\r\n<COR-BKG-GRUPO>clDefault</COR-BKG-GRUPO>\r\n"
        "<COR-BKG-LINHA>clDefault</COR-BKG-LINHA>\r\n<COR-BKG-TOTTITULO>clDefault</COR-BKG-TOTTITULO>\r\n"
        "<LEG-BKG-VALOR>0</LEG-BKG-VALOR>\r\n</CONFIGURACAO>\r\n")))
        << configuracao.toStdString();

    // Update only: the layout changes, the description stays.
    banco.Executa(QStringLiteral("update GER_GRID_USUARIO set DES_CONFIGURACAO = 'MINHA' where CONTADOR = 1"));
    // The colour 0x00FF00 is stored under its name, clLime.
    grade->cxEstiloLinha.cor = 0x00FF00;
    ASSERT_TRUE(grade->GravaPadraoGrid(true));
    EXPECT_EQ(banco.Valor(QStringLiteral("select DES_CONFIGURACAO from GER_GRID_USUARIO where CONTADOR = 1")).toString(),
              QStringLiteral("MINHA"));
    EXPECT_TRUE(banco.Valor(QStringLiteral("select CONFIGURACAO from GER_GRID_USUARIO where CONTADOR = 1"))
                    .toString()
                    .contains(QStringLiteral("<COR-BKG-LINHA>clLime</COR-BKG-LINHA>")));
}

TEST_F(GradeUsuario, RestoreShowsOnlyTheStoredColumnsAndClearBringsBackTheDesign)
{
    int restauracoes = 0;
    grade->AfterRestore = [&](TcxDBGridTAV &) { ++restauracoes; };
    // Takes the designed layout as the snapshot that clearing returns to, and fires AfterRestore
    // once.
    grade->RestauraConfiguracaoPadrao(); // snapshot of the design: A, B, C
    EXPECT_EQ(restauracoes, 1);
    QHeaderView *h = grade->View()->horizontalHeader();
    // Hides B (logical 1), moves C (logical 2) to the front and widens C to 77 before saving. The
    // header is then put back and the variables reset, so only the restore can bring these changes
    // back.
    h->setSectionHidden(1, true);
    h->moveSection(h->visualIndex(2), 0);
    h->resizeSection(2, 77);
    grade->cxEstiloTitulo.cor = 0x00F2E4D7;
    ASSERT_TRUE(grade->GravaPadraoGrid(false));

    h->setSectionHidden(1, false);
    h->moveSection(h->visualIndex(2), 2);
    grade->SetarVariaveisPadrao();
    ASSERT_EQ(Visiveis(), (QStringList{"A", "B", "C"}));
    ASSERT_TRUE(grade->RestauraPadraoGrid());
    EXPECT_EQ(restauracoes, 2);
    EXPECT_EQ(Visiveis(), (QStringList{"C", "A"}));
    EXPECT_EQ(h->sectionSize(2), 77);
    EXPECT_EQ(grade->cxEstiloTitulo.cor, 0x00F2E4D7);

    // Clearing returns the screen to the snapshot and the title colour to clDefault. The stored
    // row stays (count 1), so a later restore again shows C, A.
    grade->LimpaConfiguracao();
    EXPECT_EQ(Visiveis(), (QStringList{"A", "B", "C"}));
    EXPECT_EQ(grade->cxEstiloTitulo.cor, clDefault);
    EXPECT_EQ(banco.Conta(QStringLiteral("GER_GRID_USUARIO")), 1);
    ASSERT_TRUE(grade->RestauraPadraoGrid());
    EXPECT_EQ(Visiveis(), (QStringList{"C", "A"}));
}

TEST_F(GradeUsuario, MissingTagsReadAsDefaultsAndBadOnesRaise)
{
    // Row 0 holds a view line and a COLUNA=B|50 line ahead of a CONFIGURACAO block that has only
    // the title and line colours. Row 2 holds a group colour that is not a colour.
    banco.Executa(QStringLiteral(
        "insert into GER_GRID_USUARIO (USUARIO, NOME_UNIT, NOME_GRID, CONTADOR, CONFIGURACAO) values (7, 'FRMTESTE', "
        "'CXGRDBTBLVWTESTE', 0, '<VIEW>x' || ascii_char(13) || ascii_char(10) || 'COLUNA=B|50' || ascii_char(13) || "
        "ascii_char(10) || '<CONFIGURACAO><COR-BKG-TITULO>clRed</COR-BKG-TITULO><COR-BKG-LINHA>$00123456</COR-BKG-LINHA>"
        "</CONFIGURACAO>');"
        "insert into GER_GRID_USUARIO (USUARIO, NOME_UNIT, NOME_GRID, CONTADOR, CONFIGURACAO) values (7, 'FRMTESTE', "
        "'CXGRDBTBLVWTESTE', 2, '<CONFIGURACAO><COR-BKG-GRUPO>roxo</COR-BKG-GRUPO></CONFIGURACAO>')"));
    // The group colour is set to white first, so reading it as clDefault shows that a missing tag
    // resets the value rather than keeping it.
    grade->cxEstiloGrupo.cor = clWhite;
    ASSERT_TRUE(grade->RestauraPadraoGrid());
    EXPECT_EQ(grade->cxEstiloTitulo.cor, 0x0000FF);
    EXPECT_EQ(grade->cxEstiloGrupo.cor, clDefault);
    EXPECT_EQ(grade->cxEstiloLinha.cor, 0x123456);
    EXPECT_EQ(grade->cxEstiloGraficoLegenda.tag, 0);
    EXPECT_EQ(Visiveis(), (QStringList{"B"}));

    // Number 2 holds the bad colour. The error message starts with a fixed sentence and a line
    // break, and it names the text that failed.
    grade->SetContador(2);
    try {
        grade->RestauraPadraoGrid();
        ADD_FAILURE() << "no error";
    } catch (const Exception &e) {
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Erro ao restaurar as configurações da grade!\n")));
        EXPECT_TRUE(e.Message().contains(QStringLiteral("roxo")));
    }
    // Language 2 switches the same error to its Spanish wording.
    grade->SetIdioma(2);
    try {
        grade->RestauraPadraoGrid();
        ADD_FAILURE() << "no error";
    } catch (const Exception &e) {
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("¡Error al restaurar las configuraciones de la grada!\n")));
    }
}

TEST_F(GradeUsuario, QuotesInNamesAreBoundAndNoConnectionIsNoError)
{
    // The apostrophes and SQL text in these names are stored as plain values. The form name is
    // found upper-cased with the quote doubled in the literal, and GER_REVENDA keeps its four
    // rows.
    form.setObjectName(QStringLiteral("frm'Teste"));
    grade->SetNomeView(QStringLiteral("view'); delete from GER_REVENDA; --"));
    ASSERT_TRUE(grade->GravaPadraoGrid(false));
    EXPECT_EQ(banco.Conta(QStringLiteral("GER_GRID_USUARIO"), QStringLiteral("NOME_UNIT = 'FRM''TESTE'")), 1);
    EXPECT_EQ(banco.Conta(QStringLiteral("GER_REVENDA")), 4);
    ASSERT_TRUE(grade->RestauraPadraoGrid());

    // A grid with no connection returns false from both save and restore without raising.
    TcxDBGridTAV solta;
    int restauracoes = 0;
    solta.AfterRestore = [&](TcxDBGridTAV &) { ++restauracoes; };
    EXPECT_FALSE(solta.GravaPadraoGrid(false));
    EXPECT_FALSE(solta.RestauraPadraoGrid());
    // A restore without a connection raised nothing, so it ends like any other.
    EXPECT_EQ(restauracoes, 1);
}

TEST_F(GradeUsuario, FirstShowRestoresTheUsersDefaultLayoutOnce)
{
    // The user's stored layout under number 0 shows only C, at width 40.
    banco.Executa(QStringLiteral(
        "insert into GER_GRID_USUARIO (USUARIO, NOME_UNIT, NOME_GRID, CONTADOR, CONFIGURACAO) values (7, 'FRMTESTE', "
        "'CXGRDBTBLVWTESTE', 0, 'COLUNA=C|40' || ascii_char(13) || ascii_char(10))"));
    // The grid works under number 3, but the first show loads number 0 and leaves the number at 3.
    grade->SetContador(3);
    grade->RestauraConfig = true;
    form.show();
    QApplication::processEvents();
    EXPECT_EQ(Visiveis(), (QStringList{"C"}));
    EXPECT_EQ(grade->Contador(), 3);
    // Later showings leave the layout as the user has it.
    grade->View()->horizontalHeader()->setSectionHidden(0, false);
    form.hide();
    form.show();
    QApplication::processEvents();
    EXPECT_EQ(Visiveis(), (QStringList{"C", "A"}));
}

// Before zebra is turned on, row 1 has a white background. Once it is on, odd rows get the zebra
// colour and row 0 has no background of its own.
TEST_F(GradeUsuario, ZebraColoursOddRows)
{
    QAbstractItemModel *m = grade->View()->model();
    EXPECT_EQ(m->data(m->index(1, 0), Qt::BackgroundRole).value<QColor>(), QColor(Qt::white));
    grade->SetZebrar(true);
    EXPECT_EQ(m->data(m->index(1, 0), Qt::BackgroundRole).value<QColor>(), QColor(215, 228, 242));
    EXPECT_FALSE(m->data(m->index(0, 0), Qt::BackgroundRole).isValid());
    // The line colour reaches even rows only after AjustaPropriedadesDefault applies it.
    grade->cxEstiloLinha.cor = 0x00FF00;
    grade->AjustaPropriedadesDefault(false);
    EXPECT_EQ(m->data(m->index(0, 0), Qt::BackgroundRole).value<QColor>(), QColor(0, 255, 0));
}

// Each legend tag from 0 to 4 picks a caption position per diagram kind, and area follows line.
// The bar series shows its labels only for tags other than 0, placed at the matching Qt position.
TEST_F(GradeUsuario, ChartCaptionSettingPlacesTheValuesOfTheChart)
{
    using P = TcxValueCaptionPosition;
    struct Caso {
        int tag;
        P coluna, barra, pizza, linha;
        QAbstractBarSeries::LabelsPosition posicaoColunas;
    };
    const Caso casos[] = {
        {0, P::None, P::None, P::None, P::None, QAbstractBarSeries::LabelsCenter},
        {1, P::Center, P::Center, P::Center, P::Center, QAbstractBarSeries::LabelsCenter},
        {2, P::InsideBase, P::Center, P::OutsideEnd, P::Below, QAbstractBarSeries::LabelsInsideBase},
        {3, P::InsideEnd, P::InsideEnd, P::InsideEnd, P::Above, QAbstractBarSeries::LabelsInsideEnd},
        {4, P::OutsideEnd, P::OutsideEnd, P::OutsideEndWithLeaderLines, P::Left, QAbstractBarSeries::LabelsOutsideEnd},
    };
    TcxGridDBChartView grafico;
    auto *colunas = new QBarSeries;
    auto *vendas = new QBarSet(QStringLiteral("Vendas"));
    *vendas << 10 << 20;
    colunas->append(vendas);
    grafico.AdicionaSerie(colunas);
    grade->SetGrafico(&grafico);
    // Each tag goes through a save, a reset and a restore, so the positions checked come from the
    // stored value.
    for (const auto &c : casos) {
        SCOPED_TRACE(c.tag);
        // Stored with the layout, reset, and read back by the restore.
        grade->cxEstiloGraficoLegenda.tag = c.tag;
        ASSERT_TRUE(grade->GravaPadraoGrid(false));
        grade->SetarVariaveisPadrao();
        ASSERT_TRUE(grade->RestauraPadraoGrid());
        EXPECT_EQ(grafico.ValueCaptionPosition(TcxChartDiagram::cdColumn), c.coluna);
        EXPECT_EQ(grafico.ValueCaptionPosition(TcxChartDiagram::cdBar), c.barra);
        EXPECT_EQ(grafico.ValueCaptionPosition(TcxChartDiagram::cdPie), c.pizza);
        EXPECT_EQ(grafico.ValueCaptionPosition(TcxChartDiagram::cdLine), c.linha);
        EXPECT_EQ(grafico.ValueCaptionPosition(TcxChartDiagram::cdArea), c.linha);
        auto *serie = qobject_cast<QAbstractBarSeries *>(grafico.Series(0));
        ASSERT_NE(serie, nullptr);
        EXPECT_EQ(serie->isLabelsVisible(), c.tag != 0);
        EXPECT_EQ(serie->labelsPosition(), c.posicaoColunas);
    }
    // The pie drawn from the same values takes the pie's setting (4: outside, with leader lines).
    grafico.SetActiveDiagram(TcxChartDiagram::cdPie);
    auto *pizza = qobject_cast<QPieSeries *>(grafico.Series(0));
    ASSERT_NE(pizza, nullptr);
    ASSERT_FALSE(pizza->slices().isEmpty());
    EXPECT_TRUE(pizza->slices()[0]->isLabelVisible());
    EXPECT_EQ(pizza->slices()[0]->labelPosition(), QPieSlice::LabelOutside);
    // Any other setting leaves the captions as they are.
    grade->cxEstiloGraficoLegenda.tag = 7;
    grade->AjustaPropriedadesDefault(false);
    EXPECT_EQ(grafico.ValueCaptionPosition(TcxChartDiagram::cdPie), P::OutsideEndWithLeaderLines);
}
