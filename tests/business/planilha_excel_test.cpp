/*
 * Tests the routines that fill the cdsPlanilhaExcel dataset. Writing a cell before
 * CriaDatasetPlanilhaExcel has run is expected to throw. Rows are read back sorted by sheet and
 * then by the cell text, so A10 comes before A2. A value is cut to 500 characters, and a repeated
 * sheet and cell pair is refused with EDatabaseError, which leaves the dataset in browse state and
 * its record count unchanged.
 */
#include "business/planilha_excel.h"
#include "data/dm_funcoes_gerais.h"
#include "platform/db/client_dataset.h"
#include "tests/data/apoio_dados.h"

using namespace ombrexa;

namespace {

class PlanilhaExcel : public teste::AmbienteDados {
protected:
    // The GER_DBVERSAO row goes in before Inicia, which has to succeed. The dataset pointer is
    // fetched once here and reused for the whole test.
    void SetUp() override
    {
        AmbienteDados::SetUp();
        banco.Executa(QStringLiteral("insert into GER_DBVERSAO (VERSAO, ATUALIZADO) values ('5.19', 'S');"));
        ASSERT_TRUE(Inicia().ok);
        cds = dmFuncoesGerais->Cds(QStringLiteral("cdsPlanilhaExcel"));
    }

    // Only the sheet, the cell and the value vary. All formatting arguments are fixed, so the test
    // can check font size 10 and the MERGE flag that come from them.
    void Celula(const QString &folha, const QString &celula, const QString &valor = QStringLiteral("v"))
    {
        GravaDatasetPlanilhaExcel(*dmFuncoesGerais, folha, celula, valor, QStringLiteral("E"), 3, true,
                                  QStringLiteral("Arial"), 10, 0, false, true, QStringLiteral("2007"));
    }

    // Walks from the first record, so the list shows the dataset's own ordering. It also leaves
    // the cursor at Eof.
    QStringList Celulas()
    {
        QStringList c;
        for (cds->First(); !cds->Eof(); cds->Next())
            c << cds->FieldByName(QStringLiteral("WORKSHEET"))->AsString() + QLatin1Char('!') +
                     cds->FieldByName(QStringLiteral("CELULA"))->AsString();
        return c;
    }

    TClientDataSet *cds = nullptr;
};

} // namespace

TEST_F(PlanilhaExcel, CellsComeInSheetAndTextOrderOncePerSheet)
{
    EXPECT_THROW(Celula(QStringLiteral("Plan1"), QStringLiteral("A1")), Exception);
    CriaDatasetPlanilhaExcel(*dmFuncoesGerais);
    Celula(QStringLiteral("Plan2"), QStringLiteral("A1"));
    Celula(QStringLiteral("Plan1"), QStringLiteral("A2"));
    Celula(QStringLiteral("Plan1"), QStringLiteral("A10"));
    // The 600 characters are there to show the value is cut to 500.
    Celula(QStringLiteral("Plan2"), QStringLiteral("A2"), QString(600, QLatin1Char('x')));
    EXPECT_EQ(Celulas(), (QStringList{QStringLiteral("Plan1!A10"), QStringLiteral("Plan1!A2"),
                                      QStringLiteral("Plan2!A1"), QStringLiteral("Plan2!A2")}));
    ASSERT_TRUE(cds->Locate(QStringLiteral("WORKSHEET;CELULA"), {QStringLiteral("Plan2"), QStringLiteral("A2")}));
    EXPECT_EQ(cds->FieldByName(QStringLiteral("VALOR"))->AsString().size(), 500);
    EXPECT_TRUE(cds->FieldByName(QStringLiteral("MERGE"))->AsBoolean());
    EXPECT_EQ(cds->FieldByName(QStringLiteral("TAMANHO_FONTE"))->AsInteger(), 10);

    // The same cell twice in one sheet is refused and adds nothing; the dataset takes the next cell.
    EXPECT_THROW(Celula(QStringLiteral("Plan1"), QStringLiteral("A2")), EDatabaseError);
    EXPECT_EQ(cds->RecordCount(), 4);
    EXPECT_EQ(cds->State(), TDataSetState::dsBrowse);
    // After the refused duplicate, a new cell can be written, which raises the count to 5.
    Celula(QStringLiteral("Plan1"), QStringLiteral("B1"));
    EXPECT_EQ(cds->RecordCount(), 5);

    // A second create empties the dataset but keeps the same object active, so the cds pointer
    // from SetUp stays usable and duplicates are refused again.
    CriaDatasetPlanilhaExcel(*dmFuncoesGerais);
    EXPECT_TRUE(cds->Active());
    EXPECT_EQ(cds->RecordCount(), 0);
    Celula(QStringLiteral("Plan1"), QStringLiteral("A2"));
    EXPECT_THROW(Celula(QStringLiteral("Plan1"), QStringLiteral("A2")), EDatabaseError);
}
