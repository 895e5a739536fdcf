/*
 * Exercises the field picker that SelecionaCamposArquivo opens for a dataset, reading and marking
 * the picker's rows from inside the window. The result is written as a quoted, comma-separated
 * list into CamposTabelaMaster or CamposTabelaDetalhe, depending on the flag. The other list is
 * left alone. CriaDatasetCamposArquivo is called first to reset the candidate set.
 */
#include "data/dm_funcoes_gerais.h"
#include "data/dm_relatorios_kestor.h"
#include "platform/db/client_dataset.h"
#include "tests/data/apoio_dados.h"
#include "tests/ui/teclado.h"
#include "ui/busca_um_registro.h"

#include <QPushButton>

using namespace ombrexa;

namespace {

struct Oferta {
    QStringList campos;
    QStringList marcados;
    QList<int> ordens;
    QString titulo;
};

// What the picker shows: field names, the pre-selected ones and their positions, in row order.
Oferta Le(TfrmBuscaUmRegistro &dlg)
{
    Oferta o;
    o.titulo = dlg.windowTitle();
    TClientDataSet &cds = *dlg.cdsConsRegistro;
    // Rows are read in the picker's order, and Ordem holds the field's position in the dataset.
    for (cds.First(); !cds.Eof(); cds.Next()) {
        const QString campo = cds.FieldByName(QStringLiteral("Campo"))->AsString();
        o.campos << campo;
        o.ordens << cds.FieldByName(QStringLiteral("Ordem"))->AsInteger();
        if (cds.FieldByName(QStringLiteral("Sel"))->AsBoolean())
            o.marcados << campo;
    }
    return o;
}

void Marca(TfrmBuscaUmRegistro &dlg, const QStringList &campos)
{
    TClientDataSet &cds = *dlg.cdsConsRegistro;
    for (cds.First(); !cds.Eof(); cds.Next()) {
        // Every row is rewritten, so fields not in the list end up unmarked.
        cds.Edit();
        cds.FieldByName(QStringLiteral("Sel"))
            ->SetValue(campos.contains(cds.FieldByName(QStringLiteral("Campo"))->AsString()));
        cds.Post();
    }
}

class SeletorCampos : public teste::AmbienteModulos {
protected:
    void SetUp() override
    {
        AmbienteModulos::SetUp();
        tabela.DefineCampos({{QStringLiteral("QUEBRA1"), TFieldType::ftString, 10},
                             {QStringLiteral("CLIENTE"), TFieldType::ftInteger, 0},
                             {QStringLiteral("NOME"), TFieldType::ftString, 40},
                             {QStringLiteral("CPF"), TFieldType::ftString, 14},
                             {QStringLiteral("DTA_VENDA"), TFieldType::ftDate, 0}});
        // A field carrying this constraint message is not offered by the picker, as the expected
        // list shows.
        tabela.FieldByName(QStringLiteral("CPF"))->SetConstraintErrorMessage(QStringLiteral("NAO MOSTRA"));
        tabela.CreateDataSet();
    }
    TClientDataSet tabela;
};

TEST_F(SeletorCampos, OffersVisibleFieldsWithTheCurrentListPreselected)
{
    TdmRelatoriosKestor &rel = *dmRelatoriosKestor;
    rel.CriaDatasetCamposArquivo();
    // The current list is preselected: CLIENTE and DTA_VENDA come marked even though the string
    // names them in the other order.
    rel.CamposTabelaMaster = QStringLiteral("'DTA_VENDA','CLIENTE'");
    Oferta vista;
    teste::NaJanela<TfrmBuscaUmRegistro>([&](TfrmBuscaUmRegistro &dlg) {
        vista = Le(dlg);
        Marca(dlg, {QStringLiteral("DTA_VENDA"), QStringLiteral("NOME")});
        dlg.btnOK->click();
    });
    rel.SelecionaCamposArquivo(tabela, true, QStringLiteral("Vendas"));
    EXPECT_EQ(vista.titulo, QStringLiteral("Selecione os Campos Vendas"));
    EXPECT_EQ(vista.campos, QStringList({"CLIENTE", "NOME", "DTA_VENDA"}));
    // Positions 1, 2 and 4 are CLIENTE, NOME and DTA_VENDA; QUEBRA1 at 0 and CPF at 3 are left
    // out.
    EXPECT_EQ(vista.ordens, QList<int>({1, 2, 4}));
    EXPECT_EQ(vista.marcados, QStringList({"CLIENTE", "DTA_VENDA"}));
    // The new list follows row order, not marking order, so NOME comes before DTA_VENDA.
    EXPECT_EQ(rel.CamposTabelaMaster, QStringLiteral("'NOME','DTA_VENDA'"));
    EXPECT_TRUE(rel.CamposTabelaDetalhe.isEmpty());

    TClientDataSet &candidatos = *rel.Cds(QStringLiteral("cdsCamposArquivo"));
    EXPECT_EQ(candidatos.RecordCount(), 3);
    rel.CriaDatasetCamposArquivo();
    // Creating the set again drops the three candidates from the last run.
    EXPECT_EQ(candidatos.RecordCount(), 0);
}

TEST_F(SeletorCampos, NothingMarkedGivesAnEmptyListAndCancellingGivesCancelou)
{
    struct Caso {
        bool confirma;
        const char *esperado;
    } casos[] = {{true, ""}, {false, "Cancelou"}};
    for (const Caso &c : casos) {
        for (bool master : {true, false}) {
            TdmFuncoesGerais &fg = *dmFuncoesGerais;
            fg.CriaDatasetCamposArquivo();
            // Both lists start as 'NOME' so the test can check that only the chosen one changes.
            fg.CamposTabelaMaster = fg.CamposTabelaDetalhe = QStringLiteral("'NOME'");
            teste::NaJanela<TfrmBuscaUmRegistro>([&c](TfrmBuscaUmRegistro &dlg) {
                Marca(dlg, {});
                c.confirma ? dlg.btnOK->click() : dlg.btnCancelar->click();
            });
            fg.SelecionaCamposArquivo(tabela, master, QStringLiteral("Itens"));
            // Confirming with nothing marked gives the empty string, while cancelling stores the
            // word Cancelou.
            EXPECT_EQ(master ? fg.CamposTabelaMaster : fg.CamposTabelaDetalhe, QLatin1String(c.esperado));
            EXPECT_EQ(master ? fg.CamposTabelaDetalhe : fg.CamposTabelaMaster, QStringLiteral("'NOME'"));
        }
    }
}

} // namespace
