/*
 * Exercises the record-selection component and its find form against a test database. The tests
 * cover what the form shows (titles, widths, marks, row order), what Execute returns after the
 * user ticks rows, picks one or cancels, and how a missing permission and the language shape the
 * refusal. They also cover how single and multi-column text keys are quoted, and the branch
 * helpers that turn typed text into integer lists. NoFormulario is called before Execute with a
 * callback that works on the open form and closes it with its buttons; the visto flags confirm the
 * callback ran.
 */
#include "platform/core/dialogos.h"
#include "platform/core/exception.h"
#include "platform/db/client_dataset.h"
#include "tests/ui/apoio_ui.h"
#include "ui/dataset_model.h"
#include "ui/find_registro.h"
#include "ui/grid_tav.h"
#include "ui/sel_registro.h"
#include "ui/sel_revenda.h"

#include <QHeaderView>
#include <QPushButton>
#include <QTableView>
#include <gtest/gtest.h>

using namespace ombrexa;
using teste::NoFormulario;

namespace {

// The "Sel" values of the form's rows by branch, read while the form is open.
QMap<int, bool> Marcas(TfrmFindRegistro &f)
{
    // Walks the form's dataset from First to Eof, keyed by branch so the result does not depend on
    // row order; the cursor is left at the end.
    QMap<int, bool> m;
    TClientDataSet &cds = *f.cdsConsRegistro;
    for (cds.First(); !cds.Eof(); cds.Next())
        m[cds.FieldByName(QStringLiteral("Revenda"))->AsInteger()] = cds.FieldByName(QStringLiteral("Sel"))->AsBoolean();
    return m;
}

// Branch numbers in dataset order, used to check the sort.
QList<int> Ordem(TfrmFindRegistro &f)
{
    QList<int> r;
    TClientDataSet &cds = *f.cdsConsRegistro;
    for (cds.First(); !cds.Eof(); cds.Next())
        r << cds.FieldByName(QStringLiteral("Revenda"))->AsInteger();
    return r;
}

// Ticks the check box of the row of a branch as the user does.
void Marca(TfrmFindRegistro &f, int revenda, bool marcado = true)
{
    // Goes through the model's setData with CheckStateRole on column 0, the same path a click
    // takes, rather than writing the Sel field directly.
    TDataSetModel *m = f.cxdbgrdtavConsulta->Modelo();
    const int colunaRevenda = m->IndiceColuna(QStringLiteral("Revenda"));
    for (int linha = 0; linha < m->rowCount(); ++linha) {
        // Every row with that branch is ticked; a failed ASSERT here returns only from this
        // helper.
        if (m->Valor(linha, colunaRevenda).toInt() == revenda) {
            ASSERT_TRUE(m->setData(m->index(linha, 0), marcado ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole));
        }
    }
}

class SelecaoRevendas : public teste::BancoComConexao {
protected:
    // Four columns with widths in characters. The key is named by the title Revenda, and the
    // statement filters company 1 and orders by name.
    void Configura(TSelRegistro &sel)
    {
        sel.SetConnection(Conexao());
        sel.SetCampoChave(QStringLiteral("Revenda"));
        sel.SetCaption(QStringLiteral("Seleção de Revenda"));
        sel.Columns().Add(QStringLiteral("Revenda"), 3);
        sel.Columns().Add(QStringLiteral("Nome"), 40);
        sel.Columns().Add(QStringLiteral("CNPJ"), 15);
        sel.Columns().Add(QStringLiteral("UF"), 2);
        sel.SetCommandText(QStringLiteral("Select REVENDA, NOME_FANTASIA, CNPJ, UF from GER_REVENDA where EMPRESA = 1 "
                                          "order by NOME_FANTASIA "));
    }
};

} // namespace

// Preselection 1,3 ticks those rows. OK with no change returns the same keys as text, integers and
// a list, and an empty description because no description field is set.
TEST_F(SelecaoRevendas, ListsTheColumnsWithTheirWidthsAndMarksThePreselection)
{
    TSelRegistro sel;
    Configura(sel);
    sel.SetSelecionados(QStringLiteral("1,3"));
    bool visto = false;
    NoFormulario([&](TfrmFindRegistro &f) {
        visto = true;
        EXPECT_EQ(f.windowTitle(), QStringLiteral("Seleção de Revenda"));
        EXPECT_EQ(f.width(), 411);
        TDataSetModel *m = f.cxdbgrdtavConsulta->Modelo();
        QStringList titulos;
        for (int c = 0; c < m->columnCount(); ++c)
            titulos << m->headerData(c, Qt::Horizontal).toString();
        // The marks column is titled Sel. on screen, while its field is named Sel.
        EXPECT_EQ(titulos, (QStringList{"Sel.", "Revenda", "Nome", "CNPJ", "UF"}));
        EXPECT_EQ(f.cdsConsRegistro->FieldNames(), (QStringList{"Sel", "Revenda", "Nome", "CNPJ", "UF"}));
        const int larguras[] = {3, 40, 15, 2};
        // Field 0 is Sel, so the declared widths map to fields 1 to 4.
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(f.cdsConsRegistro->Fields(i + 1)->DisplayWidth(), larguras[i]);
        QTableView *v = f.cxdbgrdtavConsulta->View();
        // Larger declared widths give wider columns: Nome 40, then CNPJ 15, then UF 2.
        EXPECT_GT(v->columnWidth(2), v->columnWidth(3));
        EXPECT_GT(v->columnWidth(3), v->columnWidth(4));
        EXPECT_FALSE(v->isColumnHidden(0));
        EXPECT_TRUE(f.btnMarcaTodos->isVisible());
        // Ordered by the key, not by the statement's ORDER BY NOME_FANTASIA; the other company's branch is absent.
        EXPECT_EQ(Ordem(f), (QList<int>{1, 2, 3}));
        EXPECT_EQ(Marcas(f), (QMap<int, bool>{{1, true}, {2, false}, {3, true}}));
        f.btnOK->click();
    });
    ASSERT_TRUE(sel.Execute(true));
    EXPECT_TRUE(visto);
    EXPECT_EQ(sel.Selecionados(), QStringLiteral("1,3"));
    EXPECT_EQ(sel.ChavesInteiras(), (QList<qint64>{1, 3}));
    EXPECT_EQ(sel.ListaSelecionados(), (QStringList{"1", "3"}));
    EXPECT_EQ(sel.DescSelecionados(), QString());
}

// Every title and every key, CNPJ and state shows whole (the marks column holds a check box), and the columns fit
// the window; only the name column gives way, never below its title.
TEST_F(SelecaoRevendas, TitlesAndValuesShowWholeWithinTheWindow)
{
    TSelRegistro sel;
    Configura(sel);
    bool visto = false;
    NoFormulario([&](TfrmFindRegistro &f) {
        visto = true;
        QTableView *v = f.cxdbgrdtavConsulta->View();
        int total = 0;
        for (int c = 0; c < v->model()->columnCount(); ++c) {
            SCOPED_TRACE(c);
            total += v->columnWidth(c);
            EXPECT_GE(v->columnWidth(c), v->horizontalHeader()->sectionSizeHint(c));
            // Columns 0 and 2 are skipped in the value check.
            for (int linha = 0; c != 0 && c != 2 && linha < v->model()->rowCount(); ++linha)
                EXPECT_GE(v->columnWidth(c),
                          v->fontMetrics().horizontalAdvance(v->model()->index(linha, c).data().toString()));
        }
        // The sum of all widths must fit the viewport, so the grid needs no horizontal scroll.
        EXPECT_LE(total, v->viewport()->width());
    });
    // No button is clicked, so Execute reports no choice.
    EXPECT_FALSE(sel.Execute(true));
    EXPECT_TRUE(visto);
}

// Ticking 3 before 1 still gives 1,3: the result follows list order, not click order.
TEST_F(SelecaoRevendas, TwoMarkedRowsGiveTheirKeysInListOrder)
{
    TSelRegistro sel;
    Configura(sel);
    NoFormulario([&](TfrmFindRegistro &f) {
        EXPECT_EQ(Marcas(f), (QMap<int, bool>{{1, false}, {2, false}, {3, false}}));
        Marca(f, 3);
        Marca(f, 1);
        f.btnOK->click();
    });
    ASSERT_TRUE(sel.Execute(true));
    EXPECT_EQ(sel.Selecionados(), QStringLiteral("1,3"));
    EXPECT_EQ(sel.ChavesInteiras(), (QList<qint64>{1, 3}));
}

// Cancel leaves Selecionados as it was, and ListaSelecionados stays empty because no choice was
// confirmed.
TEST_F(SelecaoRevendas, CancelKeepsThePreviousResult)
{
    TSelRegistro sel;
    Configura(sel);
    sel.SetSelecionados(QStringLiteral("2"));
    NoFormulario([&](TfrmFindRegistro &f) {
        Marca(f, 1);
        f.btnCancelar->click();
    });
    EXPECT_FALSE(sel.Execute(true));
    EXPECT_EQ(sel.Selecionados(), QStringLiteral("2"));
    EXPECT_TRUE(sel.ListaSelecionados().isEmpty());
}

// With nothing ticked, OK gives an empty result. Once user 7 holds function 284, the same empty
// choice yields every listed key, 1,2,3.
TEST_F(SelecaoRevendas, NothingMarkedGivesAnEmptyResultUnlessFunction284)
{
    TSelRegistro sel;
    Configura(sel);
    NoFormulario([&](TfrmFindRegistro &f) { f.btnOK->click(); });
    ASSERT_TRUE(sel.Execute(true));
    EXPECT_EQ(sel.Selecionados(), QString());

    // Grants the right in the test database before the second run.
    banco.Executa(QStringLiteral("insert into GER_FUNCAO_USUARIO (USUARIO, FUNCAO) values (7, 284)"));
    sel.SetFuncaoPermissao(284);
    sel.SetUsuario(7);
    NoFormulario([&](TfrmFindRegistro &f) { f.btnOK->click(); });
    ASSERT_TRUE(sel.Execute(true));
    EXPECT_EQ(sel.Selecionados(), QStringLiteral("1,2,3"));
}

// User 5 lacks function 284, so Execute fails with one error dialog in the chosen language and no
// form, and the earlier selection 1 is kept.
TEST_F(SelecaoRevendas, MissingRightShowsTheMessageAndShowsNoForm)
{
    struct Caso {
        int idioma;
        const char *mensagem;
    };
    // The function number is shown padded to four digits, so 284 appears as [0284].
    const Caso casos[] = {
        {1, "Usuário não possui permissão na Função [0284]\nnecessária para alteração deste campo."},
        {2, "Usuario no tiene permiso en la Función [0284]\nnecesaria para la modificación de este campo."},
    };
    for (const auto &c : casos) {
        GravadorDialogos gravador;
        TSelRegistro sel;
        Configura(sel);
        sel.SetSelecionados(QStringLiteral("1"));
        sel.SetFuncaoPermissao(284);
        sel.SetUsuario(5);
        sel.SetIdioma(c.idioma);
        EXPECT_FALSE(sel.Execute(true));
        ASSERT_EQ(gravador.Registros().size(), 1u);
        EXPECT_EQ(gravador.Registros()[0].tipo, TMsgDlgType::mtError);
        EXPECT_EQ(gravador.Registros()[0].texto, QString::fromUtf8(c.mensagem));
        EXPECT_EQ(sel.Selecionados(), QStringLiteral("1"));
    }
}

// With the key Revenda;UF as text, each record is quoted as 'a;b' in the result text, while
// ListaSelecionados joins the parts with <|>. Ticking 1 and 3 adds to the preselected 2, so all
// three come back, and converting to integers throws EConvertError.
TEST_F(SelecaoRevendas, TextKeysOfTwoColumnsAreQuotedPerRecord)
{
    TSelRegistro sel;
    Configura(sel);
    sel.SetCampoChave(QStringLiteral("Revenda;UF"));
    sel.SetChaveTipoString(true);
    sel.SetSelecionados(QStringLiteral("'2;RJ'"));
    NoFormulario([&](TfrmFindRegistro &f) {
        EXPECT_EQ(Marcas(f), (QMap<int, bool>{{1, false}, {2, true}, {3, false}}));
        Marca(f, 1);
        Marca(f, 3);
        f.btnOK->click();
    });
    ASSERT_TRUE(sel.Execute(true));
    EXPECT_EQ(sel.Selecionados(), QStringLiteral("'1;SP','2;RJ','3;MG'"));
    EXPECT_EQ(sel.ListaSelecionados(), (QStringList{"1<|>SP", "2<|>RJ", "3<|>MG"}));
    EXPECT_THROW(sel.ChavesInteiras(), EConvertError);
}

// Field names come from the column titles, not from the statement's column names, so the key
// Código;Estado is read from the fields Codigo and Estado and the preselection matches on them.
TEST_F(SelecaoRevendas, KeysOfSeveralColumnsAreReadByTitleEvenWhenTheStatementNamesThemOtherwise)
{
    TSelRegistro sel;
    sel.SetConnection(Conexao());
    sel.SetCaption(QStringLiteral("Seleção de Revenda"));
    sel.Columns().Add(QStringLiteral("Código"), 3);
    sel.Columns().Add(QStringLiteral("Nome"), 40);
    sel.Columns().Add(QStringLiteral("Estado"), 2);
    sel.SetCommandText(QStringLiteral("Select REVENDA, NOME_FANTASIA, UF from GER_REVENDA where EMPRESA = 1 "
                                      "order by NOME_FANTASIA "));
    sel.SetCampoChave(QStringLiteral("Código;Estado"));
    sel.SetChaveTipoString(true);
    sel.SetSelecionados(QStringLiteral("'2;RJ','3;MG'"));
    NoFormulario([&](TfrmFindRegistro &f) {
        QMap<int, bool> marcas;
        TClientDataSet &cds = *f.cdsConsRegistro;
        for (cds.First(); !cds.Eof(); cds.Next())
            marcas[cds.FieldByName(QStringLiteral("Codigo"))->AsInteger()] =
                cds.FieldByName(QStringLiteral("Sel"))->AsBoolean();
        EXPECT_EQ(marcas, (QMap<int, bool>{{1, false}, {2, true}, {3, true}}));
        f.btnOK->click();
    });
    ASSERT_TRUE(sel.Execute(true));
    EXPECT_EQ(sel.ListaSelecionados(), (QStringList{"2<|>RJ", "3<|>MG"}));
}

// In single choice the marks column is hidden and absent from the dataset. The view's current row
// is taken, together with its Nome.
TEST_F(SelecaoRevendas, SingleChoiceTakesTheCurrentRowAndItsDescription)
{
    TSelRegistro sel;
    Configura(sel);
    sel.SetMultiplaEscolha(false);
    sel.SetCampoDescricao(QStringLiteral("Nome"));
    NoFormulario([&](TfrmFindRegistro &f) {
        EXPECT_TRUE(f.cxdbgrdtavConsulta->View()->isColumnHidden(0));
        EXPECT_FALSE(f.btnMarcaTodos->isVisible());
        EXPECT_EQ(f.cdsConsRegistro->FindField(QStringLiteral("Sel")), nullptr);
        QTableView *v = f.cxdbgrdtavConsulta->View();
        // Row 2 is branch 3, because rows are listed by key 1, 2, 3.
        v->setCurrentIndex(v->model()->index(2, 1));
        f.btnOK->click();
    });
    ASSERT_TRUE(sel.Execute(true));
    EXPECT_EQ(sel.Selecionados(), QStringLiteral("3"));
    EXPECT_EQ(sel.DescSelecionados(), QStringLiteral("Beta D'Ávila"));
}

// SoPesquisa checks each key against the rows without a form. A key that is not listed (8) clears
// both result and description, yet Execute still returns true.
TEST_F(SelecaoRevendas, SearchOnlyChecksTheKeyWithoutAForm)
{
    struct Caso {
        const char *selecionados;
        const char *esperado;
        const char *descricao;
    };
    const Caso casos[] = {{"2", "2", "Alfa Filial"}, {"8", "", ""}, {"3", "3", "Beta D'Ávila"}, {"1", "1", "Zeta Matriz"}};
    for (const auto &c : casos) {
        TSelRegistro sel;
        Configura(sel);
        sel.SetMultiplaEscolha(false);
        sel.SetSoPesquisa(true);
        sel.SetCampoDescricao(QStringLiteral("Nome"));
        sel.SetSelecionados(QString::fromLatin1(c.selecionados));
        ASSERT_TRUE(sel.Execute(true)); // a shown form would block here
        EXPECT_EQ(sel.Selecionados(), QString::fromLatin1(c.esperado));
        EXPECT_EQ(sel.DescSelecionados(), QString::fromUtf8(c.descricao));
    }
}

// Accents are dropped from field names but kept in headers. Valor gets the ,0.00 format, so branch
// 2 times 1000.5 gives 2001 and shows as 2.001,00.
TEST_F(SelecaoRevendas, AccentedTitlesNameFieldsWithoutAccents)
{
    TSelRegistro sel;
    sel.SetConnection(Conexao());
    sel.SetCampoChave(QStringLiteral("Código"));
    EXPECT_EQ(sel.CampoChave(), QStringLiteral("Codigo"));
    sel.SetCampoDescricao(QStringLiteral("Descrição"));
    EXPECT_EQ(sel.CampoDescricao(), QStringLiteral("Descricao"));
    sel.Columns().Add(QStringLiteral("Código"), 5);
    sel.Columns().Add(QStringLiteral("Descrição"), 30);
    sel.Columns().Add(QStringLiteral("Valor"), 10, QStringLiteral(",0.00"));
    sel.SetMultiplaEscolha(false);
    sel.SetCommandText(QStringLiteral("select REVENDA, NOME, REVENDA * 1000.5 from GER_REVENDA where EMPRESA = 1"));
    NoFormulario([&](TfrmFindRegistro &f) {
        EXPECT_EQ(f.cdsConsRegistro->FieldNames(), (QStringList{"Codigo", "Descricao", "Valor"}));
        EXPECT_EQ(f.cdsConsRegistro->FieldByName(QStringLiteral("Valor"))->DataType(), TFieldType::ftFloat);
        TDataSetModel *m = f.cxdbgrdtavConsulta->Modelo();
        EXPECT_EQ(m->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Código"));
        EXPECT_EQ(m->Texto(1, m->IndiceColuna(QStringLiteral("Valor"))), QStringLiteral("2.001,00"));
        QTableView *v = f.cxdbgrdtavConsulta->View();
        // Row 1 is branch 2 in key order.
        v->setCurrentIndex(v->model()->index(1, 1));
        f.btnOK->click();
    });
    ASSERT_TRUE(sel.Execute(true));
    EXPECT_EQ(sel.Selecionados(), QStringLiteral("2"));
    EXPECT_EQ(sel.DescSelecionados(), QStringLiteral("Filial"));
}

// A statement on a missing table raises EDatabaseError from Execute(true). Execute(false) on a
// valid setup raises it too.
TEST_F(SelecaoRevendas, ErrorsOfTheStatementReachTheCaller)
{
    TSelRegistro sel;
    Configura(sel);
    sel.SetCommandText(QStringLiteral("select X from TABELA_QUE_NAO_EXISTE"));
    EXPECT_THROW(sel.Execute(true), EDatabaseError);
    TSelRegistro semBusca;
    Configura(semBusca);
    EXPECT_THROW(semBusca.Execute(false), EDatabaseError);
}

// SelecionaRevendas opens the form for company 1 with current branch 2. An empty choice falls back
// to the current branch, ticked branches come back in order, and text that is not a list of
// integers marks nothing and leaves the result untouched.
TEST_F(SelecaoRevendas, BranchChoiceOfTheTaskKeepsTheCurrentBranchWhenNothingIsChosen)
{
    TSelecaoRevendas r;
    NoFormulario([&](TfrmFindRegistro &f) {
        EXPECT_EQ(Marcas(f), (QMap<int, bool>{{1, false}, {2, true}, {3, false}}));
        Marca(f, 2, false); // unticks the only marked branch
        EXPECT_EQ(Marcas(f).value(2), false);
        f.btnOK->click();
    });
    // Nothing is ticked, so the result falls back to branch 2.
    ASSERT_TRUE(SelecionaRevendas(Conexao(), 1, 2, QStringLiteral("2"), r));
    EXPECT_EQ(r.texto, QStringLiteral("2"));
    EXPECT_EQ(r.revendas, (QList<qint64>{2}));

    NoFormulario([&](TfrmFindRegistro &f) {
        Marca(f, 1);
        Marca(f, 3);
        f.btnOK->click();
    });
    ASSERT_TRUE(SelecionaRevendas(Conexao(), 1, 2, QString(), r));
    EXPECT_EQ(r.texto, QStringLiteral("1,3"));
    EXPECT_EQ(r.revendas, (QList<qint64>{1, 3}));

    // A text that is no list of integers marks nothing and never reaches the statement.
    NoFormulario([&](TfrmFindRegistro &f) {
        EXPECT_EQ(Marcas(f), (QMap<int, bool>{{1, false}, {2, false}, {3, false}}));
        f.btnCancelar->click();
    });
    // Cancelled, so r keeps the previous 1,3.
    EXPECT_FALSE(SelecionaRevendas(Conexao(), 1, 2, QStringLiteral("1) or (1=1"), r));
    EXPECT_EQ(r.texto, QStringLiteral("1,3"));
}

// Empty or blank text gives the fallback branch 2. Any malformed item refuses the whole text and
// leaves r untouched, which the -1 seed shows.
TEST(ChavesInteiras, TextOfTheEditBecomesIntegersOrIsRefused)
{
    struct Caso {
        const char *texto;
        bool ok;
        QList<qint64> esperado;
    };
    const Caso casos[] = {
        {"1,3", true, {1, 3}},
        {" 1 , 3 ", true, {1, 3}},
        {"", true, {2}},
        {"   ", true, {2}},
        {"7", true, {7}},
        {"1,,3", false, {}},
        {"1;3", false, {}},
        {"1,3) or (1=1", false, {}},
        {"'1'", false, {}},
        {"1.5", false, {}},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.texto);
        QList<qint64> r{-1};
        EXPECT_EQ(RevendasDoTexto(QString::fromLatin1(c.texto), 2, r), c.ok);
        EXPECT_EQ(r, c.ok ? c.esperado : QList<qint64>{-1});
    }
}

// Integer keys split on commas. Text keys are quoted per record, and multi-part keys use ; in the
// text and <|> in the list, converted in both directions. An empty list gives an empty text.
TEST(TextoSelecionados, ReadsAndBuildsTheResultText)
{
    TSelRegistro sel;
    EXPECT_EQ(sel.LeSelecionados(QStringLiteral("1,3")), (QStringList{"1", "3"}));
    EXPECT_EQ(sel.LeSelecionados(QStringLiteral("  ")), QStringList());
    EXPECT_EQ(sel.MontaSelecionados({}), QString());
    sel.SetChaveTipoString(true);
    EXPECT_EQ(sel.MontaSelecionados({"A", "B"}), QStringLiteral("'A','B'"));
    EXPECT_EQ(sel.MontaSelecionados({"1<|>X", "2<|>Y"}), QStringLiteral("'1;X','2;Y'"));
    EXPECT_EQ(sel.LeSelecionados(QStringLiteral("'1;X','2;Y'")), (QStringList{"1<|>X", "2<|>Y"}));
    EXPECT_EQ(sel.MontaSelecionados({}), QString());
    sel.SetSelecionadosInteiros({4, 5});
    EXPECT_EQ(sel.Selecionados(), QStringLiteral("4,5"));
}
