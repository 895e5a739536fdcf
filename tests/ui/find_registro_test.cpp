/*
 * Exercises the record search form directly: its inactive-record rewrite of a statement, its find
 * panel with the mark-all and mark-none buttons, and its selection text. FormularioBusca fills a
 * multiple-choice form the way a caller does: grid columns and dataset fields first, then
 * CriaDataSet, then rows copied from a query, then the index and a grid refresh. Rewrite tests
 * call VerificaColunaInativo on a form whose metadata dataset has the support connection; the
 * current menu, the technology and the database kind decide whether the statement changes at all.
 */
#include "platform/db/client_dataset.h"
#include "platform/db/sql_dataset.h"
#include "tests/ui/apoio_ui.h"
#include "ui/dataset_model.h"
#include "ui/find_registro.h"
#include "ui/grid_tav.h"

#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace ombrexa;

namespace {

class FormularioBusca : public teste::BancoComInativos {
protected:
    // A multiple-choice form over the branches of company 1.
    void Preenche(TfrmFindRegistro &f)
    {
        // Multiple choice gives the dataset its Sel check field ahead of the data fields.
        f.SelecaoMultipla = true;
        const char *titulos[] = {"Revenda", "Nome", "UF"};
        const TFieldType tipos[] = {TFieldType::ftInteger, TFieldType::ftString, TFieldType::ftString};
        for (int i = 0; i < 3; ++i) {
            f.CriaCamposGrid(QString::fromLatin1(titulos[i]), i);
            // The integer column gets size 0 and the two string columns size 100.
            f.CriaCampos(QString::fromLatin1(titulos[i]), tipos[i], i ? 100 : 0, QString());
        }
        // The dataset can be created only after every grid column and field has been declared
        // above.
        f.CriaDataSet();
        TSQLDataSet origem;
        origem.SetSQLConnection(Conexao());
        origem.SetCommandText(QStringLiteral("select REVENDA, NOME_FANTASIA, UF from GER_REVENDA where EMPRESA = 1"));
        origem.Open();
        TClientDataSet &cds = *f.cdsConsRegistro;
        for (; !origem.Eof(); origem.Next()) {
            cds.Append();
            cds.FieldByName(QStringLiteral("Sel"))->SetValue(false);
            for (int i = 0; i < 3; ++i)
                cds.Fields(i + 1)->SetValue(origem.Fields(i)->Value());
            cds.Post();
        }
        // Indexing by Revenda orders the rows 1, 2, 3 for the filter and mark checks.
        cds.SetIndexFieldNames(QStringLiteral("Revenda"));
        f.cxdbgrdtavConsulta->Atualiza();
    }

    // Lists the Revenda codes whose Sel field is true, walking the whole dataset in index order.
    QList<int> Marcadas(TfrmFindRegistro &f)
    {
        QList<int> r;
        TClientDataSet &cds = *f.cdsConsRegistro;
        for (cds.First(); !cds.Eof(); cds.Next())
            if (cds.FieldByName(QStringLiteral("Sel"))->AsBoolean())
                r << cds.FieldByName(QStringLiteral("Revenda"))->AsInteger();
        return r;
    }
};

} // namespace

TEST_F(FormularioBusca, InactiveRecordConditionOnMaintenanceScreens)
{
    struct Caso {
        const char *entrada;
        const char *saida;
    };
    // The statement keeps its own case (its literals above all); only the added condition names the table or
    // alias in upper case.
    const Caso casos[] = {
        {"select a.X from TAB_A a, TAB_B b where a.ID = b.ID order by 1",
         "select a.X from TAB_A a, TAB_B b  where a.ID = b.ID  AND ( coalesce(A.INATIVO_CONSULTAS,'N') <> 'S') order by 1"},
        {"select ID from tab_a", "select ID from tab_a WHERE (coalesce(TAB_A.INATIVO_CONSULTAS,'N') <> 'S') "},
        {"select ID from TAB_A order by ID",
         "select ID from TAB_A  WHERE (coalesce(TAB_A.INATIVO_CONSULTAS,'N') <> 'S') order by ID"},
        {"select X, count(*) from TAB_A t where t.X = 'João' group by X",
         "select X, count(*) from TAB_A t  where t.X = 'João'  AND ( coalesce(T.INATIVO_CONSULTAS,'N') <> 'S') group by X"},
        {"select a.ID from TAB_A a, TAB_C c where a.ID = c.ID",
         "select a.ID from TAB_A a, TAB_C c  where a.ID = c.ID AND ( coalesce(A.INATIVO_CONSULTAS,'N') <> 'S')  AND "
         "(coalesce(C.INATIVO_CONSULTAS,'N') <> 'S') "},
        {"select ID from TAB_B where ID = 'it''s'", "select ID from TAB_B  where ID = 'it''s'"},
    };
    TfrmFindRegistro f;
    // The metadata dataset needs a connection to look up the tables' columns.
    f.sdsBuscaInativo->SetSQLConnection(Conexao());
    for (const auto &c : casos) {
        SCOPED_TRACE(c.entrada);
        EXPECT_EQ(f.VerificaColunaInativo(QString::fromUtf8(c.entrada)), QString::fromUtf8(c.saida));
    }
}

TEST_F(FormularioBusca, StatementStaysAsWrittenOutsideMaintenanceScreens)
{
    const QString sql = QStringLiteral("select ID from TAB_A where X = 'a'");
    TfrmFindRegistro f;
    f.sdsBuscaInativo->SetSQLConnection(Conexao());
    // Menu 11, no menu, the MOBILE technology and an unknown database kind each leave the
    // statement exactly as written.
    DefineMenuAtual(11);
    EXPECT_EQ(f.VerificaColunaInativo(sql), sql);
    DefineMenuAtual(0);
    EXPECT_EQ(f.VerificaColunaInativo(sql), sql);
    DefineMenuAtual(10);
    f.Tecnologia = QStringLiteral("MOBILE");
    EXPECT_EQ(f.VerificaColunaInativo(sql), sql);
    f.Tecnologia = QStringLiteral("CLIENTSERVER");
    f.BancoDados = QStringLiteral("OUTRO");
    EXPECT_EQ(f.VerificaColunaInativo(sql), sql);
}

TEST_F(FormularioBusca, TableNamesFromTheStatementAreBoundInTheMetadataQuery)
{
    TfrmFindRegistro f;
    f.sdsBuscaInativo->SetSQLConnection(Conexao());
    // The quote stays part of the table name being looked up, so no table matches and the
    // statement returns unchanged.
    const QString sql = QStringLiteral("select ID from TAB_A' or 'x'='x");
    EXPECT_EQ(f.VerificaColunaInativo(sql), sql);
}

TEST_F(FormularioBusca, FindPanelFiltersAndMarkAllMarksOnlyTheFilteredRows)
{
    TfrmFindRegistro f;
    Preenche(f);
    TcxDBGridTAV *g = f.cxdbgrdtavConsulta;
    struct Caso {
        const char *busca;
        QList<int> linhas;
    };
    // Search words are case- and accent-aware as written: plain words match any row holding either
    // ("alfa zeta" gives 1 and 2), "+" and "-" require or exclude a word, quotes keep a phrase
    // whole and "UF:" limits a word to that column.
    const Caso casos[] = {
        {"", {1, 2, 3}},
        {"alfa", {2}},
        {"ALFA", {2}},
        {"d'ávila", {3}},
        {"alfa zeta", {1, 2}},
        {"+a -beta", {1, 2}},
        {"\"Alfa Filial\"", {2}},
        {"UF:rj", {2}},
        {"nada", {}},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.busca);
        g->SetTextoBusca(QString::fromUtf8(c.busca));
        g->AplicaBusca();
        EXPECT_EQ(g->RegistrosFiltrados(), c.linhas);
    }

    g->SetTextoBusca(QStringLiteral("a"));
    g->AplicaBusca();
    // This text is typed but not applied; the button applies it before marking.
    g->SetTextoBusca(QStringLiteral("-beta"));
    f.btnMarcaTodos->click(); // applies the typed search first
    EXPECT_EQ(Marcadas(f), (QList<int>{1, 2}));
    g->SetTextoBusca(QString());
    // With an empty search every row is marked.
    f.btnMarcaTodos->click();
    EXPECT_EQ(Marcadas(f), (QList<int>{1, 2, 3}));
    g->SetTextoBusca(QStringLiteral("zeta"));
    // Mark-none clears only the rows the search keeps: "zeta" matches row 1, so 2 and 3 stay
    // marked.
    f.btnNenhum->click();
    EXPECT_EQ(Marcadas(f), (QList<int>{2, 3}));
    g->SetTextoBusca(QString());
    f.btnNenhum->click();
    // After clearing all marks the current record is back on the first row.
    EXPECT_EQ(f.cdsConsRegistro->RecNo(), 1);
    EXPECT_EQ(Marcadas(f), QList<int>());
}

TEST_F(FormularioBusca, SelectionTextMarksTheNamedRows)
{
    TfrmFindRegistro f;
    Preenche(f);
    f.ListaCamposChave = {QStringLiteral("Revenda")};
    // Leading and trailing commas are dropped from the stored text, and keys in single or double
    // quotes both mark their rows.
    f.SelecionaRegistros(QStringLiteral(",'1', \"3\","));
    EXPECT_EQ(f.SelecaoString, QStringLiteral("'1', \"3\""));
    EXPECT_EQ(Marcadas(f), (QList<int>{1, 3}));
    f.btnNenhum->click();
    f.SelecionaRegistros(QStringLiteral("-1"));
    EXPECT_EQ(Marcadas(f), (QList<int>{1, 3}));
}

TEST_F(FormularioBusca, OnlyTheCheckColumnCanBeEdited)
{
    TfrmFindRegistro f;
    Preenche(f);
    TDataSetModel *m = f.cxdbgrdtavConsulta->Modelo();
    // Only the Sel column is checkable; every data column is neither checkable nor editable.
    EXPECT_TRUE(m->flags(m->index(0, 0)) & Qt::ItemIsUserCheckable);
    for (int c = 1; c < m->columnCount(); ++c)
        EXPECT_FALSE(m->flags(m->index(0, c)) & (Qt::ItemIsUserCheckable | Qt::ItemIsEditable));
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Selecione um registro"));
    EXPECT_EQ(f.btnMarcaTodos->text(), QStringLiteral("&Todos"));
    EXPECT_EQ(f.btnMarcaTodos->toolTip(), QStringLiteral("Marca Todos os Itens"));
    EXPECT_EQ(f.btnNenhum->toolTip(), QStringLiteral("Desmarca Todos os Itens"));
}
