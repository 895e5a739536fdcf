/*
 * Exercises the date picker and the text-to-date conversion it relies on, mostly through direct
 * calls and Qt events delivered with QCoreApplication::sendEvent. The helpers build whole-day
 * TDateTime values, send a key press to a widget, and simulate leaving the text field with a
 * focus-out. Each picker test builds its own TDatePicker and hooks OnChange, OnClick or
 * OnDateConvertError with lambdas that count or check calls, so the counts show exactly when the
 * picker reports a change. Messages raised from key handling are recorded by a GravadorDialogos,
 * whose records the test reads back.
 */
#include "platform/core/dialogos.h"
#include "platform/core/exception.h"
#include "ui/date_picker.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace ombrexa;

namespace {

// Goes through QDate, so the result has no time part and can be compared exactly with what the
// picker holds.
TDateTime Dia(int a, int m, int d) { return ToDateTime(QDate(a, m, d)); }

// Sends only a press, with no release and no text; sendEvent delivers it synchronously, so the
// picker has reacted by the time this returns.
void Tecla(QWidget *w, int tecla)
{
    QKeyEvent ev(QEvent::KeyPress, tecla, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &ev);
}

// The focus-out goes to the inner edit and stands for the user tabbing away; the tests rely on it
// to run the validation that leaving the field runs.
void SaiDoPicker(TDatePicker &p)
{
    QFocusEvent ev(QEvent::FocusOut, Qt::TabFocusReason);
    QCoreApplication::sendEvent(p.Edit(), &ev);
}

} // namespace

TEST(TextoParaData, ReadsDaysAndRefusesWhatIsNoDate)
{
    struct Caso {
        const char *texto;
        bool ok;
        QDateTime esperado;
    };
    // Dates typed without a year take the current one, so that expectation is computed at run
    // time.
    const int ano = QDate::currentDate().year();
    // Refused rows cover a 31 February, a 29 February in a non-leap year, a year left blank in the
    // mask, the fully blank mask, letters, an empty string and month 13.
    const Caso casos[] = {
        {"01/02/2024", true, QDateTime(QDate(2024, 2, 1), QTime(0, 0))},
        {"1/2/2024", true, QDateTime(QDate(2024, 2, 1), QTime(0, 0))},
        {"29/02/2024", true, QDateTime(QDate(2024, 2, 29), QTime(0, 0))},
        {"15/03", true, QDateTime(QDate(ano, 3, 15), QTime(0, 0))},
        {"31/12/1899 00:00:00", true, QDateTime(QDate(1899, 12, 31), QTime(0, 0))},
        {"02/01/2024 10:20:30", true, QDateTime(QDate(2024, 1, 2), QTime(10, 20, 30))},
        {"31/02/2024", false, {}},
        {"29/02/2023", false, {}},
        {"12/03/    ", false, {}},
        {"  /  /    ", false, {}},
        {"abc", false, {}},
        {"", false, {}},
        {"01/13/2024", false, {}},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.texto);
        // -7 is a value no case produces, so for a refused text the test can see that the output
        // argument was left untouched.
        TDateTime d = -7;
        EXPECT_EQ(TextoParaData(QString::fromUtf8(c.texto), d), c.ok);
        if (c.ok)
            EXPECT_EQ(FromDateTime(d), c.esperado);
        else
            EXPECT_EQ(d, -7);
    }
    // Day zero renders as 30/12/1899; a half-day fraction adds 12:00:00 to the text, while a whole
    // day shows the date alone.
    EXPECT_EQ(DataHoraParaTexto(0), QStringLiteral("30/12/1899"));
    EXPECT_EQ(DataHoraParaTexto(Dia(2024, 2, 1) + 0.5), QStringLiteral("01/02/2024 12:00:00"));
}

TEST(TDatePicker, NewPickerHoldsTodayWithoutTime)
{
    TDatePicker p;
    // A fresh picker holds today at midnight rather than the current instant, and starts with the
    // drop-down closed.
    EXPECT_EQ(p.Date(), ToDateTime(QDate::currentDate()));
    EXPECT_EQ(p.Text(), QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")));
    EXPECT_EQ(p.EditText(), p.Text());
    EXPECT_FALSE(p.IsDroppedDown());
}

TEST(TDatePicker, HoldsWholeDaysAndClears)
{
    TDatePicker p;
    int mudancas = 0;
    p.OnChange = [&](TDatePicker &quem) {
        EXPECT_EQ(&quem, &p);
        ++mudancas;
    };
    // The .75 fraction is dropped because the picker keeps whole days only; the single set raises
    // OnChange once.
    p.SetDate(45000.75);
    EXPECT_EQ(p.Date(), 45000);
    EXPECT_EQ(p.Text(), DateOf(45000).toString(QStringLiteral("dd/MM/yyyy")));
    EXPECT_EQ(mudancas, 1);

    // Clear leaves date 0 and an empty Text while the edit shows the mask's blank pattern, and it
    // counts as a change.
    p.Clear();
    EXPECT_EQ(p.Date(), 0);
    EXPECT_EQ(p.Text(), QString());
    EXPECT_EQ(p.EditText(), QStringLiteral("  /  /    "));
    EXPECT_EQ(mudancas, 2);

    p.SetDate(Dia(2024, 5, 6));
    // Writing empty text is a second way to clear.
    p.SetText(QString());
    EXPECT_EQ(p.Date(), 0);
}

TEST(TDatePicker, TextWriteTakesDatesAndKeepsTheDateOtherwise)
{
    TDatePicker p;
    p.SetText(QStringLiteral("10/11/2023"));
    EXPECT_EQ(p.Date(), Dia(2023, 11, 10));
    // Text that does not parse is ignored without raising, and the previous date and text remain.
    p.SetText(QStringLiteral("abc"));
    EXPECT_EQ(p.Date(), Dia(2023, 11, 10));
    EXPECT_EQ(p.Text(), QStringLiteral("10/11/2023"));
}

TEST(TDatePicker, InvalidTypedDateComesBackOnLeaving)
{
    TDatePicker p;
    p.SetDate(Dia(2024, 1, 15));
    // SetEditText only fills the edit; the date stays at 15/01 until validation runs.
    p.SetEditText(QStringLiteral("31/02/2024"));
    int mudancas = 0;
    p.OnChange = [&](TDatePicker &) { ++mudancas; };
    // Leaving puts the last good date back in the edit and raises OnChange once even though the
    // date did not move.
    SaiDoPicker(p);
    EXPECT_EQ(p.Date(), Dia(2024, 1, 15));
    EXPECT_EQ(p.EditText(), QStringLiteral("15/01/2024"));
    EXPECT_EQ(mudancas, 1);
}

TEST(TDatePicker, TypedDateIsTakenOnEnterAndEmptyMaskClears)
{
    TDatePicker p;
    int mudancas = 0;
    p.OnChange = [&](TDatePicker &) { ++mudancas; };
    p.SetEditText(QStringLiteral("03/04/2022"));
    // Counting restarts here so that only what Enter causes is measured.
    mudancas = 0;
    Tecla(p.Edit(), Qt::Key_Return);
    EXPECT_EQ(p.Date(), Dia(2022, 4, 3));
    EXPECT_EQ(mudancas, 1);

    // Clearing a masked QLineEdit leaves the mask's blank pattern, which the picker reads as no
    // date.
    p.Edit()->clear();
    ASSERT_EQ(p.EditText(), QStringLiteral("  /  /    "));
    mudancas = 0;
    Tecla(p.Edit(), Qt::Key_Return);
    EXPECT_EQ(p.Date(), 0);
    EXPECT_EQ(mudancas, 1); // raised even though nothing else changed
}

TEST(TDatePicker, ConvertErrorHandlerChoosesTheDateOrRaises)
{
    TDatePicker p;
    p.SetDate(Dia(2024, 1, 15));
    // The handler gets the rejected text and may replace the date through its reference argument;
    // leaving the last flag alone means no exception follows.
    p.OnDateConvertError = [](TDatePicker &, const QString &texto, TDateTime &nova, bool &) {
        EXPECT_EQ(texto, QStringLiteral("99/99/9999"));
        nova = ToDateTime(QDate(2020, 1, 1));
    };
    p.SetEditText(QStringLiteral("99/99/9999"));
    p.ValidaTexto(true);
    EXPECT_EQ(p.Date(), Dia(2020, 1, 1));
    EXPECT_EQ(p.EditText(), QStringLiteral("01/01/2020"));

    int mudancas = 0;
    p.OnChange = [&](TDatePicker &) { ++mudancas; };
    p.OnDateConvertError = [](TDatePicker &, const QString &, TDateTime &, bool &levanta) { levanta = true; };
    p.SetEditText(QStringLiteral("99/99/9999"));
    mudancas = 0;
    // When the handler asks to raise, EConvertError leaves ValidaTexto, the date is left at 0, and
    // OnChange is not called.
    EXPECT_THROW(p.ValidaTexto(true), EConvertError);
    EXPECT_EQ(p.Date(), 0);
    EXPECT_EQ(mudancas, 0);

    // Through the keyboard the error becomes a message instead of escaping the event loop.
    GravadorDialogos gravador;
    p.SetEditText(QStringLiteral("99/99/9999"));
    // Enter runs the same validation, but the error is recorded as one error message naming the
    // bad text.
    Tecla(p.Edit(), Qt::Key_Return);
    ASSERT_EQ(gravador.Registros().size(), 1u);
    EXPECT_EQ(gravador.Registros()[0].tipo, TMsgDlgType::mtError);
    EXPECT_TRUE(gravador.Registros()[0].texto.contains(QStringLiteral("99/99/9999")));
}

TEST(TDatePicker, DoubleClickOnTheTextSetsToday)
{
    TDatePicker p;
    p.Clear();
    // Local and scene positions are the same; only the double-click type matters here.
    QMouseEvent ev(QEvent::MouseButtonDblClick, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::LeftButton,
                   Qt::NoModifier);
    QCoreApplication::sendEvent(p.Edit(), &ev);
    EXPECT_EQ(p.Date(), ToDateTime(QDate::currentDate()));
}

TEST(TDatePicker, CalendarOpensOnTodayForAnEmptyPickerAndDeliversItsDateWhenClosed)
{
    TDatePicker p;
    // Shown so the drop-down's visibility can be checked afterwards.
    p.show();
    p.Clear();
    int cliques = 0;
    p.OnClick = [&](TDatePicker &) { ++cliques; };
    // click() emits synchronously, so OnClick has run and the drop-down is open before the next
    // line.
    p.Botao()->click();
    EXPECT_EQ(cliques, 1);
    ASSERT_TRUE(p.IsDroppedDown());
    ASSERT_TRUE(p.DropDown()->isVisible());
    EXPECT_EQ(p.DropDown()->Calendario()->selectedDate(), QDate::currentDate());
    EXPECT_EQ(p.DropDown()->Calendario()->objectName(), QStringLiteral("Calendario"));

    // Any end of the popup (here: it is closed as a click elsewhere closes it) takes the calendar's date.
    p.DropDown()->Calendario()->setSelectedDate(QDate(2023, 7, 9));
    // close() stands for any dismissal; closing alone commits the calendar's selected date to the
    // picker.
    p.DropDown()->close();
    EXPECT_FALSE(p.IsDroppedDown());
    EXPECT_EQ(p.Date(), Dia(2023, 7, 9));
}

TEST(TDatePicker, DoubleClickOnADayClosesTheCalendarAndTheHeaderDoesNot)
{
    TDatePicker p;
    p.show();
    p.SetDate(Dia(2024, 3, 10));
    p.Botao()->click();
    ASSERT_TRUE(p.DropDown()->isVisible());
    EXPECT_EQ(p.DropDown()->Calendario()->selectedDate(), QDate(2024, 3, 10));

    // qt_calendar_navigationbar is the object name QCalendarWidget gives its month and year
    // header, so the double click lands there rather than on a day.
    QWidget *cabecalho = p.DropDown()->Calendario()->findChild<QWidget *>(QStringLiteral("qt_calendar_navigationbar"));
    ASSERT_NE(cabecalho, nullptr);
    QMouseEvent ev(QEvent::MouseButtonDblClick, QPointF(3, 3), cabecalho->mapToGlobal(QPointF(3, 3)),
                   Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(cabecalho, &ev);
    EXPECT_TRUE(p.DropDown()->isVisible());
    EXPECT_TRUE(p.IsDroppedDown());

    p.DropDown()->Calendario()->setSelectedDate(QDate(2024, 3, 21));
    // Emitting activated by name stands for a double click on a day cell without locating the cell
    // on screen.
    QMetaObject::invokeMethod(p.DropDown()->Calendario(), "activated", Q_ARG(QDate, QDate(2024, 3, 21)));
    EXPECT_FALSE(p.DropDown()->isVisible());
    EXPECT_FALSE(p.IsDroppedDown());
    EXPECT_EQ(p.Date(), Dia(2024, 3, 21));
}

TEST(TDatePicker, DisablingDisablesTextAndButtonOnly)
{
    TDatePicker p;
    // Only the inner edit and button are disabled; the picker widget itself stays enabled, and
    // Enabled() reports the inner state.
    p.SetEnabled(false);
    EXPECT_FALSE(p.Enabled());
    EXPECT_FALSE(p.Edit()->isEnabled());
    EXPECT_FALSE(p.Botao()->isEnabled());
    EXPECT_TRUE(p.isEnabled());
    p.SetEnabled(true);
    EXPECT_TRUE(p.Edit()->isEnabled());
    EXPECT_TRUE(p.Botao()->isEnabled());
}
