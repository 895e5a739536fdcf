/*
 * Tests how a grid's column layout is saved and restored under a user and a counter in
 * GER_GRID_USUARIO, and how the price history is kept one row per day. The fixture binds a one-row
 * client dataset with fields A, B and C to a grid view. Mostra hides every column whose field is
 * not listed, and Visiveis reads back the visible fields. Each layout test hides columns, saves
 * with GravaPadraoGrid, changes the view and restores with RestauraPadraoGrid, then checks the
 * stored rows or the visible set. The price tests move the application's processing date and check
 * PEC_PRECO_HISTORICO and the recorded dialogs.
 */
#include "app/aplicacao.h"
#include "data/dm_funcoes_gerais.h"
#include "platform/db/client_dataset.h"
#include "tests/fiscal/apoio_fiscal.h"
#include "ui/dataset_model.h"
#include "ui/grid_tav.h"

#include <QHeaderView>
#include <QTableView>
#include <QWidget>

using namespace ombrexa;
using namespace ombrexa::teste;

namespace {

class LayoutsGradePrecoHistoricoTest : public AmbienteFiscal {
protected:
    void SetUp() override
    {
        AmbienteFiscal::SetUp();
        // Starts the data modules, such as dmFuncoesGerais, once the base environment is set up,
        // so the grid and the tests below can use them.
        IniciaModulos();
        grade = new TcxDBGridTAV(&form);
        // This view name is what the first test finds stored, upper-cased, as NOME_GRID.
        grade->SetNomeView(QStringLiteral("cxGridDBTableViewPecas"));
        // Turned off so the grid applies none of its own saved settings; the tests expect the
        // column state to come only from Mostra and the restore calls.
        grade->RestauraConfig = false;
        dados.DefineCampos({{QStringLiteral("A"), TFieldType::ftInteger, 0},
                            {QStringLiteral("B"), TFieldType::ftString, 20},
                            {QStringLiteral("C"), TFieldType::ftString, 20}});
        dados.CreateDataSet();
        // A record is posted so the dataset is open and not empty before it is bound to the grid.
        dados.Append();
        dados.Fields(0)->SetValue(1);
        dados.Post();
        grade->SetDataSet(&dados);
    }

    QStringList Visiveis() const
    {
        QStringList r;
        // Walks visual positions, so the list follows on-screen order; logicalIndex maps each
        // position back to the model column whose field name is taken.
        const QHeaderView *h = grade->View()->horizontalHeader();
        for (int v = 0; v < h->count(); ++v)
            if (!h->isSectionHidden(h->logicalIndex(v)))
                r << grade->Modelo()->CampoDaColuna(h->logicalIndex(v));
        return r;
    }

    void Mostra(const QStringList &campos)
    {
        QHeaderView *h = grade->View()->horizontalHeader();
        // Hides by logical column, and any field not named is hidden, so Mostra with an empty list
        // would hide all three columns.
        for (int c = 0; c < h->count(); ++c)
            h->setSectionHidden(c, !campos.contains(grade->Modelo()->CampoDaColuna(c)));
    }

    QWidget form;
    TcxDBGridTAV *grade = nullptr;
    TClientDataSet dados;
};

// Saves under counters 1, 2 and then 1 again. The second save of counter 1 replaces its row, so
// two rows remain. Descriptions are stored upper-cased with their spaces kept, and a blank one is
// stored as the default description.
TEST_F(LayoutsGradePrecoHistoricoTest, ACounterIsReplacedAndTheOthersStay)
{
    Mostra({"A"});
    dmFuncoesGerais->GravaPadraoGrid(7, QStringLiteral("uFrmPecas"), *grade, 1, QStringLiteral("só a"));
    Mostra({"B"});
    dmFuncoesGerais->GravaPadraoGrid(7, QStringLiteral("uFrmPecas"), *grade, 2, QStringLiteral("   "));
    Mostra({"B", "C"});
    dmFuncoesGerais->GravaPadraoGrid(7, QStringLiteral("uFrmPecas"), *grade, 1, QStringLiteral(" Minha visão "));

    EXPECT_EQ(banco.Conta(QStringLiteral("GER_GRID_USUARIO")), 2);
    EXPECT_EQ(banco.Valor(QStringLiteral("select DES_CONFIGURACAO from GER_GRID_USUARIO where CONTADOR = 1")).toString(),
              QStringLiteral(" MINHA VISÃO "));
    EXPECT_EQ(banco.Valor(QStringLiteral("select DES_CONFIGURACAO from GER_GRID_USUARIO where CONTADOR = 2")).toString(),
              QStringLiteral("CONFIGURAÇÃO PADRÃO"));
    EXPECT_EQ(banco.Valor(QStringLiteral("select NOME_UNIT || '/' || NOME_GRID from GER_GRID_USUARIO where CONTADOR = "
                                         "2")).toString(),
              QStringLiteral("UFRMPECAS/CXGRIDDBTABLEVIEWPECAS"));
    // The view's layout only: the styled grid's colour section is not part of it.
    const QString guardada =
        banco.Valor(QStringLiteral("select CONFIGURACAO from GER_GRID_USUARIO where CONTADOR = 1")).toString();
    // Counter 1's last save had B and C visible, so column B is named in its stored layout text.
    EXPECT_TRUE(guardada.contains(QStringLiteral("COLUNA=B|")));
    EXPECT_FALSE(guardada.contains(QStringLiteral("<CONFIGURACAO>")));

    // All columns are shown first, so each restore has to hide columns, which shows the layout
    // really came back from the database.
    Mostra({"A", "B", "C"});
    dmFuncoesGerais->RestauraPadraoGrid(7, QStringLiteral("uFrmPecas"), *grade, 2);
    EXPECT_EQ(Visiveis(), QStringList({"B"}));
    dmFuncoesGerais->RestauraPadraoGrid(7, QStringLiteral("uFrmPecas"), *grade, 1);
    EXPECT_EQ(Visiveis(), QStringList({"B", "C"}));
}

// Saves under counter 3, then restores with the unit and view names in other letter cases. A
// counter that does not exist (4) or another user (8) leaves the columns as they are.
TEST_F(LayoutsGradePrecoHistoricoTest, NamesMatchInUpperCaseAndAMissingCounterLeavesTheView)
{
    Mostra({"C"});
    dmFuncoesGerais->GravaPadraoGrid(7, QStringLiteral("uFrmPecas"), *grade, 3, QString());
    grade->SetNomeView(QStringLiteral("CXGRIDDBTABLEVIEWpecas"));
    Mostra({"A", "B"});
    dmFuncoesGerais->RestauraPadraoGrid(7, QStringLiteral("UFRMPECAS"), *grade, 4);
    EXPECT_EQ(Visiveis(), QStringList({"A", "B"}));
    dmFuncoesGerais->RestauraPadraoGrid(8, QStringLiteral("UFRMPECAS"), *grade, 3);
    EXPECT_EQ(Visiveis(), QStringList({"A", "B"}));
    dmFuncoesGerais->RestauraPadraoGrid(7, QStringLiteral("ufrmpecas"), *grade, 3);
    EXPECT_EQ(Visiveis(), QStringList({"C"}));
}

TEST_F(LayoutsGradePrecoHistoricoTest, AFailedSaveKeepsTheOldLayout)
{
    Mostra({"A"});
    // The first save gives counter 1 a valid row, described ANTIGA once upper-cased.
    dmFuncoesGerais->GravaPadraoGrid(7, QStringLiteral("uFrmPecas"), *grade, 1, QStringLiteral("antiga"));
    // A description longer than the column is refused by the database after the delete ran.
    EXPECT_THROW(dmFuncoesGerais->GravaPadraoGrid(7, QStringLiteral("uFrmPecas"), *grade, 1, QString(150, QLatin1Char('x'))),
                 Exception);
    // The failed save's delete is expected to be undone together with the refused insert, so the
    // earlier row is still there.
    EXPECT_EQ(banco.Valor(QStringLiteral("select DES_CONFIGURACAO from GER_GRID_USUARIO where CONTADOR = 1")).toString(),
              QStringLiteral("ANTIGA"));
}

// Two prices on the same processing date leave one row holding the later price. The next day adds
// a second row, and no dialog is shown along the way.
TEST_F(LayoutsGradePrecoHistoricoTest, PriceHistoryKeepsOnePriceADay)
{
    apl.SetDataProcessamento(ToDateTime(QDate(2026, 5, 4)));
    EXPECT_TRUE(dmFuncoesGerais->GravaPrecoHistorico(1, 900, 10.0, false));
    EXPECT_TRUE(dmFuncoesGerais->GravaPrecoHistorico(1, 900, 12.5, false));
    apl.SetDataProcessamento(ToDateTime(QDate(2026, 5, 5)));
    EXPECT_TRUE(dmFuncoesGerais->GravaPrecoHistorico(1, 900, 13.1, false));
    EXPECT_EQ(banco.Conta(QStringLiteral("PEC_PRECO_HISTORICO")), 2);
    EXPECT_EQ(banco.Valor(QStringLiteral("select PRECO_PUBLICO from PEC_PRECO_HISTORICO where DTA_PRECO = "
                                         "'2026-05-04'")).toDouble(),
              12.5);
    EXPECT_TRUE(dialogos.Registros().empty());
}

// With the table dropped, every save fails and returns false. Passing true keeps the failure
// silent, while false records exactly one error dialog whose text names the table.
TEST_F(LayoutsGradePrecoHistoricoTest, APriceFailureIsToldUnlessTheAgendaRuns)
{
    banco.Executa(QStringLiteral("drop table PEC_PRECO_HISTORICO"));
    EXPECT_FALSE(dmFuncoesGerais->GravaPrecoHistorico(1, 900, 10.0, true));
    EXPECT_TRUE(dialogos.Registros().empty());
    EXPECT_FALSE(dmFuncoesGerais->GravaPrecoHistorico(1, 900, 10.0, false));
    ASSERT_EQ(dialogos.Registros().size(), 1u);
    EXPECT_EQ(dialogos.Registros()[0].tipo, TMsgDlgType::mtError);
    EXPECT_TRUE(dialogos.Registros()[0].texto.contains(QStringLiteral("PEC_PRECO_HISTORICO")))
        << dialogos.Registros()[0].texto.toStdString();
}

} // namespace
