/*
 * Checks the data-aware date picker bound to a one-row client dataset: how display kind and time
 * format choose the edit mask, the button and the text length, which blank mask texts mean no
 * date, how field values reach the edit, and how typed text, a calendar pick, Clear and key
 * releases write back to the field. Each test builds its own Registro and picker and binds them
 * with SetDataSource followed by SetDataField. Typing goes through the Digita, Sai and Tecla
 * helpers, and a GravadorDialogos records any message so that tests can require none.
 */
#include "platform/core/dialogos.h"
#include "platform/core/exception.h"
#include "platform/db/client_dataset.h"
#include "tests/ui/teclado.h"
#include "ui/db_date_picker.h"

#include <QDateTime>
#include <QLineEdit>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace ombrexa;
using namespace ombrexa::teste;

namespace {

// One record with the date-time field QUANDO.
struct Registro {
    // Declared before the picker in each test, so the dataset is destroyed after the picker bound
    // to it.
    TClientDataSet cds;
    // A default QVariant leaves QUANDO null, which gives the empty-field case.
    explicit Registro(const QVariant &valor = {})
    {
        cds.DefineCampos({{QStringLiteral("QUANDO"), TFieldType::ftDateTime, 0}});
        cds.CreateDataSet();
        // The single record is posted, so the dataset starts in browse state and tests can watch
        // editing begin.
        cds.Append();
        cds.FieldByName(QStringLiteral("QUANDO"))->SetValue(valor);
        cds.Post();
    }
    TField *Campo() { return cds.FieldByName(QStringLiteral("QUANDO")); }
};

// Hours, minutes and seconds default to midnight.
TDateTime DataHora(int a, int m, int d, int h = 0, int mi = 0, int s = 0)
{
    return ToDateTime(QDateTime(QDate(a, m, d), QTime(h, mi, s)));
}

} // namespace

TEST(TDBDatePicker, KindAndTimeFormatChooseMaskAndButton)
{
    struct Caso {
        TDisplayKind kind;
        TTimeFormat formato;
        const char *mascara;
        bool botao;
        const char *texto;
    };
    // Date kinds show the calendar button and time-only kinds hide it; hhmm drops the seconds
    // group from both the mask and the shown text.
    const Caso casos[] = {
        {dtkDate, hhmmss, "!99\\/99\\/9999;1;_", true, "01/02/2024"},
        {dtkDate, hhmm, "!99\\/99\\/9999;1;_", true, "01/02/2024"},
        {dtkDateTime, hhmmss, "!99\\/99\\/9999\\ !99:99:99;1;_", true, "01/02/2024 10:30:15"},
        {dtkDateTime, hhmm, "!99\\/99\\/9999\\ !99:99;1;_", true, "01/02/2024 10:30"},
        {dtkTime, hhmmss, "99:99:99;1;_", false, "10:30:15"},
        {dtkTime, hhmm, "99:99;1;_", false, "10:30"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.mascara);
        TDBDatePicker p;
        // Shown because isVisible is false for every child of a hidden window, and the button
        // check depends on it.
        p.show();
        p.SetKind(c.kind);
        p.SetTimeFormat(c.formato);
        EXPECT_EQ(p.EditMask(), QString::fromUtf8(c.mascara));
        EXPECT_EQ(p.Botao()->isVisible(), c.botao);
        // Every case gets the same instant, so the texts differ only in what each mask keeps.
        p.SetDate(DataHora(2024, 2, 1, 10, 30, 15));
        EXPECT_EQ(p.Edit()->displayText(), QString::fromUtf8(c.texto));
    }
}

TEST(TDBDatePicker, BlankPatternsAreTheElevenEmptyTexts)
{
    int vazios = 0;
    // Covers date-only and date-time blanks with two- and four-digit years, times left blank or
    // zeroed, and the underscore pattern.
    for (const char *t : {"  /  /  ", "  /  /     :  :  ", "  /  /     :  ", "  /  /   00:00:00", "  /  /   00:00",
                          "  /  /    ", "  /  /       :  :  ", "  /  /       :  ", "  /  /     00:00:00",
                          "  /  /     00:00", "__/__/____"})
        vazios += TextoVazioData(QString::fromLatin1(t));
    EXPECT_EQ(vazios, 11);
    // A single filled digit makes the text non-blank, and an empty string is not one of the blank
    // patterns.
    EXPECT_FALSE(TextoVazioData(QStringLiteral("01/  /    ")));
    EXPECT_FALSE(TextoVazioData(QString()));
}

TEST(TDBDatePicker, ShowsTheFieldAndANullFieldEmpty)
{
    Registro nulo;
    TDBDatePicker p;
    p.SetDataSource(&nulo.cds);
    p.SetDataField(QStringLiteral("QUANDO"));
    // A null field reads as date 0, and the edit shows nothing but separators and spaces.
    EXPECT_EQ(p.Date(), 0);
    EXPECT_EQ(p.Edit()->text().remove(u'/').trimmed(), QString());

    Registro cheio(FromDateTime(DataHora(2024, 3, 5)));
    TDBDatePicker q;
    q.SetDataSource(&cheio.cds);
    q.SetDataField(QStringLiteral("QUANDO"));
    EXPECT_EQ(q.Date(), DataHora(2024, 3, 5));
    EXPECT_EQ(q.Edit()->displayText(), QStringLiteral("05/03/2024"));
}

TEST(TDBDatePicker, ReadOnlyFieldIsShownAndNotEditable)
{
    Registro r(FromDateTime(DataHora(2024, 3, 5)));
    // Read-only on the field makes the edit read-only while the value is still shown.
    r.Campo()->SetReadOnly(true);
    TDBDatePicker p;
    p.SetDataSource(&r.cds);
    p.SetDataField(QStringLiteral("QUANDO"));
    EXPECT_EQ(p.Edit()->displayText(), QStringLiteral("05/03/2024"));
    EXPECT_TRUE(p.Edit()->isReadOnly());
}

TEST(TDBDatePicker, PickingADayKeepsTheShownTime)
{
    Registro r(FromDateTime(DataHora(2024, 3, 5, 10, 30)));
    TDBDatePicker p;
    p.SetKind(dtkDateTime);
    p.SetDataSource(&r.cds);
    p.SetDataField(QStringLiteral("QUANDO"));
    // The default kind shows only the date, so dtkDateTime is set before binding for the time to
    // appear.
    ASSERT_EQ(p.Edit()->displayText(), QStringLiteral("05/03/2024 10:30:00"));
    // A date with no time part, as a calendar pick delivers it; the shown 10:30 is kept and also
    // written to the field.
    p.FechaPopup(nullptr, DataHora(2024, 4, 9));
    EXPECT_EQ(p.Date(), DataHora(2024, 4, 9, 10, 30));
    EXPECT_EQ(r.Campo()->AsDateTime(), QDateTime(QDate(2024, 4, 9), QTime(10, 30)));
}

TEST(TDBDatePicker, ConfirmingTypedTextWritesTheField)
{
    struct Caso {
        const char *nome;
        TDisplayKind kind;
        const char *digitado;
        QDateTime esperado;
    };
    // Without typed time the value is midnight, and a blank mask writes null instead of a date.
    const Caso casos[] = {
        {"a date without time is midnight", dtkDateTime, "01022024", QDateTime(QDate(2024, 2, 1), QTime(0, 0))},
        {"date and time", dtkDateTime, "01022024103000", QDateTime(QDate(2024, 2, 1), QTime(10, 30))},
        {"a date", dtkDate, "15082023", QDateTime(QDate(2023, 8, 15), QTime(0, 0))},
        {"a blank mask stores null", dtkDate, "", QDateTime()},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.nome);
        GravadorDialogos dialogos;
        Registro r(FromDateTime(DataHora(2020, 1, 1)));
        TDBDatePicker p;
        p.SetKind(c.kind);
        p.SetDataSource(&r.cds);
        p.SetDataField(QStringLiteral("QUANDO"));
        // Select-all and Delete empty the mask, and home puts the cursor at the first position so
        // the digits fill it past the literal separators.
        p.Edit()->selectAll();
        Tecla(p.Edit(), Qt::Key_Delete);
        p.Edit()->home(false);
        Digita(p.Edit(), QString::fromUtf8(c.digitado));
        // Typing alone puts the dataset in edit state; the value reaches the field when the edit
        // is left.
        EXPECT_EQ(r.cds.State(), TDataSetState::dsEdit);
        Sai(p.Edit());
        EXPECT_TRUE(dialogos.Registros().empty());
        if (c.esperado.isValid())
            EXPECT_EQ(r.Campo()->AsDateTime(), c.esperado);
        else
            EXPECT_TRUE(r.Campo()->IsNull());
        // Posting confirms that the written value, or null, survives.
        r.cds.Post();
        EXPECT_EQ(r.Campo()->IsNull(), !c.esperado.isValid());
    }
}

TEST(TDBDatePicker, TextThatIsNoDateRaisesAndKeepsTheField)
{
    Registro r(FromDateTime(DataHora(2020, 1, 1)));
    TDBDatePicker p;
    p.SetDataSource(&r.cds);
    p.SetDataField(QStringLiteral("QUANDO"));
    p.Edit()->selectAll();
    Tecla(p.Edit(), Qt::Key_Delete);
    p.Edit()->home(false);
    // Day 45 and month 45 form no date, so validation raises, the picker reads 0, and the field
    // keeps its old value.
    Digita(p.Edit(), QStringLiteral("45452024"));
    EXPECT_THROW(p.ValidaTexto(true), EConvertError);
    EXPECT_EQ(p.Date(), 0);
    EXPECT_EQ(r.Campo()->AsDateTime(), QDateTime(QDate(2020, 1, 1), QTime(0, 0)));

    // A handler may take another date instead.
    p.OnDateConvertError = [](TDBDatePicker &, const QString &, TDateTime &novo, bool &levanta) {
        // novo becomes the picker's date, and levanta false stops the exception.
        novo = DataHora(2021, 6, 7);
        levanta = false;
    };
    EXPECT_NO_THROW(p.ValidaTexto(true));
    EXPECT_EQ(p.Date(), DataHora(2021, 6, 7));
    EXPECT_EQ(p.Edit()->displayText(), QStringLiteral("07/06/2021"));
}

TEST(TDBDatePicker, ClearWithoutFieldDoesNothingAndWithFieldStoresNull)
{
    TDBDatePicker solto;
    // An unbound picker keeps its date on Clear, while a bound one writes null to the field.
    const TDateTime antes = solto.Date();
    solto.Clear();
    EXPECT_EQ(solto.Date(), antes);
    Registro r(FromDateTime(DataHora(2020, 1, 1)));
    TDBDatePicker p;
    p.SetDataSource(&r.cds);
    p.SetDataField(QStringLiteral("QUANDO"));
    p.Clear();
    EXPECT_TRUE(r.Campo()->IsNull());
    EXPECT_EQ(p.Date(), 0);
}

TEST(TDBDatePicker, TextLengthFollowsTheFormatsOfTheKind)
{
    struct Caso {
        TDisplayKind kind;
        TTimeFormat formato;
        int tamanho;
    };
    const Caso casos[] = {{dtkDate, hhmmss, 10}, {dtkDate, hhmm, 10},   {dtkDateTime, hhmmss, 19},
                          {dtkDateTime, hhmm, 16}, {dtkTime, hhmmss, 8}, {dtkTime, hhmm, 5}};
    for (const auto &c : casos) {
        SCOPED_TRACE(c.tamanho);
        Registro r(FromDateTime(DataHora(2024, 2, 1, 10, 30, 15)));
        TDBDatePicker p;
        p.SetKind(c.kind);
        p.SetTimeFormat(c.formato);
        // MaxLength stays 0 until a field is bound, then equals the formatted length: 10 for the
        // date, 8 or 5 for the time, 19 or 16 for both joined by a space.
        EXPECT_EQ(p.MaxLength(), 0);  // no field yet
        p.SetDataSource(&r.cds);
        p.SetDataField(QStringLiteral("QUANDO"));
        EXPECT_EQ(p.MaxLength(), c.tamanho);
        EXPECT_EQ(p.Edit()->displayText().size(), c.tamanho);
        // Twenty digits exceed every mask, and the text still never grows past its length.
        Digita(p.Edit(), QStringLiteral("99999999999999999999"));
        EXPECT_LE(p.Edit()->displayText().size(), c.tamanho);
    }
}

TEST(TDBDatePicker, ReleasingAKeyStartsEditing)
{
    struct Caso {
        const char *nome;
        bool somenteLeitura;
        bool campo;
        TDataSetState estado;
    };
    // Releasing an arrow key enters edit state only when a writable field is bound, while OnKeyUp
    // fires in all three cases.
    const Caso casos[] = {
        {"bound field", false, true, TDataSetState::dsEdit},
        {"read-only field", true, true, TDataSetState::dsBrowse},
        {"no field", false, false, TDataSetState::dsBrowse},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.nome);
        Registro r(FromDateTime(DataHora(2024, 3, 5)));
        r.Campo()->SetReadOnly(c.somenteLeitura);
        TDBDatePicker p;
        p.SetDataSource(&r.cds);
        if (c.campo)
            p.SetDataField(QStringLiteral("QUANDO"));
        QList<int> soltas;
        p.OnKeyUp = [&](TDBDatePicker &quem, int &tecla, Qt::KeyboardModifiers) {
            EXPECT_EQ(&quem, &p);
            soltas << tecla;
        };
        // A release rather than a press, because releasing the key is what starts editing.
        QKeyEvent solta(QEvent::KeyRelease, Qt::Key_Right, Qt::NoModifier);
        QCoreApplication::sendEvent(p.Edit(), &solta);
        EXPECT_EQ(r.cds.State(), c.estado);
        EXPECT_EQ(soltas, QList<int>{Qt::Key_Right});
        // The field keeps its value: an arrow changes nothing but the state.
        EXPECT_EQ(r.Campo()->AsDateTime(), FromDateTime(DataHora(2024, 3, 5)));
    }
}
