/*
 * Tests the reconcile-error form built over a TClientDataSet that holds one merged row. The tests
 * check the header row for each kind of update, the new and original values with the changed-only
 * filter, and the error text. TrataErroReconcile maps the modal result to an action, and the tests
 * swap that modal executor.
 */
#include "app/execucao_modal.h"
#include "app/telas/frm_reconcile_erro.h"
#include "ui/radio_group.h"

#include <QCheckBox>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <gtest/gtest.h>

using namespace ombrexa;

namespace {

// A dataset named "cdsTeste" with one row (ID 1, NOME "antes"). MergeChangeLog turns that row into
// the original values, so only an Edit made afterwards counts as a change.
struct Conjunto {
    TClientDataSet ds;
    Conjunto()
    {
        ds.setObjectName(QStringLiteral("cdsTeste"));
        ds.DefineCampos({{QStringLiteral("ID"), TFieldType::ftInteger}, {QStringLiteral("NOME"), TFieldType::ftString, 20}});
        ds.CreateDataSet();
        ds.Append();
        ds.FieldByName(QStringLiteral("ID"))->SetValue(1);
        ds.FieldByName(QStringLiteral("NOME"))->SetAsString(QStringLiteral("antes"));
        ds.Post();
        ds.MergeChangeLog();
    }
};

// Collects the texts of one table row, using an empty string for cells without an item, so a whole
// row can be compared with a QStringList.
QStringList Linha(const QTableWidget *t, int linha)
{
    QStringList l;
    for (int c = 0; c < t->columnCount(); ++c)
        l << (t->item(linha, c) ? t->item(linha, c)->text() : QString());
    return l;
}

} // namespace

TEST(ReconcileErro, ColumnsFollowTheKindOfChange)
{
    struct Caso {
        TUpdateKind tipo;
        QStringList titulos;
    };
    // Row 0 holds the column titles. Insert and delete show two columns, while modify adds a third
    // for the original value.
    const Caso casos[] = {
        {TUpdateKind::ukInsert, {QStringLiteral("Nome do Campo"), QStringLiteral("Inclusão Valor")}},
        {TUpdateKind::ukDelete, {QStringLiteral("Nome do Campo"), QStringLiteral("Valor Original")}},
        {TUpdateKind::ukModify,
         {QStringLiteral("Nome do Campo"), QStringLiteral("Alteração Valor"), QStringLiteral("Valor Original")}},
    };
    for (const auto &caso : casos) {
        Conjunto c;
        TReconcileErrorForm form(&c.ds, caso.tipo, {QStringLiteral("violação"), QString()});
        EXPECT_EQ(Linha(form.UpdateData, 0), caso.titulos);
        // For all three kinds, ConflictsOnly is disabled and unchecked, the action group offers 3
        // choices, and the title ends with the dataset's object name.
        EXPECT_FALSE(form.ConflictsOnly->isEnabled());
        EXPECT_FALSE(form.ConflictsOnly->isChecked());
        EXPECT_EQ(form.ActionGroup->Items().size(), 3);
        EXPECT_EQ(form.windowTitle(), QStringLiteral("Problema na alteração - cdsTeste"));
    }
}

TEST(ReconcileErro, ChangedValuesAndTheChangedOnlyFilter)
{
    Conjunto c;
    c.ds.Edit();
    c.ds.FieldByName(QStringLiteral("NOME"))->SetAsString(QStringLiteral("depois"));
    c.ds.Post();
    TReconcileErrorForm form(&c.ds, TUpdateKind::ukModify, {QStringLiteral("recusado"), QStringLiteral("contexto")});
    // The two parts of the error are joined with a newline.
    EXPECT_EQ(form.ErrorMsg->toPlainText(), QStringLiteral("recusado\ncontexto"));
    // The unchanged ID shows "<Não Modificado>" as its new value beside its original 1. NOME shows
    // "depois" beside "antes".
    EXPECT_EQ(Linha(form.UpdateData, 1),
              (QStringList{QStringLiteral("ID"), QStringLiteral("<Não Modificado>"), QStringLiteral("1")}));
    EXPECT_EQ(Linha(form.UpdateData, 2),
              (QStringList{QStringLiteral("NOME"), QStringLiteral("depois"), QStringLiteral("antes")}));
    form.ChangedOnly->setChecked(true);
    // With the filter on, only the header and the NOME row remain.
    EXPECT_EQ(form.UpdateData->rowCount(), 2);
    EXPECT_EQ(Linha(form.UpdateData, 1).first(), QStringLiteral("NOME"));

    Conjunto semMudanca;
    TReconcileErrorForm nada(&semMudanca.ds, TUpdateKind::ukModify, {QStringLiteral("x"), QString()});
    nada.ChangedOnly->setChecked(true);
    // With nothing changed, the filter leaves the header plus a single "<Nenhum Registro>" row.
    EXPECT_EQ(nada.UpdateData->rowCount(), 2);
    EXPECT_EQ(Linha(nada.UpdateData, 1).first(), QStringLiteral("<Nenhum Registro>"));
}

TEST(ReconcileErro, OkAnswersSkipAnyOtherCloseAbort)
{
    Conjunto c;
    // DefineExecutorModal returns the executor it replaces, which is put back at the end. An
    // accepted dialog yields raSkip and a rejected one yields raAbort.
    const TExecutorModal anterior = DefineExecutorModal([](QDialog &) { return static_cast<int>(QDialog::Accepted); });
    EXPECT_EQ(TrataErroReconcile(c.ds, TUpdateKind::ukModify, {QStringLiteral("x"), QString()}), TReconcileAction::raSkip);
    DefineExecutorModal([](QDialog &) { return static_cast<int>(QDialog::Rejected); });
    EXPECT_EQ(TrataErroReconcile(c.ds, TUpdateKind::ukModify, {QStringLiteral("x"), QString()}), TReconcileAction::raAbort);
    DefineExecutorModal(anterior);
}
