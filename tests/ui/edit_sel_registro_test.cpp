/*
 * Drives the record-selection edit through its typed code, its description label, its search form
 * and its inactive-record rules, against the support database. EditSelRegistro sets up one edit
 * over company 1's branches, keyed by REVENDA and labelled by NOME_FANTASIA. Each test enters,
 * types and leaves the edit with the keyboard helpers, then reads back the edit text, Text(), the
 * label and the recorded dialogs. Rows are read when the edit is entered or Carrega is called, and
 * read again after Close, so several tests check what shows before and after that load.
 * EditSelRegistroInativos builds its own edits over TAB_A and clears the static cache of the
 * screen-type answer around each test.
 */
#include "platform/core/dialogos.h"
#include "platform/db/client_dataset.h"
#include "platform/db/sql_dataset.h"
#include "tests/ui/apoio_ui.h"
#include "tests/ui/teclado.h"
#include "ui/edit_sel_registro.h"
#include "ui/find_registro.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace ombrexa;
using namespace ombrexa::teste;

namespace {

class EditSelRegistro : public BancoComConexao {
protected:
    void SetUp() override
    {
        BancoComConexao::SetUp();
        edt.SetConnection(Conexao());
        edt.SetCommandText(QStringLiteral("select REVENDA, NOME_FANTASIA, CNPJ from GER_REVENDA where EMPRESA = 1"));
        edt.SetFieldIndex(QStringLiteral("REVENDA"));
        edt.SetFieldLabel(QStringLiteral("NOME_FANTASIA"));
        edt.Columns().Add(QStringLiteral("Revenda"), 5, true);
        edt.Columns().Add(QStringLiteral("Nome"), 40, false);
        edt.Columns().Add(QStringLiteral("CNPJ"), 15, false);
    }

    // Enters the edit, types and leaves it.
    void DigitaESai(const QString &texto)
    {
        // Clearing after entering makes each case start from an empty edit, whatever the previous
        // case left in it.
        Entra(edt.EditCampo());
        edt.EditCampo()->clear();
        Digita(edt.EditCampo(), texto);
        // Leaving the edit is what checks the typed code against the rows and fills or clears the
        // label.
        Sai(edt.EditCampo());
    }

    TEditSelRegistro edt;
    // Collects the message dialogs raised during a test instead of showing them, so a test can
    // count them; Limpa empties the list.
    GravadorDialogos dialogos;
};

} // namespace

TEST_F(EditSelRegistro, TypedCodesAreCheckedOnLeaving)
{
    struct Caso {
        const char *digitado;
        bool libera;
        const char *edit;
        const char *texto;
        const char *rotulo;
        bool mensagem;
    };
    // The cases run in order on the same edit. For example, "12a" with LiberaInvalidos set: the
    // letter is refused as it is typed, code 12 is not in the rows, yet the edit keeps "12" with
    // an empty label and no message. "7" without it is cleared and raises one message, and "7"
    // with it is kept silently.
    const Caso casos[] = {
        {"2", false, "2", "2", "Alfa Filial", false},
        {"12a", true, "12", "12", "", false},  // the letter is dropped at once; 12 does not exist but is kept
        {"3", false, "3", "3", "Beta D'Ávila", false},
        {"7", false, "", "", "", true},
        {"7", true, "7", "7", "", false},
        {"9", false, "", "", "", true},      // another company's branch is not among the rows
        {"", false, "", "", "", false},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.digitado);
        // Only this case's dialogs are counted.
        dialogos.Limpa();
        edt.LiberaInvalidos = c.libera;
        int achados = 0;
        // Counts the after-find callbacks: one when a description was found ("2" gives "Alfa
        // Filial"), none when the label stays empty.
        edt.OnAfterFind = [&](TEditSelRegistro &) { ++achados; };
        DigitaESai(QString::fromUtf8(c.digitado));
        EXPECT_EQ(edt.EditCampo()->text(), QString::fromUtf8(c.edit));
        EXPECT_EQ(edt.Text(), QString::fromUtf8(c.texto));
        EXPECT_EQ(edt.LabelCaption(), QString::fromUtf8(c.rotulo));
        EXPECT_EQ(edt.LabelTexto()->text(), QString::fromUtf8(c.rotulo));
        EXPECT_EQ(achados, QString::fromUtf8(c.rotulo).isEmpty() ? 0 : 1);
        // Only codes refused without LiberaInvalidos raise the not-found message; an empty code
        // raises none.
        if (c.mensagem) {
            ASSERT_EQ(dialogos.Registros().size(), 1u);
            EXPECT_EQ(dialogos.Registros()[0].texto, QStringLiteral("Registro não encontrado!"));
        } else {
            EXPECT_TRUE(dialogos.Registros().empty());
        }
    }
}

TEST_F(EditSelRegistro, NumericCodeIgnoresSeparatorsInTheDigitTest)
{
    Entra(edt.EditCampo());
    // On a numeric key, dots and commas pass the digit test as they are typed, so the whole text
    // stays as entered.
    Digita(edt.EditCampo(), QStringLiteral("1.234,5"));
    EXPECT_EQ(edt.EditCampo()->text(), QStringLiteral("1.234,5"));
}

TEST_F(EditSelRegistro, TextWriteShowsTheDescriptionOnlyAfterTheRowsWereRead)
{
    // Before any row has been read, a written code is kept but no description can be shown yet.
    edt.SetText(QStringLiteral("2"));
    EXPECT_EQ(edt.Text(), QStringLiteral("2"));
    EXPECT_EQ(edt.LabelCaption(), QString());
    EXPECT_FALSE(edt.Carregado());
    // Entering the edit is what reads the rows.
    Entra(edt.EditCampo());
    EXPECT_TRUE(edt.Carregado());
    edt.SetText(QStringLiteral("1"));
    // Once the rows are loaded, writing a code shows its description at once and raises no dialog.
    EXPECT_EQ(edt.LabelCaption(), QStringLiteral("Zeta Matriz"));
    EXPECT_TRUE(dialogos.Registros().empty());
}

TEST_F(EditSelRegistro, ChangedCommandReloadsTheRows)
{
    Entra(edt.EditCampo());
    Sai(edt.EditCampo());
    // The new command selects company 2, where code 9 exists; finding it proves the rows were read
    // again.
    edt.SetCommandText(QStringLiteral("select REVENDA, NOME_FANTASIA from GER_REVENDA where EMPRESA = 2"));
    DigitaESai(QStringLiteral("9"));
    EXPECT_EQ(edt.LabelCaption(), QStringLiteral("Outra Empresa"));
    int antes = 0;
    edt.OnBeforeFind = [&](TEditSelRegistro &) { ++antes; };
    // After Close, entering the edit fires the before-find callback once and loads the rows again.
    edt.Close();
    Entra(edt.EditCampo());
    EXPECT_EQ(antes, 1);
    EXPECT_TRUE(edt.Carregado());
}

TEST_F(EditSelRegistro, SearchOpensOnTheCurrentCodeAndTakesTheChosenRow)
{
    // The search form opens positioned on the code already in the edit.
    DigitaESai(QStringLiteral("2"));
    bool visto = false;
    // NoFormulario runs this on the search form the button opens, before it returns.
    NoFormulario([&](TfrmFindRegistro &f) {
        visto = true;
        EXPECT_EQ(f.windowTitle(), QStringLiteral("Selecione um Registro"));
        EXPECT_EQ(f.cdsConsRegistro->FieldByName(QStringLiteral("Revenda"))->AsInteger(), 2);
        f.cdsConsRegistro->Locate(QStringLiteral("Revenda"), {3});
        f.accept();
    });
    edt.Botao()->click();
    EXPECT_TRUE(visto);
    // Selecionados holds the key chosen in the form; the edit text and label follow it.
    EXPECT_EQ(edt.Selecionados(), QStringLiteral("3"));
    EXPECT_EQ(edt.EditCampo()->text(), QStringLiteral("3"));
    EXPECT_EQ(edt.LabelCaption(), QStringLiteral("Beta D'Ávila"));
}

TEST_F(EditSelRegistro, TextKeyChosenInTheSearchShowsWithoutQuotes)
{
    edt.SetCommandText(QStringLiteral("select CNPJ, NOME_FANTASIA from GER_REVENDA where EMPRESA = 1"));
    edt.SetFieldIndex(QStringLiteral("CNPJ"));
    // The old columns are cleared so the form shows only CNPJ and Nome.
    edt.Columns().Clear();
    edt.Columns().Add(QStringLiteral("CNPJ"), 15, true);
    edt.Columns().Add(QStringLiteral("Nome"), 40, false);
    NoFormulario([&](TfrmFindRegistro &f) {
        f.cdsConsRegistro->Locate(QStringLiteral("CNPJ"), {QStringLiteral("33333333000133")});
        f.accept();
    });
    edt.Botao()->click();
    // A text key comes back quoted in Selecionados, while the edit shows it bare.
    EXPECT_EQ(edt.Selecionados(), QStringLiteral("'33333333000133'"));
    EXPECT_EQ(edt.EditCampo()->text(), QStringLiteral("33333333000133"));
    EXPECT_EQ(edt.LabelCaption(), QStringLiteral("Beta D'Ávila"));
    // A text key takes letters as typed.
    DigitaESai(QStringLiteral("x1"));
    // The dialogs were not cleared after the search, so the single record shows that the search
    // raised none and "x1" raised the not-found message.
    EXPECT_EQ(dialogos.Registros().size(), 1u);
}

TEST_F(EditSelRegistro, CancelledSearchKeepsTheCode)
{
    DigitaESai(QStringLiteral("2"));
    // Rejecting the form leaves the code as it was and selects nothing.
    NoFormulario([](TfrmFindRegistro &f) { f.reject(); });
    edt.Botao()->click();
    EXPECT_EQ(edt.Text(), QStringLiteral("2"));
    EXPECT_EQ(edt.Selecionados(), QString());
}

TEST(TEditSelRegistro, OpenSwitchesToUpperCase)
{
    TEditSelRegistro e;
    // Upper case applies from Open on: text typed before stays as typed until then.
    e.SomenteMaiusculas = true;
    Digita(e.EditCampo(), QStringLiteral("ab"));
    EXPECT_EQ(e.EditCampo()->text(), QStringLiteral("ab"));
    e.Open();
    Digita(e.EditCampo(), QStringLiteral("c"));
    // After Open both the earlier "ab" and the new "c" read in upper case.
    EXPECT_EQ(e.EditCampo()->text(), QStringLiteral("ABC"));
}

TEST(TEditSelRegistro, EditWidthMovesButtonAndLabel)
{
    TEditSelRegistro e;
    // Worked numbers: with the edit 60 wide the button starts at 63 (60 + 3) and the label at 88
    // (63 + 25).
    EXPECT_EQ(e.EditWidth(), 42);
    e.SetEditWidth(60);
    EXPECT_EQ(e.Botao()->x(), 63);
    EXPECT_EQ(e.LabelTexto()->x(), 88);
    EXPECT_EQ(e.LabelTexto()->width(), 199);
    e.show();
    // Once shown and resized, the label stretches so its right edge meets the widget's 400-pixel
    // width.
    e.resize(400, 23);
    EXPECT_EQ(e.LabelTexto()->x() + e.LabelTexto()->width(), 400);
}

namespace {

// The inactive-record tables and menu of the support, with the edit's cached screen answer forgotten around
// each test.
class EditSelRegistroInativos : public BancoComInativos {
protected:
    void SetUp() override
    {
        BancoComInativos::SetUp();
        // The screen-type answer is cached statically across edits, so it is cleared before and
        // after each test to keep tests apart.
        TEditSelRegistro::EsqueceTelaManutencao();
    }
    void TearDown() override
    {
        TEditSelRegistro::EsqueceTelaManutencao();
        BancoComInativos::TearDown();
    }

    // The descriptions the edit finds for codes 1..3 after reading the rows.
    QStringList Encontrados(TEditSelRegistro &e)
    {
        QStringList r;
        for (const char *codigo : {"1", "2", "3"}) {
            // Each code is written and its label read; a code whose row was hidden as inactive
            // gives an empty label.
            e.SetText(QString::fromLatin1(codigo));
            r << e.LabelCaption();
        }
        return r;
    }

    // Returns a new edit over TAB_A keyed by ID and labelled by X, for the given database kind;
    // the caller owns it.
    TEditSelRegistro *NovoEdit(const QString &nomeBanco)
    {
        auto *e = new TEditSelRegistro;
        e->SetConnection(Conexao());
        e->SetBancoDados(nomeBanco);
        e->SetCommandText(QStringLiteral("select ID, X from TAB_A"));
        e->SetFieldIndex(QStringLiteral("ID"));
        e->SetFieldLabel(QStringLiteral("X"));
        e->Columns().Add(QStringLiteral("ID"), 5, true);
        e->Columns().Add(QStringLiteral("X"), 10, false);
        return e;
    }
};

} // namespace

TEST_F(EditSelRegistroInativos, RewriteJoinsEveryTableWithTheEditsOwnConnector)
{
    struct Caso {
        const char *banco;
        const char *entrada;
        const char *saida;
    };
    // Firebird and INTERBASE get one coalesce condition per table alias and the statement in upper
    // case; any other database kind comes back unchanged.
    const Caso casos[] = {
        {"Firebird", "select a.ID from TAB_A a, TAB_C c where a.ID = c.ID",
         "SELECT A.ID FROM TAB_A A, TAB_C C  WHERE A.ID = C.ID AND ( coalesce(A.INATIVO_CONSULTAS,'N') <> 'S')  AND ( "
         "coalesce(C.INATIVO_CONSULTAS,'N') <> 'S') "},
        {"INTERBASE", "select ID from TAB_A", "SELECT ID FROM TAB_A WHERE (coalesce(TAB_A.INATIVO_CONSULTAS,'N') <> 'S') "},
        {"OUTRO", "select ID from TAB_A", "select ID from TAB_A"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.entrada);
        // Each case uses a fresh form so only the BancoDados of that case decides the rewrite.
        TfrmFindRegistro regra;
        regra.BancoDados = QString::fromLatin1(c.banco);
        regra.sdsBuscaInativo->SetSQLConnection(Conexao());
        EXPECT_EQ(regra.ReescreveColunaInativo(QString::fromLatin1(c.entrada), TEditSelRegistro::RegraInativo()),
                  QString::fromLatin1(c.saida));
    }
    // More than twenty tables: the last one still gets its condition.
    QString de;
    // Builds 21 aliased TAB_B tables followed by TAB_C z, 22 tables in all.
    for (int i = 0; i < 21; ++i)
        de += QStringLiteral("TAB_B b%1, ").arg(i);
    de += QStringLiteral("TAB_C z");
    TfrmFindRegistro regra;
    regra.BancoDados = QStringLiteral("Firebird");
    regra.sdsBuscaInativo->SetSQLConnection(Conexao());
    const QString sql = QStringLiteral("select 1 from ") + de;
    EXPECT_TRUE(regra.ReescreveColunaInativo(sql, TEditSelRegistro::RegraInativo()).contains(QStringLiteral("Z.INATIVO")));
    // The form's own check is expected not to reach the last table of this long list, while the
    // edit's rule does.
    EXPECT_FALSE(regra.VerificaColunaInativo(sql).contains(QStringLiteral("Z.INATIVO")));
}

TEST_F(EditSelRegistroInativos, LoadHidesInactiveRowsOnMaintenanceScreensAndCachesTheScreenAnswer)
{
    struct Caso {
        const char *banco;
        int menu;
        QStringList esperado;
    };
    // Menu 10 hides row 2 on Firebird and INTERBASE; menu 11 and an unknown database kind show
    // every row.
    const Caso casos[] = {
        {"INTERBASE", 10, {"um", QString(), "tres"}},
        {"Firebird", 10, {"um", QString(), "tres"}},
        {"INTERBASE", 11, {"um", "dois", "tres"}},
        {"OUTRO", 10, {"um", "dois", "tres"}},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(std::string(c.banco) + " " + std::to_string(c.menu));
        DefineMenuAtual(c.menu);
        std::unique_ptr<TEditSelRegistro> e(NovoEdit(QString::fromLatin1(c.banco)));
        // Carrega reads the rows without entering the edit.
        e->Carrega();
        EXPECT_EQ(Encontrados(*e), c.esperado);
    }
    // The answer for the same entry comes from the cache: a changed menu row is not seen until the entry changes.
    DefineMenuAtual(10);
    std::unique_ptr<TEditSelRegistro> antes(NovoEdit(QStringLiteral("Firebird")));
    antes->Carrega();
    // Trace: menu 10 was read as a maintenance screen; after this update the cached answer still
    // hides row 2, switching to menu 11 replaces the cache, and coming back to 10 reads the
    // changed row, so all three rows show.
    banco.Executa(QStringLiteral("update GER_MENU set TIPO_TELA = 'C' where MENU = 10;"));
    std::unique_ptr<TEditSelRegistro> cache(NovoEdit(QStringLiteral("Firebird")));
    cache->Carrega();
    EXPECT_EQ(Encontrados(*cache), (QStringList{"um", QString(), "tres"}));
    DefineMenuAtual(11);
    std::unique_ptr<TEditSelRegistro> outro(NovoEdit(QStringLiteral("Firebird")));
    outro->Carrega();
    DefineMenuAtual(10);
    std::unique_ptr<TEditSelRegistro> depois(NovoEdit(QStringLiteral("Firebird")));
    depois->Carrega();
    EXPECT_EQ(Encontrados(*depois), (QStringList{"um", "dois", "tres"}));
}
