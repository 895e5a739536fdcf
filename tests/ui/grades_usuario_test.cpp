/*
 * Checks how TGradesUsuario stores, restores and removes a user's column layout in
 * GER_USUARIO_GRID, keyed by user, upper-cased unit name and grid object name. LayoutColunas
 * builds a three-column dataset and a selection grid over it; tests save the layout with
 * SalvaGrid, read it into another view with LeGrid, and count or read the stored rows through the
 * support database. A unit's rows are cached between reads, and a save makes the next read go to
 * the database again. LayoutColunasComModulos also creates the data modules, so a failing delete
 * is logged and shown as an error dialog.
 */
#include "data/inicio_modulos.h"
#include "platform/core/dialogos.h"
#include "platform/db/client_dataset.h"
#include "tests/ui/apoio_ui.h"
#include "ui/dataset_model.h"
#include "ui/grades_usuario.h"
#include "ui/grid_selecao.h"

#include <QHeaderView>
#include <QTableView>
#include <gtest/gtest.h>
#include <memory>

using namespace ombrexa;

namespace {

class LayoutColunas : public teste::BancoComConexao {
protected:
    void SetUp() override
    {
        BancoComConexao::SetUp();
        // CODIGO, NOME and UF become columns 0, 1 and 2 of the grid.
        dados.DefineCampos({{QStringLiteral("CODIGO"), TFieldType::ftInteger, 0},
                            {QStringLiteral("NOME"), TFieldType::ftString, 20},
                            {QStringLiteral("UF"), TFieldType::ftString, 2}});
        dados.CreateDataSet();
        // The selection grid keeps its own layout only when it is painted or released: never here.
        grid.GravarEstado = false;
        grid.setObjectName(QStringLiteral("grdRevendas"));
        grid.SetDataSet(&dados);
        // The "[*]" suffix is the sort marker, which is expected to be stripped from the stored
        // title.
        grid.SetTitulo(0, QStringLiteral("Código[*]"));
        grid.SetTitulo(1, QStringLiteral("Nome"));
    }
    // Returns the field names in the order the columns are shown, by mapping each visual position
    // to its column.
    QStringList Ordem() const
    {
        QStringList r;
        for (int v = 0; v < 3; ++v)
            r << grid.Modelo()->CampoDaColuna(grid.horizontalHeader()->logicalIndex(v));
        return r;
    }

    TClientDataSet dados;
    TDBGridTAV grid;
};

} // namespace

TEST_F(LayoutColunas, SavedLayoutComesBackWithFixedColumnsAndWithoutTheSortMarker)
{
    TGradesUsuario g;
    // Three fixed columns include the indicator, so two data columns are fixed.
    grid.SetFixedCols(3);
    // Moving UF to the front makes UF and CODIGO the two leftmost columns shown.
    grid.horizontalHeader()->moveSection(2, 0); // UF first
    grid.horizontalHeader()->resizeSection(1, 123);
    grid.SetTitulo(2, QStringLiteral("Estado d'origem"));
    g.SalvaGrid(QStringLiteral("uFrmTeste"), &grid);
    // One row per column, with unit and grid names stored in upper case.
    EXPECT_EQ(banco.Conta(QStringLiteral("GER_USUARIO_GRID"),
                          QStringLiteral("USUARIO = 7 and NOME_UNIT = 'UFRMTESTE' and NOME_GRID = 'GRDREVENDAS'")), 3);
    // The indicator counts as one of the three: the first two columns shown are the fixed ones.
    EXPECT_EQ(banco.Conta(QStringLiteral("GER_USUARIO_GRID"), QStringLiteral("FIXO = 'S' and POSICAO < 2")), 2);
    // No other column, NOME included, is stored as fixed.
    EXPECT_EQ(banco.Conta(QStringLiteral("GER_USUARIO_GRID"), QStringLiteral("FIXO = 'S'")), 2);
    EXPECT_EQ(banco.Valor(QStringLiteral("select TITULO_CAMPO from GER_USUARIO_GRID where NOME_CAMPO = 'CODIGO'")).toString(),
              QStringLiteral("Código"));
    EXPECT_EQ(banco.Valor(QStringLiteral("select TITULO_CAMPO from GER_USUARIO_GRID where NOME_CAMPO = 'UF'")).toString(),
              QStringLiteral("Estado d'origem"));

    TDBGridTAV outro;
    outro.GravarEstado = false;
    outro.setObjectName(QStringLiteral("grdRevendas"));
    outro.SetDataSet(&dados);
    // The unit is looked up in upper case, so either spelling finds the saved rows.
    g.LeGrid(QStringLiteral("UFRMTESTE"), &outro);
    // Trace: the stored fixed flags on UF and CODIGO bring back three fixed columns counting the
    // indicator, while NOME stays scrollable.
    EXPECT_EQ(outro.FixedCols(), 3);
    EXPECT_TRUE(outro.ColunaFixa(2));
    EXPECT_TRUE(outro.ColunaFixa(0));
    EXPECT_FALSE(outro.ColunaFixa(1));
    EXPECT_EQ(outro.Titulo(2), QStringLiteral("Estado d'origem"));
    EXPECT_EQ(outro.Titulo(0), QStringLiteral("Código"));
    EXPECT_EQ(outro.horizontalHeader()->sectionSize(1), 123);
    // UF is shown first again, and NOME keeps its 123-pixel width.
    EXPECT_EQ(outro.horizontalHeader()->logicalIndex(0), 2);

    // A plain table view over the same columns has no fixed columns: its layout is stored without any, and the
    // fixed rows of another grid's layout change nothing of it.
    QTableView simples;
    simples.setObjectName(QStringLiteral("grdRevendas"));
    simples.setModel(outro.Modelo());
    // The order still applies to the plain view even though it cannot take fixed columns.
    g.LeGrid(QStringLiteral("UFRMTESTE"), &simples);
    EXPECT_EQ(simples.horizontalHeader()->logicalIndex(0), 2);
    g.SalvaGrid(QStringLiteral("uFrmTeste"), &simples);
    EXPECT_EQ(banco.Conta(QStringLiteral("GER_USUARIO_GRID"), QStringLiteral("FIXO = 'S'")), 0);
    // The new save replaced the unit's three rows rather than adding to them.
    EXPECT_EQ(banco.Conta(QStringLiteral("GER_USUARIO_GRID")), 3);
}

TEST_F(LayoutColunas, RowsOfAUnitAreReadOnceUntilALayoutIsSavedOrRemoved)
{
    TGradesUsuario g;
    // A single stored row for NOME with a position past the last column and no fixed flag.
    banco.Executa(QStringLiteral("insert into GER_USUARIO_GRID (USUARIO, NOME_UNIT, NOME_GRID, NOME_CAMPO, POSICAO, "
                                 "LARGURA, FIXO, TITULO_CAMPO) values (7, 'UFRMTESTE', 'GRDREVENDAS', 'NOME', 9, 80, "
                                 "'N', 'Nome fantasia')"));
    g.LeGrid(QStringLiteral("uFrmTeste"), &grid);
    EXPECT_EQ(grid.Titulo(1), QStringLiteral("Nome fantasia"));
    EXPECT_EQ(grid.horizontalHeader()->sectionSize(1), 80);
    EXPECT_EQ(Ordem(), (QStringList{"CODIGO", "NOME", "UF"})); // position beyond the columns: stays
    // Only the indicator remains fixed, since no stored row is fixed.
    EXPECT_EQ(grid.FixedCols(), 1);

    banco.Executa(QStringLiteral("update GER_USUARIO_GRID set TITULO_CAMPO = 'Outro'"));
    // The unit's rows are already cached, so the changed title is not seen.
    g.LeGrid(QStringLiteral("UFRMTESTE"), &grid);
    EXPECT_EQ(grid.Titulo(1), QStringLiteral("Nome fantasia"));

    TDBGridTAV vazio;
    vazio.GravarEstado = false;
    vazio.setObjectName(QStringLiteral("grdVazio"));
    vazio.SetDataSet(&dados);
    // Any save drops the cached rows, so the next read sees the database again.
    g.SalvaGrid(QStringLiteral("uOutra"), &vazio);
    banco.Executa(QStringLiteral("update GER_USUARIO_GRID set TITULO_CAMPO = 'Outro' where NOME_UNIT = 'UFRMTESTE'"));
    g.LeGrid(QStringLiteral("UFRMTESTE"), &grid);
    EXPECT_EQ(grid.Titulo(1), QStringLiteral("Outro"));

    g.RemoveGrid(QStringLiteral("uFrmTeste"), &grid);
    EXPECT_EQ(banco.Conta(QStringLiteral("GER_USUARIO_GRID"), QStringLiteral("NOME_UNIT = 'UFRMTESTE'")), 0);
    // Removal deletes only the rows of the named unit.
    EXPECT_EQ(banco.Conta(QStringLiteral("GER_USUARIO_GRID"), QStringLiteral("NOME_UNIT = 'UOUTRA'")), 3);
}

// A layout that cannot be deleted is reported through the general module: a GER_LOG_ERRO row and the "Aviso de Erro"
// dialog; saving then goes on with the columns it can still insert.
class LayoutColunasComModulos : public LayoutColunas {
protected:
    void SetUp() override
    {
        LayoutColunas::SetUp();
        // A database version row is inserted before creating the modules.
        banco.Executa(QStringLiteral("insert into GER_DBVERSAO (VERSAO, ATUALIZADO) values ('5.19', 'S');"));
        dono = std::make_unique<QObject>();
        // The modules must be created for the error path to log and show; the test stops if
        // creation fails.
        ASSERT_TRUE(CriaModulosDados(&apl, dono.get()).ok);
    }
    void TearDown() override
    {
        // The owner of the modules is released before the base fixture tears down its database.
        dono.reset();
        LayoutColunas::TearDown();
    }

    std::unique_ptr<QObject> dono;
    GravadorDialogos dialogos;
};

TEST_F(LayoutColunasComModulos, FailedDeleteGoesToTheErrorLogAndTheErrorDialog)
{
    // The trigger raises an exception on every delete from the layout table, so any removal fails.
    banco.Executa(QStringLiteral(
        "insert into GER_USUARIO_GRID (USUARIO, NOME_UNIT, NOME_GRID, NOME_CAMPO, POSICAO, LARGURA, FIXO) values "
        "(7, 'UFRMTESTE', 'GRDREVENDAS', 'NOME', 0, 80, 'N');"
        "create exception E_GRADE_TRAVADA 'Grade travada';"
        "SET TERM ^ ;"
        "create trigger T_GRADE_TRAVADA for GER_USUARIO_GRID before delete as begin exception E_GRADE_TRAVADA; end^"
        "SET TERM ; ^"));
    dialogos.Limpa();
    TGradesUsuario g;
    g.RemoveGrid(QStringLiteral("uFrmTeste"), &grid);
    // One log row carries the module name, the message, the failing statement, the database error
    // text and the user, company and branch of the session.
    EXPECT_EQ(banco.Conta(QStringLiteral("GER_LOG_ERRO"),
                          QStringLiteral("FORMULARIO = 'dmGeral' and MENSAGEM = 'Erro ao apagar configuração da "
                                         "grade.' and SQL like 'delete from GER_USUARIO_GRID%' and EMESSAGE like "
                                         "'%Grade travada%' and USUARIO = 7 and EMPRESA = 1 and REVENDA = 2 and "
                                         "DTA_ERRO is not null")),
              1);
    ASSERT_EQ(dialogos.Registros().size(), 1u);
    EXPECT_EQ(dialogos.Registros()[0].titulo, QStringLiteral("Aviso de Erro"));
    EXPECT_EQ(dialogos.Registros()[0].tipo, TMsgDlgType::mtError);
    EXPECT_TRUE(dialogos.Registros()[0].texto.contains(QStringLiteral("Erro ao apagar configuração da grade.")));
    // The failed delete leaves the NOME row in place.
    EXPECT_EQ(banco.Conta(QStringLiteral("GER_USUARIO_GRID")), 1);

    // Saving reports the same and still inserts the columns whose rows are not there yet.
    g.SalvaGrid(QStringLiteral("uFrmTeste"), &grid);
    EXPECT_EQ(banco.Conta(QStringLiteral("GER_LOG_ERRO")), 2);
    EXPECT_EQ(dialogos.Registros().size(), 2u);
    // Trace: NOME's row survives the failed delete, so only CODIGO and UF are inserted, giving
    // three rows.
    EXPECT_EQ(banco.Conta(QStringLiteral("GER_USUARIO_GRID")), 3);
}
