/*
 * Checks the data-aware number edit on a one-row float field: text comes from the field through
 * its display format, with a comma for decimals and a point for thousands; typing in browse state
 * starts editing and replaces the value; and leaving, Post or the calculator write the number
 * back. Each test sets an edit mask and then binds with SetDataSource followed by SetDataField,
 * after which the edit's mask equals the field's display format.
 */
#include "platform/db/client_dataset.h"
#include "tests/ui/teclado.h"
#include "platform/core/dialogos.h"
#include "ui/calculadora.h"
#include "ui/db_edit_numero.h"

#include <gtest/gtest.h>

using namespace ombrexa;
using namespace ombrexa::teste;

namespace {
// One record whose float field VALOR shows itself through the display format.
struct Registro {
    TClientDataSet cds;
    explicit Registro(const QVariant &valor, const QString &formato = QString())
    {
        cds.DefineCampos({{QStringLiteral("VALOR"), TFieldType::ftFloat, 0}});
        cds.CreateDataSet();
        // The display format goes on the field before any record exists.
        Campo()->SetDisplayFormat(formato);
        cds.Append();
        cds.FieldByName(QStringLiteral("VALOR"))->SetValue(valor);
        cds.Post();
    }
    TField *Campo() { return cds.FieldByName(QStringLiteral("VALOR")); }
};
} // namespace

TEST(TDBEditNumero, TypingInBrowseStateReplacesTheValueAndStartsEditing)
{
    struct Caso {
        const char *digitado;
        const char *texto;
        QVariant valor;
    };
    // ##0.00 keeps three integer places, so a fourth typed digit is dropped; leaving then formats
    // with two decimals and a comma.
    const Caso casos[] = {
        {"7", "7,00", 7.0},
        {"12,5", "12,50", 12.5},
        {"1234", "123,00", 123.0},  // the mask holds three integer places
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.digitado);
        Registro r(1234.5, QStringLiteral("##0.00"));
        TDBEditNumero e;
        e.SetMascaraEdicao(QStringLiteral("##0.00"));
        e.SetDataSource(&r.cds);
        e.SetDataField(QStringLiteral("VALOR"));
        EXPECT_EQ(e.text(), QStringLiteral("1234,50"));
        // Entering selects the whole text, and the dataset stays in browse state until something
        // is typed.
        Entra(&e);
        EXPECT_EQ(e.selectedText(), e.text());
        EXPECT_EQ(r.cds.State(), TDataSetState::dsBrowse);
        Digita(&e, QString::fromUtf8(c.digitado));
        EXPECT_EQ(r.cds.State(), TDataSetState::dsEdit);
        Sai(&e);
        EXPECT_EQ(e.text(), QString::fromUtf8(c.texto));
        EXPECT_DOUBLE_EQ(r.Campo()->AsFloat(), c.valor.toDouble());
    }
}

TEST(TDBEditNumero, DeleteOverTheValueStoresNull)
{
    Registro r(5.0, QStringLiteral("##0.00"));
    TDBEditNumero e;
    e.SetMascaraEdicao(QStringLiteral("##0.00"));
    e.SetDataSource(&r.cds);
    e.SetDataField(QStringLiteral("VALOR"));
    Entra(&e);
    // Backspace over the selection empties the text; leaving then stores null rather than zero.
    Tecla(&e, Qt::Key_Backspace);
    EXPECT_EQ(e.text(), QString());
    Sai(&e);
    EXPECT_TRUE(r.Campo()->IsNull());
}

TEST(TDBEditNumero, PostWritesWhatWasTypedAndTheNextRecordShowsItsValue)
{
    Registro r(1.0, QStringLiteral("###,##0.00"));
    r.cds.Append();
    r.Campo()->SetValue(2000.0);
    r.cds.Post();
    r.cds.First();
    TDBEditNumero e;
    e.SetMascaraEdicao(QStringLiteral("###,##0.00"));
    e.SetDataSource(&r.cds);
    e.SetDataField(QStringLiteral("VALOR"));
    Entra(&e);
    Digita(&e, QStringLiteral("3"));
    // Post without leaving the edit still writes what was typed.
    r.cds.Post();
    EXPECT_DOUBLE_EQ(r.Campo()->AsFloat(), 3.0);
    r.cds.Next();
    // Moving to the next record refreshes the text, shown with a point for thousands.
    EXPECT_EQ(e.text(), QStringLiteral("2.000,00"));
}

TEST(TDBEditNumero, CalculatorResultGoesToTheFieldOfTheRecord)
{
    GravadorDialogos dialogos;
    Registro r(4.0, QStringLiteral("##0.00"));
    TDBEditNumero e;
    e.SetMascaraEdicao(QStringLiteral("##0.00"));
    e.SetDataSource(&r.cds);
    e.SetDataField(QStringLiteral("VALOR"));
    // The calculator opens showing the field's value and multiplies it by 3 before Enter confirms.
    NaJanela<TCalculadora>([](TCalculadora &calc) {
        EXPECT_EQ(calc.Visor(), QStringLiteral("4"));
        Digita(&calc, QStringLiteral("*3"));
        Tecla(&calc, Qt::Key_Return);
    });
    // Two Ctrl presses in a row open the calculator.
    Tecla(&e, Qt::Key_Control, Qt::ControlModifier);
    Tecla(&e, Qt::Key_Control, Qt::ControlModifier);
    // The result shows unformatted and leaves the dataset in edit state, so the test posts it
    // itself.
    EXPECT_EQ(e.text(), QStringLiteral("12"));
    EXPECT_EQ(r.cds.State(), TDataSetState::dsEdit);
    r.cds.Post();
    EXPECT_DOUBLE_EQ(r.Campo()->AsFloat(), 12.0);
    EXPECT_TRUE(dialogos.Registros().empty());
}

TEST(TDBEditNumero, TheRecordShowsThroughTheFieldsDisplayFormatWhichBecomesTheMask)
{
    struct Caso {
        const char *formato;
        double valor;
        const char *mostrado;
        const char *digitado;
        double gravado;
    };
    // With no format the value shows unrounded and typing has no length limit; with two decimals a
    // third is dropped; with ##0 only three integer places are taken.
    const Caso casos[] = {
        {"", 12.5, "12,5", "1234", 1234},               // no format: the whole number, and no limit on typing
        {"###,##0.00", 1234.5, "1.234,50", "12,345", 12.34},  // two decimals
        {"##0", 12.5, "13", "12345", 123},              // three integer places
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.formato);
        Registro r(c.valor, QString::fromUtf8(c.formato));
        TDBEditNumero e;
        e.SetMascaraEdicao(QStringLiteral("#0.0"));
        e.SetDataSource(&r.cds);
        e.SetDataField(QStringLiteral("VALOR"));
        EXPECT_EQ(e.text(), QString::fromUtf8(c.mostrado));
        EXPECT_EQ(e.MascaraEdicao(), QString::fromUtf8(c.formato));
        Entra(&e);
        Digita(&e, QString::fromUtf8(c.digitado));
        Sai(&e);
        r.cds.Post();
        EXPECT_DOUBLE_EQ(r.Campo()->AsFloat(), c.gravado);
    }
}
