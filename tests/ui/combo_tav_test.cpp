/*
 * Tests TDBComboBoxTAV, whose items are display texts and whose values are the stored keys in the
 * same positions. SetValue selects an item by stored value and otherwise by display text, while
 * Value reads the key of the selected item, or "" when that item has none. OnChange is counted
 * around each write. The box is also bound to a dataset field: it follows the cursor, writes the
 * chosen key back, and puts the dataset in edit.
 */
#include "platform/db/client_dataset.h"
#include "ui/combo_tav.h"

#include <gtest/gtest.h>

using namespace ombrexa;

TEST(TDBComboBoxTAV, ValueSelectsByStoredValueOrDisplayText)
{
    struct Caso {
        QStringList valores;
        const char *escrito;
        int indice;
        const char *lido;
        int mudancas;
    };
    const QStringList sn{QStringLiteral("S"), QStringLiteral("N")};
    // Matching is exact: "n" finds nothing, so the index is -1 and Value is "". When matched by
    // display text, "Não" selects index 1 but reads "" if the values list has no entry at 1. In
    // the last case "Sim" selects index 0, whose stored value is itself "". Each of these writes
    // raises exactly one OnChange, including those that leave no item selected.
    const Caso casos[] = {
        {sn, "N", 1, "N", 1},
        {sn, "S", 0, "S", 1},
        {sn, "X", -1, "", 1},
        {sn, "n", -1, "", 1},              // case-sensitive
        {{}, "Não", 1, "", 1},             // by display text, yet no stored value to read
        {{QStringLiteral("S")}, "Não", 1, "", 1},
        {{QStringLiteral(""), QStringLiteral("N")}, "Sim", 0, "", 1},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.escrito);
        TDBComboBoxTAV cb;
        cb.SetItems({QStringLiteral("Sim"), QStringLiteral("Não")});
        cb.SetValues(c.valores);
        int mudancas = 0;
        // The handler is attached after the items and values are set, so only the SetValue write
        // is counted.
        cb.OnChange = [&](TDBComboBoxTAV &) { ++mudancas; };
        cb.SetValue(QString::fromUtf8(c.escrito));
        EXPECT_EQ(cb.ItemIndex(), c.indice);
        EXPECT_EQ(cb.Value(), QString::fromUtf8(c.lido));
        EXPECT_EQ(mudancas, c.mudancas);
    }
}

TEST(TDBComboBoxTAV, WritingTheSelectedValueRaisesNoChange)
{
    TDBComboBoxTAV cb;
    cb.SetItems({QStringLiteral("Sim"), QStringLiteral("Não")});
    cb.SetValues({QStringLiteral("S"), QStringLiteral("N")});
    cb.SetValue(QStringLiteral("N"));
    int mudancas = 0;
    // The handler is attached after the first write. Writing the same value again raises nothing,
    // while moving the index raises one change and switches Value to "S".
    cb.OnChange = [&](TDBComboBoxTAV &) { ++mudancas; };
    cb.SetValue(QStringLiteral("N"));
    EXPECT_EQ(mudancas, 0);
    cb.SetItemIndex(0);
    EXPECT_EQ(mudancas, 1);
    EXPECT_EQ(cb.Value(), QStringLiteral("S"));
}

TEST(TDBComboBoxTAV, FollowsTheFieldAndWritesTheChosenKey)
{
    TClientDataSet cds;
    cds.DefineCampos({{QStringLiteral("ATIVO"), TFieldType::ftString, 1}});
    cds.CreateDataSet();
    for (const char *v : {"N", "S"}) {
        cds.Append();
        cds.FieldByName(QStringLiteral("ATIVO"))->SetAsString(QString::fromLatin1(v));
        cds.Post();
    }
    cds.First();
    TDBComboBoxTAV cb;
    cb.SetItems({QStringLiteral("Sim"), QStringLiteral("Não")});
    cb.SetValues({QStringLiteral("S"), QStringLiteral("N")});
    cb.SetDataSource(&cds);
    cb.SetDataField(QStringLiteral("ATIVO"));
    // The bound box shows the current record's key, "N" on the first row and "S" after Next, and
    // reading it leaves the dataset browsing.
    EXPECT_EQ(cb.Value(), QStringLiteral("N"));
    cds.Next();
    EXPECT_EQ(cb.Value(), QStringLiteral("S"));
    EXPECT_EQ(cds.State(), TDataSetState::dsBrowse);
    // Choosing item 1 writes its key "N" into the field and puts the dataset in edit. The Post
    // stores it.
    cb.SetItemIndex(1);
    EXPECT_EQ(cds.State(), TDataSetState::dsEdit);
    cds.Post();
    EXPECT_EQ(cds.FieldByName(QStringLiteral("ATIVO"))->AsString(), QStringLiteral("N"));
    // A value that is not in the list leaves the field null.
    cb.SetValue(QStringLiteral("X"));
    EXPECT_TRUE(cds.FieldByName(QStringLiteral("ATIVO"))->IsNull());
}
