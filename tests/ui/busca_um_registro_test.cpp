/*
 * Tests TfrmBuscaUmRegistro, the form that searches records and lets the user pick them. The parts
 * of the search statement are combined into SQL_Busca. The BuscaUmRegistro fixture points the form
 * at the seeded GER_REVENDA rows of company 1 and runs typed searches through the search button.
 * GravadorDialogos stands in for the message dialogs: it collects what the form reports and
 * answers questions with a preset result. Further tests fill the datasets by hand to cover picking
 * rows, the pick-all question, the detail filter and the check column.
 */
#include "platform/core/dialogos.h"
#include "platform/db/client_dataset.h"
#include "tests/ui/apoio_ui.h"
#include "tests/ui/teclado.h"
#include "ui/busca_um_registro.h"
#include "ui/dataset_model.h"
#include "ui/grid_tav.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace ombrexa;
using namespace ombrexa::teste;

TEST(TfrmBuscaUmRegistro, SearchStatementIsAssembledFromItsParts)
{
    struct Caso {
        const char *join;
        const char *campo;
        const char *ordem;
        const char *esperado;
    };
    // The LIKE clause appears only when CampoBUSCA is set. It opens with WHERE when the join is
    // empty and with AND after the join otherwise, and the three spaces before AND are part of the
    // expected text. The order text is always appended last.
    const Caso casos[] = {
        {"", "NOME", "", "select * from CLI WHERE NOME LIKE '%s'"},
        {" where ATIVO = 'S'", "NOME", " order by NOME",
         "select * from CLI where ATIVO = 'S'   AND NOME LIKE '%s' order by NOME"},
        {"", "", " order by NOME", "select * from CLI order by NOME"},
        {" where ATIVO = 'S'", "", "", "select * from CLI where ATIVO = 'S'"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.esperado);
        TfrmBuscaUmRegistro f;
        f.LinhaSELECT = QStringLiteral("select * from CLI");
        f.LinhaJOIN = QString::fromUtf8(c.join);
        f.CampoBUSCA = QString::fromUtf8(c.campo);
        f.LinhaORDEM = QString::fromUtf8(c.ordem);
        f.CriaCampos(QStringLiteral("CODIGO"), TFieldType::ftInteger, 0, QStringLiteral("CODIGO"));
        f.CriaIndice(QStringLiteral("CODIGO"));
        // The statement and vIndice are checked after CriaIndice, which is where this test expects
        // them to be filled.
        EXPECT_EQ(f.SQL_Busca, QString::fromUtf8(c.esperado));
        EXPECT_EQ(f.vIndice, QStringLiteral("CODIGO"));
    }
}

namespace {

// The form is built for one table: a selection panel, two display fields mapped to REVENDA and
// NOME_FANTASIA, and a join that keeps only company 1.
class BuscaUmRegistro : public BancoComConexao {
protected:
    void SetUp() override
    {
        BancoComConexao::SetUp();
        f.LinhaSELECT = QStringLiteral("select REVENDA, NOME_FANTASIA from GER_REVENDA");
        f.LinhaJOIN = QStringLiteral(" where EMPRESA = 1");
        f.CampoBUSCA = QStringLiteral("NOME_FANTASIA");
        f.LinhaORDEM = QStringLiteral(" order by REVENDA");
        f.EscolhaSelecao = true;
        f.CriaCampos(QStringLiteral("Revenda"), TFieldType::ftInteger, 0, QStringLiteral("REVENDA"));
        f.CriaCampos(QStringLiteral("Nome"), TFieldType::ftString, 40, QStringLiteral("NOME_FANTASIA"));
        f.CriaIndice(QStringLiteral("Revenda"));
    }

    // Walks the dataset from First and returns the "Nome" values in dataset order. This leaves the
    // cursor at the end.
    QStringList Nomes(TClientDataSet &cds)
    {
        QStringList n;
        for (cds.First(); !cds.Eof(); cds.Next())
            n << cds.FieldByName(QStringLiteral("Nome"))->AsString();
        return n;
    }

    TfrmBuscaUmRegistro f;
    GravadorDialogos dialogos;
};

} // namespace

TEST_F(BuscaUmRegistro, TypedSearchBindsTheTextSoAQuoteFindsItsRow)
{
    struct Caso {
        const char *digitado;
        QStringList nomes;
        bool aviso;
    };
    // The cases rely on typed text matching names by their start, as "Alfa" finds "Alfa Filial".
    // "%" matches all three branches of company 1, which come back in REVENDA order: Zeta Matriz
    // (1), Alfa Filial (2), then Beta D'Ávila (3). "Beta D'" ends in a quote and must still find
    // its row.
    const Caso casos[] = {
        {"Beta D'", {QStringLiteral("Beta D'Ávila")}, false},
        {"Alfa", {QStringLiteral("Alfa Filial")}, false},
        {"Outra", {}, true},  // another company, outside the join's condition
        {"%", {QStringLiteral("Zeta Matriz"), QStringLiteral("Alfa Filial"), QStringLiteral("Beta D'Ávila")}, false},
    };
    f.show();
    EXPECT_TRUE(f.pnlSELECAO->isVisible());
    EXPECT_FALSE(f.SpdBuscaCli->isEnabled());
    EXPECT_FALSE(f.btnSelecionar->isEnabled());
    for (const auto &c : casos) {
        SCOPED_TRACE(c.digitado);
        dialogos.Limpa();
        f.edtSeleciona->setText(QString::fromUtf8(c.digitado));
        ASSERT_TRUE(f.SpdBuscaCli->isEnabled());
        f.SpdBuscaCli->click();
        EXPECT_EQ(Nomes(*f.cdsConsRegistro), c.nomes);
        // The select button is on exactly when the search found rows.
        EXPECT_EQ(f.btnSelecionar->isEnabled(), !c.nomes.isEmpty());
        if (c.aviso) {
            ASSERT_EQ(dialogos.Registros().size(), 1u);
            EXPECT_EQ(dialogos.Registros()[0].texto,
                      QStringLiteral("Nenhum registro foi encontrado para as opções informadas."));
        } else {
            EXPECT_TRUE(dialogos.Registros().empty());
        }
    }
}

// Typed text as long as the column or longer is compared, never refused by the database: a whole name of the
// column's full width still finds its row, and a longer text finds none.
TEST_F(BuscaUmRegistro, TextAsLongAsTheColumnOrLongerSearchesInsteadOfFailing)
{
    // cem is 5 + 95 = 100 characters. The cases type 99, 100, 101 and 300 characters: the first
    // two find the row by its start, and the longer two find nothing.
    const QString cem = QStringLiteral("Gama ") + QString(95, QLatin1Char('x'));
    banco.Executa(QStringLiteral("insert into GER_REVENDA (EMPRESA, REVENDA, NOME, NOME_FANTASIA) values (1, 9, 'G', '%1')")
                      .arg(cem));
    struct Caso {
        QString digitado;
        QStringList nomes;
    };
    const Caso casos[] = {
        {cem.left(99), {cem}},
        {cem, {cem}},
        {cem + QStringLiteral("y"), {}},
        {cem + QString(200, QLatin1Char('y')), {}},
    };
    f.show();
    for (const auto &c : casos) {
        // The trace shows the length, because the texts themselves are too long to read.
        SCOPED_TRACE(c.digitado.size());
        dialogos.Limpa();
        f.edtSeleciona->setText(c.digitado);
        f.SpdBuscaCli->click();
        // The grid's column is narrower than the name: the row is known by its start.
        const QStringList achados = Nomes(*f.cdsConsRegistro);
        ASSERT_EQ(achados.size(), c.nomes.size());
        if (!achados.isEmpty()) {
            EXPECT_TRUE(cem.startsWith(achados[0])) << achados[0].toStdString();
        }
        // A text too long to match gives exactly one "nothing found" warning and no error dialog.
        // A match gives no dialog at all.
        ASSERT_EQ(dialogos.Registros().size(), c.nomes.isEmpty() ? 1u : 0u);
        if (c.nomes.isEmpty()) {
            EXPECT_EQ(dialogos.Registros()[0].texto,
                      QStringLiteral("Nenhum registro foi encontrado para as opções informadas."));
        }
    }
}

TEST_F(BuscaUmRegistro, AFailingSearchShowsTheErrorAndKeepsTheFormOpen)
{
    // Once from the search button, once when showing the form runs the search by itself (no search column).
    for (const bool botao : {true, false}) {
        SCOPED_TRACE(botao ? "button" : "showing");
        dialogos.Limpa();
        // The form is hidden and shown again, so that each pass runs what showing does. CriaIndice
        // is called after the parts change, because that is where the statement is assembled.
        f.hide();
        f.CampoBUSCA = botao ? QStringLiteral("NOME_FANTASIA") : QString();
        f.LinhaSELECT = QStringLiteral("select REVENDA, NOME_FANTASIA from TABELA_INEXISTENTE");
        f.CriaIndice(QStringLiteral("Revenda"));
        // A database failure must come out as an error dialog, never as an exception thrown
        // through show or the click.
        EXPECT_NO_THROW({
            f.show();
            if (botao) {
                f.edtSeleciona->setText(QStringLiteral("Alfa"));
                f.SpdBuscaCli->click();
            }
        });
        ASSERT_EQ(dialogos.Registros().size(), 1u);
        EXPECT_EQ(dialogos.Registros()[0].tipo, TMsgDlgType::mtError);
        EXPECT_TRUE(dialogos.Registros()[0].texto.contains(QStringLiteral("TABELA_INEXISTENTE")))
            << dialogos.Registros()[0].texto.toStdString();
        EXPECT_TRUE(f.isVisible());
        // After the failure the form stays open and its dataset stays active but empty.
        EXPECT_TRUE(f.cdsConsRegistro->Active());
        EXPECT_TRUE(f.cdsConsRegistro->IsEmpty());
    }
}

// After a search that found rows, one that the database refuses leaves nothing to pick: the grid shows the empty
// dataset and the picking buttons are off until a search finds rows again.
TEST_F(BuscaUmRegistro, AFailingSearchAfterRowsLeavesTheGridAndButtonsEmpty)
{
    // PermiteSelTodos brings the pick-all button into play, so the test can check whether it is on
    // or off.
    f.PermiteSelTodos = true;
    f.show();
    auto busca = [this](const QString &join) {
        dialogos.Limpa();
        f.LinhaJOIN = join;
        // CriaIndice runs again on each search, so that the new join goes into the statement.
        f.CriaIndice(QStringLiteral("Revenda"));
        f.edtSeleciona->setText(QStringLiteral("%"));
        f.SpdBuscaCli->click();
    };
    busca(QStringLiteral(" where EMPRESA = 1"));
    ASSERT_EQ(f.cxdbgrdtavConsulta->Modelo()->rowCount(), 3);
    ASSERT_TRUE(f.btnSelecionar->isEnabled());

    busca(QStringLiteral(" where EMPRESA = 1 and COLUNA_INEXISTENTE = 1"));
    ASSERT_EQ(dialogos.Registros().size(), 1u);
    EXPECT_EQ(dialogos.Registros()[0].tipo, TMsgDlgType::mtError);
    EXPECT_TRUE(dialogos.Registros()[0].texto.contains(QStringLiteral("COLUNA_INEXISTENTE")));
    EXPECT_TRUE(f.cdsConsRegistro->IsEmpty());
    EXPECT_EQ(f.cxdbgrdtavConsulta->Modelo()->rowCount(), 0);
    EXPECT_FALSE(f.btnSelecionar->isEnabled());
    EXPECT_FALSE(f.btnSelTodos->isEnabled());
    // The handler is called directly while its button is off, to show that picking from the
    // emptied dataset adds nothing.
    f.btnSelecionarClick();
    EXPECT_EQ(f.cdsSelecionado->RecordCount(), 0);

    // A search that succeeds again turns both buttons back on.
    busca(QStringLiteral(" where EMPRESA = 1 and REVENDA = 3"));
    EXPECT_TRUE(dialogos.Registros().empty());
    EXPECT_EQ(Nomes(*f.cdsConsRegistro), QStringList{QStringLiteral("Beta D'Ávila")});
    EXPECT_EQ(f.cxdbgrdtavConsulta->Modelo()->rowCount(), 1);
    EXPECT_TRUE(f.btnSelecionar->isEnabled());
    EXPECT_TRUE(f.btnSelTodos->isEnabled());
}

TEST_F(BuscaUmRegistro, PickingTheSameRowTwiceAddsItOnce)
{
    f.show();
    f.edtSeleciona->setText(QStringLiteral("%"));
    f.SpdBuscaCli->click();
    // Record 2 in REVENDA order is Alfa Filial. Picking it twice still leaves one selected row.
    f.cdsConsRegistro->SetRecNo(2);
    f.btnSelecionar->click();
    f.btnSelecionar->click();
    EXPECT_EQ(Nomes(*f.cdsSelecionado), QStringList{QStringLiteral("Alfa Filial")});
    f.cdsConsRegistro->SetRecNo(3);
    f.btnSelecionar->click();
    EXPECT_EQ(f.cdsSelecionado->RecordCount(), 2);
    // Remove takes out one selected row, and BitBtn2 leaves the selection empty.
    f.btnRemover->click();
    EXPECT_EQ(f.cdsSelecionado->RecordCount(), 1);
    f.BitBtn2->click();
    EXPECT_EQ(f.cdsSelecionado->RecordCount(), 0);
}

TEST(TfrmBuscaUmRegistro, PickingAllAsksFromAHundredRows)
{
    struct Caso {
        int linhas;
        bool pergunta;
        int resposta;
        int escolhidas;
    };
    // The threshold is 100 rows. 99 rows are all picked without a question. At 100 rows the
    // question is asked: No picks none and Yes picks all 100.
    const Caso casos[] = {{99, false, mrNo, 99}, {100, true, mrNo, 0}, {100, true, mrYes, 100}};
    for (const auto &c : casos) {
        SCOPED_TRACE(c.linhas);
        GravadorDialogos dialogos;
        dialogos.RespondeMensagem(c.resposta);
        TfrmBuscaUmRegistro f;
        f.EscolhaSelecao = true;
        f.PermiteSelTodos = true;
        f.CriaCampos(QStringLiteral("Codigo"), TFieldType::ftInteger, 0, QStringLiteral("CODIGO"));
        f.CriaIndice(QStringLiteral("Codigo"));
        // The rows go straight into cdsConsRegistro, with no database behind this test.
        for (int i = 1; i <= c.linhas; ++i) {
            f.cdsConsRegistro->Append();
            f.cdsConsRegistro->FieldByName(QStringLiteral("Codigo"))->SetAsInteger(i);
            f.cdsConsRegistro->Post();
        }
        f.btnSelTodosClick();
        EXPECT_EQ(f.cdsSelecionado->RecordCount(), c.escolhidas);
        if (c.pergunta) {
            ASSERT_EQ(dialogos.Registros().size(), 1u);
            EXPECT_EQ(dialogos.Registros()[0].texto,
                      QStringLiteral("A Consulta atual tem 100 registros. Selecionar todos eles é uma operação que "
                                     "pode ser demorada.\r\nContinuar mesmo assim?"));
        } else {
            EXPECT_TRUE(dialogos.Registros().empty());
        }
    }
}

TEST(TfrmBuscaUmRegistro, DetailFilterQuotesOnlyTextKeys)
{
    struct Caso {
        TFieldType tipo;
        const char *filtro;
    };
    // An integer key is written bare ("KEY = 5") and a string key in quotes ("KEY = '5'").
    for (const Caso c : {Caso{TFieldType::ftInteger, "KEY = 5"}, Caso{TFieldType::ftString, "KEY = '5'"}}) {
        SCOPED_TRACE(c.filtro);
        TfrmBuscaUmRegistro f;
        f.TemDetalhes = true;
        f.CamposChave = QStringLiteral("KEY");
        f.CriaCampos(QStringLiteral("KEY"), c.tipo, 10, QString());
        f.CriaCampos(QStringLiteral("NOME"), TFieldType::ftString, 10, QString());
        f.CriaCamposDetalhe(QStringLiteral("KEY"), c.tipo, 10, QString());
        f.CriaCamposDetalhe(QStringLiteral("ITEM"), TFieldType::ftString, 10, QString());
        // CriaDataSet builds both datasets from the fields declared above, which is why the rows
        // are appended only after it. Keys 5 and 6 get two detail rows each.
        f.CriaDataSet();
        for (int k : {5, 6}) {
            f.cdsConsRegistro->Append();
            f.cdsConsRegistro->FieldByName(QStringLiteral("KEY"))->SetValue(k);
            f.cdsConsRegistro->Post();
            for (int i = 0; i < 2; ++i) {
                f.cdsConsDetalhe->Append();
                f.cdsConsDetalhe->FieldByName(QStringLiteral("KEY"))->SetValue(k);
                f.cdsConsDetalhe->Post();
            }
        }
        f.cxdbgrdtavDetalhe->Atualiza();
        f.cdsConsRegistro->First();
        EXPECT_EQ(f.FiltroDetalhe(), QString::fromUtf8(c.filtro));
        // The detail dataset itself holds only the current row's details, and so does its grid.
        auto chaves = [&f] {
            QStringList k;
            for (f.cdsConsDetalhe->First(); !f.cdsConsDetalhe->Eof(); f.cdsConsDetalhe->Next())
                k << f.cdsConsDetalhe->FieldByName(QStringLiteral("KEY"))->AsString();
            return k;
        };
        EXPECT_EQ(chaves(), (QStringList{QStringLiteral("5"), QStringLiteral("5")}));
        EXPECT_EQ(f.cxdbgrdtavDetalhe->Modelo()->rowCount(), 2);
        // Moving the master cursor filters the detail dataset again: Next shows key 6, and
        // returning to First shows key 5 again.
        f.cdsConsRegistro->Next();
        EXPECT_EQ(chaves(), (QStringList{QStringLiteral("6"), QStringLiteral("6")}));
        f.cdsConsRegistro->First();
        EXPECT_EQ(chaves(), (QStringList{QStringLiteral("5"), QStringLiteral("5")}));
    }
}

TEST(TfrmBuscaUmRegistro, MarkAllAndNoneOnTheCheckColumn)
{
    TfrmBuscaUmRegistro f;
    f.SelecaoMultipla = true;
    f.CriaCampos(QStringLiteral("Codigo"), TFieldType::ftInteger, 0, QString());
    f.CriaDataSet();
    EXPECT_EQ(f.cdsConsRegistro->FieldNames(), (QStringList{QStringLiteral("Sel"), QStringLiteral("Codigo")}));
    for (int i = 1; i <= 3; ++i) {
        f.cdsConsRegistro->Append();
        f.cdsConsRegistro->FieldByName(QStringLiteral("Codigo"))->SetAsInteger(i);
        f.cdsConsRegistro->Post();
    }
    f.show();
    EXPECT_TRUE(f.btnMarcaTodos->isVisible());
    for (bool marca : {true, false}) {
        (marca ? f.btnMarcaTodos : f.btnNenhum)->click();
        for (f.cdsConsRegistro->First(); !f.cdsConsRegistro->Eof(); f.cdsConsRegistro->Next())
            EXPECT_EQ(f.cdsConsRegistro->FieldByName(QStringLiteral("Sel"))->AsBoolean(), marca);
    }
}
