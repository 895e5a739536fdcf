/*
 * Tests for TMesAnoEdit, a field holding a month as MM/yyyy. A new field shows the current month,
 * and FormataMesAno cuts a dd/MM/yyyy date down to month and year. Leaving the field with text
 * that is not a month warns but keeps the text. The drop-down button opens the TFCalMes calendar,
 * and text that is not a month raises an error instead. PosicaoCalendario keeps the popup on
 * screen. GravadorDialogos records each dialog shown, so the tests check messages without any
 * window appearing.
 */
#include "platform/core/dialogos.h"
#include "platform/core/exception.h"
#include "tests/ui/teclado.h"
#include "ui/mes_ano_edit.h"

#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace ombrexa;
using namespace ombrexa::teste;

namespace {

// Same MM/yyyy shape the field uses, e.g. "03/2025".
QString MesAtual() { return QDate::currentDate().toString(QStringLiteral("MM/yyyy")); }

// A real left click on the field's drop-down button.
void ClicaBotao(TMesAnoEdit &e)
{
    // An editable combo-box style option lets the style report where the arrow is drawn. When it
    // reports nothing, the click lands 4 pixels from the right edge at mid-height. Both press and
    // release are sent, as a real click would.
    QStyleOptionComboBox opt;
    opt.initFrom(&e);
    opt.editable = true;
    const QRect seta = e.style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxArrow, &e);
    const QPoint p = seta.isValid() ? seta.center() : QPoint(e.width() - 4, e.height() / 2);
    QMouseEvent press(QEvent::MouseButtonPress, p, e.mapToGlobal(p), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&e, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, p, e.mapToGlobal(p), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(&e, &release);
}

} // namespace

TEST(TMesAnoEdit, NewFieldHoldsTheCurrentMonth)
{
    TMesAnoEdit e;
    EXPECT_EQ(e.Text(), MesAtual());
    // The year is kept as written after the slash, so "0005" gives "01/05". A date that does not
    // exist, such as 31 February, gives an empty string.
    EXPECT_EQ(FormataMesAno(QStringLiteral("15/03/2025")), QStringLiteral("03/2025"));
    EXPECT_EQ(FormataMesAno(QStringLiteral("01/01/0005")), QStringLiteral("01/05"));
    EXPECT_EQ(FormataMesAno(QStringLiteral("31/02/2025")), QString());
}

TEST(TMesAnoEdit, LeavingWarnsAboutWhatIsNoMonthAndKeepsIt)
{
    struct Caso {
        const char *texto;
        bool avisa;
    };
    // Only a two-digit month from 01 to 12 passes: "1/2025", "00", "13", letters and empty text
    // are all warned about.
    const Caso casos[] = {
        {"13/2025", true}, {"02/2025", false}, {"00/2025", true}, {"ab/2025", true},
        {"", true},        {"12/1999", false}, {"1/2025", true},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.texto);
        GravadorDialogos dialogos;
        TMesAnoEdit e;
        e.SetText(QString::fromUtf8(c.texto));
        Sai(&e);
        // Warning never changes the text; the user's entry stays as typed.
        EXPECT_EQ(e.Text(), QString::fromUtf8(c.texto));
        if (c.avisa) {
            ASSERT_EQ(dialogos.Registros().size(), 1u);
            EXPECT_EQ(dialogos.Registros()[0].texto,
                      QStringLiteral("[") + QString::fromUtf8(c.texto) + QStringLiteral("] não é um Mês/Ano válido."));
            EXPECT_EQ(dialogos.Registros()[0].tipo, TMsgDlgType::mtWarning);
        } else {
            EXPECT_TRUE(dialogos.Registros().empty());
        }
    }
}

TEST(TMesAnoEdit, TheButtonOpensTheMonthCalendar)
{
    struct Caso {
        const char *nome;
        const char *inicial;
        std::function<void(TFCalMes &)> acao;
        const char *esperado;
    };
    // Each action runs on the open calendar. The year buttons step the shown year by one, and a
    // month button picks that month in the shown year and closes the calendar.
    const Caso casos[] = {
        {"next year then March", "11/2024",
         [](TFCalMes &c) {
             EXPECT_EQ(c.LblAno()->text(), QStringLiteral("2024"));
             c.BtnProxAno()->click();
             EXPECT_EQ(c.LblAno()->text(), QStringLiteral("2025"));
             c.BotaoMes(3)->click();
         },
         "03/2025"},
        {"previous year then December", "01/2024",
         [](TFCalMes &c) {
             c.BtnAnoAnt()->click();
             c.BotaoMes(12)->click();
         },
         "12/2023"},
        {"escape keeps the text", "11/2024", [](TFCalMes &c) { Tecla(&c, Qt::Key_Escape); }, "11/2024"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.nome);
        GravadorDialogos dialogos;
        TMesAnoEdit e;
        e.show();
        e.SetText(QString::fromUtf8(c.inicial));
        bool abriu = false;
        auto acao = c.acao;
        NaJanela<TFCalMes>([&abriu, acao](TFCalMes &cal) {
            abriu = true;
            // Month buttons carry a short upper-case label, with the full month name as the
            // tooltip.
            EXPECT_EQ(cal.BotaoMes(3)->text(), QStringLiteral("MAR"));
            EXPECT_EQ(cal.BotaoMes(3)->toolTip(), QStringLiteral("março"));
            acao(cal);
        });
        ClicaBotao(e);
        EXPECT_TRUE(abriu);
        EXPECT_EQ(e.Text(), QString::fromUtf8(c.esperado));
        EXPECT_TRUE(dialogos.Registros().empty());
    }
}

TEST(TMesAnoEdit, TextThatIsNoMonthRaisesInsteadOfOpeningTheCalendar)
{
    struct Caso {
        const char *texto;
        const char *erro;
    };
    // Parts that are not numbers are reported by the part alone ("20a5"); a month out of range is
    // reported with the whole text.
    const Caso casos[] = {
        {"xx", "'xx' não é um valor inteiro válido"},
        {"03/20a5", "'20a5' não é um valor inteiro válido"},
        {"13/2025", "'13/2025' não é um Mês/Ano válido"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.texto);
        GravadorDialogos dialogos;
        TMesAnoEdit e;
        e.show();
        e.SetText(QString::fromUtf8(c.texto));
        // A calendar that opens all the same is closed at once and noted.
        bool abriu = false;
        // Polls every 5 ms and closes any visible calendar, so a wrongly opened one is noted
        // instead of blocking the test.
        QTimer vigia;
        QObject::connect(&vigia, &QTimer::timeout, [&abriu] {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *cal = qobject_cast<TFCalMes *>(w); cal && cal->isVisible()) {
                    abriu = true;
                    cal->reject();
                }
        });
        vigia.start(5);
        // Called directly, the method throws. Through the button, the same error shows as one
        // error dialog and no exception comes out.
        EXPECT_THROW(e.AbreCalendario(), EConvertError);
        ClicaBotao(e);
        vigia.stop();
        EXPECT_FALSE(abriu);
        EXPECT_EQ(e.Text(), QString::fromUtf8(c.texto));
        ASSERT_EQ(dialogos.Registros().size(), 1u);
        EXPECT_EQ(dialogos.Registros()[0].texto, QString::fromUtf8(c.erro));
        EXPECT_EQ(dialogos.Registros()[0].tipo, TMsgDlgType::mtError);
        // The calendar is closed again: leaving warns about the text.
        Sai(&e);
        // Leaving afterwards adds the "not a valid month" warning as a second record.
        EXPECT_EQ(dialogos.Registros().size(), 2u);
    }
}

TEST(TMesAnoEdit, CalendarStaysInsideTheScreen)
{
    const QRect tela(0, 0, 800, 600);
    const QSize cal(187, 172);
    struct Caso {
        QRect campo;
        QPoint esperado;
    };
    // A field at (100,100) with height 25 puts the calendar one pixel in and just below it, at
    // (101,126). Near the right edge x becomes 800-187-1 = 612. Near the bottom, 575 plus 172
    // would pass 600, so the calendar goes above the field at 550-172 = 378.
    const Caso casos[] = {
        {QRect(100, 100, 80, 25), QPoint(101, 126)},
        {QRect(750, 100, 80, 25), QPoint(800 - 187 - 1, 126)},
        {QRect(100, 550, 80, 25), QPoint(101, 550 - 172)},
    };
    for (const auto &c : casos)
        EXPECT_EQ(PosicaoCalendario(c.campo, cal, tela), c.esperado);
}
