#include "platform/db/client_dataset.h"
#include "tests/ui/apoio_ui.h"
#include "ui/dataset_model.h"
#include "ui/grades_usuario.h"

#include <QHeaderView>
#include <QTableView>
#include <gtest/gtest.h>

using namespace ombrexa;

namespace {

class LayoutColunas : public teste::BancoComConexao {
protected:
    void SetUp() override
    {
        BancoComConexao::SetUp();
        dados.DefineCampos({{QStringLiteral("CODIGO"), TFieldType::ftInteger, 0},
                            {QStringLiteral("NOME"), TFieldType::ftString, 20},
                            {QStringLiteral("UF"), TFieldType::ftString, 2}});
        dados.CreateDataSet();
        modelo.AdicionaColuna({QString(), QStringLiteral("CODIGO"), QStringLiteral("Código[*]"), QString(), true});
        modelo.AdicionaColuna({QString(), QStringLiteral("NOME"), QStringLiteral("Nome"), QString(), true});
        modelo.AdicionaColuna({QString(), QStringLiteral("UF"), QStringLiteral("UF"), QString(), true});
        modelo.SetDataSet(&dados);
        grid.setObjectName(QStringLiteral("grdRevendas"));
        grid.setModel(&modelo);
    }
    QStringList Ordem() const
    {
        QStringList r;
        for (int v = 0; v < 3; ++v)
            r << modelo.CampoDaColuna(grid.horizontalHeader()->logicalIndex(v));
        return r;
    }

    TClientDataSet dados;
    TDataSetModel modelo;
    QTableView grid;
};

} // namespace

TEST_F(LayoutColunas, SavedLayoutComesBackWithFixedColumnsAndWithoutTheSortMarker)
{
    TGradesUsuario g;
    grid.setProperty("FixedCols", 3);
    grid.horizontalHeader()->moveSection(2, 0); // UF first
    grid.horizontalHeader()->resizeSection(1, 123);
    modelo.SetTitulo(2, QStringLiteral("Estado d'origem"));
    g.SalvaGrid(QStringLiteral("uFrmTeste"), &grid);
    EXPECT_EQ(banco.Conta(QStringLiteral("GER_USUARIO_GRID"),
                          QStringLiteral("USUARIO = 7 and NOME_UNIT = 'UFRMTESTE' and NOME_GRID = 'GRDREVENDAS'")), 3);
    EXPECT_EQ(banco.Conta(QStringLiteral("GER_USUARIO_GRID"), QStringLiteral("FIXO = 'S'")), 2);
    EXPECT_EQ(banco.Valor(QStringLiteral("select TITULO_CAMPO from GER_USUARIO_GRID where NOME_CAMPO = 'CODIGO'")).toString(),
              QStringLiteral("Código"));
    EXPECT_EQ(banco.Valor(QStringLiteral("select TITULO_CAMPO from GER_USUARIO_GRID where NOME_CAMPO = 'UF'")).toString(),
              QStringLiteral("Estado d'origem"));

    QTableView outro;
    outro.setObjectName(QStringLiteral("grdRevendas"));
    TDataSetModel m2;
    m2.AdicionaColuna({QString(), QStringLiteral("CODIGO"), QStringLiteral("Cod"), QString(), true});
    m2.AdicionaColuna({QString(), QStringLiteral("NOME"), QStringLiteral("N"), QString(), true});
    m2.AdicionaColuna({QString(), QStringLiteral("UF"), QStringLiteral("U"), QString(), true});
    m2.SetDataSet(&dados);
    outro.setModel(&m2);
    g.LeGrid(QStringLiteral("UFRMTESTE"), &outro);
    EXPECT_EQ(outro.property("FixedCols").toInt(), 3);
    EXPECT_EQ(m2.headerData(2, Qt::Horizontal).toString(), QStringLiteral("Estado d'origem"));
    EXPECT_EQ(m2.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Código"));
    EXPECT_EQ(outro.horizontalHeader()->sectionSize(1), 123);
    EXPECT_EQ(outro.horizontalHeader()->logicalIndex(0), 2);
}

TEST_F(LayoutColunas, RowsOfAUnitAreReadOnceUntilALayoutIsSavedOrRemoved)
{
    TGradesUsuario g;
    banco.Executa(QStringLiteral("insert into GER_USUARIO_GRID (USUARIO, NOME_UNIT, NOME_GRID, NOME_CAMPO, POSICAO, "
                                 "LARGURA, FIXO, TITULO_CAMPO) values (7, 'UFRMTESTE', 'GRDREVENDAS', 'NOME', 9, 80, "
                                 "'N', 'Nome fantasia')"));
    g.LeGrid(QStringLiteral("uFrmTeste"), &grid);
    EXPECT_EQ(modelo.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Nome fantasia"));
    EXPECT_EQ(grid.horizontalHeader()->sectionSize(1), 80);
    EXPECT_EQ(Ordem(), (QStringList{"CODIGO", "NOME", "UF"})); // position beyond the columns: stays
    EXPECT_FALSE(grid.property("FixedCols").isValid());

    banco.Executa(QStringLiteral("update GER_USUARIO_GRID set TITULO_CAMPO = 'Outro'"));
    g.LeGrid(QStringLiteral("UFRMTESTE"), &grid);
    EXPECT_EQ(modelo.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Nome fantasia"));

    QTableView vazio;
    vazio.setObjectName(QStringLiteral("grdVazio"));
    vazio.setModel(&modelo);
    g.SalvaGrid(QStringLiteral("uOutra"), &vazio);
    banco.Executa(QStringLiteral("update GER_USUARIO_GRID set TITULO_CAMPO = 'Outro' where NOME_UNIT = 'UFRMTESTE'"));
    g.LeGrid(QStringLiteral("UFRMTESTE"), &grid);
    EXPECT_EQ(modelo.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Outro"));

    g.RemoveGrid(QStringLiteral("uFrmTeste"), &grid);
    EXPECT_EQ(banco.Conta(QStringLiteral("GER_USUARIO_GRID"), QStringLiteral("NOME_UNIT = 'UFRMTESTE'")), 0);
    EXPECT_EQ(banco.Conta(QStringLiteral("GER_USUARIO_GRID"), QStringLiteral("NOME_UNIT = 'UOUTRA'")), 3);
}
