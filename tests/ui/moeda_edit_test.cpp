/*
 * Tests for TcxMoedaEdit, a money field in which digits enter from the right as on a cash
 * register. It uses two decimals, a comma for decimals, points for thousands and red text for
 * negatives. They check how keys change the amount, the length cap, operator keys that open
 * TCalculadora on the current amount, and how properties change formatting, keys and selection.
 * Further tests check on TcxCurrencyCalcProperties alone how an amount is formatted for display
 * and how shown text is read back.
 */
#include "tests/ui/teclado.h"
#include "ui/calculadora.h"
#include "ui/moeda_edit.h"

#include <gtest/gtest.h>

using namespace ombrexa;
using namespace ombrexa::teste;

namespace {
// The colour the field's palette uses to draw its text.
QColor CorDoTexto(const TcxMoedaEdit &e) { return e.palette().color(QPalette::Text); }
} // namespace

TEST(TcxMoedaEdit, KeysWorkAsOnACashRegister)
{
    struct Caso {
        const char *nome;
        bool aceitaNegativo;
        std::function<void(TcxMoedaEdit &)> teclas;
        const char *texto;
        double valor;
    };
    // Each digit pushes the others one place left in cents: "12345" gives 123,45. Backspace drops
    // the last digit (12,34), and a digit typed over a full selection starts again from 0,07.
    const Caso casos[] = {
        {"digits enter from the right", false, [](TcxMoedaEdit &e) { Digita(&e, QStringLiteral("12345")); },
         "123,45", 123.45},
        {"backspace shifts back", false,
         [](TcxMoedaEdit &e) {
             Digita(&e, QStringLiteral("12345"));
             Tecla(&e, Qt::Key_Backspace);
         },
         "12,34", 12.34},
        {"a digit over the whole text starts again", false,
         [](TcxMoedaEdit &e) {
             Digita(&e, QStringLiteral("12345"));
             e.selectAll();
             Digita(&e, QStringLiteral("7"));
         },
         "0,07", 0.07},
        {"point toggles the sign when negatives are allowed", true,
         [](TcxMoedaEdit &e) {
             Digita(&e, QStringLiteral("1234"));
             Digita(&e, QStringLiteral("."));
         },
         "-12,34", -12.34},
        {"point twice gives the amount back", true,
         [](TcxMoedaEdit &e) { Digita(&e, QStringLiteral("1234..")); }, "12,34", 12.34},
        {"point does nothing without negatives", false,
         [](TcxMoedaEdit &e) { Digita(&e, QStringLiteral("1234.")); }, "12,34", 12.34},
        {"escape gives zero", false,
         [](TcxMoedaEdit &e) {
             Digita(&e, QStringLiteral("99"));
             Tecla(&e, Qt::Key_Escape);
         },
         "0,00", 0},
        {"delete gives zero", false,
         [](TcxMoedaEdit &e) {
             Digita(&e, QStringLiteral("99"));
             Tecla(&e, Qt::Key_Delete);
         },
         "0,00", 0},
        {"letters are swallowed", false, [](TcxMoedaEdit &e) { Digita(&e, QStringLiteral("1a2")); }, "0,12", 0.12},
        {"backspace on an emptied edit gives zero", false,
         [](TcxMoedaEdit &e) {
             e.setText(QString());
             Tecla(&e, Qt::Key_Backspace);
         },
         "0,00", 0},
        {"point on an emptied edit gives zero", true,
         [](TcxMoedaEdit &e) {
             e.setText(QString());
             Digita(&e, QStringLiteral("."));
         },
         "0,00", 0},
        {"thousands show with a point and survive further digits", false,
         [](TcxMoedaEdit &e) { Digita(&e, QStringLiteral("1234567")); }, "12.345,67", 12345.67},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.nome);
        TcxMoedaEdit e;
        e.SetAceitaNegativo(c.aceitaNegativo);
        EXPECT_EQ(e.text(), QStringLiteral("0,00"));
        c.teclas(e);
        EXPECT_EQ(e.text(), QString::fromUtf8(c.texto));
        EXPECT_NEAR(e.Value(), c.valor, 1e-9);
        // Negative amounts show in red and all others in black.
        EXPECT_EQ(CorDoTexto(e), c.valor < 0 ? QColor(255, 0, 0) : QColor(0, 0, 0));
    }
}

TEST(TcxMoedaEdit, DigitsStopAtTheLengthLimit)
{
    struct Caso {
        bool simbolo;
        int limite;
    };
    // The cap is 19 characters without the symbol and 22 with it, which is 3 more for the "R$ "
    // prefix.
    for (const Caso c : {Caso{false, 19}, Caso{true, 22}}) {
        SCOPED_TRACE(c.simbolo);
        TcxMoedaEdit e;
        e.SetMostrarSimboloMoeda(c.simbolo);
        EXPECT_EQ(e.text(), c.simbolo ? QStringLiteral("R$ 0,00") : QStringLiteral("0,00"));
        QString antes, anterior = e.text();
        // Types 9s until the text stops changing, or 30 times at most. At the end, antes holds the
        // text the last accepted digit was typed on and anterior holds the result of that digit.
        for (int i = 0; i < 30; ++i) {
            Digita(&e, QStringLiteral("9"));
            if (e.text() == anterior)
                break;
            antes = anterior;
            anterior = e.text();
        }
        // The last digit taken was typed on a text within the limit; the refused one on a longer text.
        EXPECT_LE(antes.size(), c.limite);
        EXPECT_GT(anterior.size(), c.limite);
        // Backspace still works once the cap is reached.
        Tecla(&e, Qt::Key_Backspace);
        EXPECT_LT(e.text().size(), anterior.size());
    }
}

TEST(TcxMoedaEdit, OperatorKeysOpenTheCalculatorOnTheAmount)
{
    struct Caso {
        bool aceitaNegativo;
        const char *teclas;
        const char *texto;
    };
    // Typing "-" opens the calculator on 12,34 and subtracts what is typed. 12,34 - 20 = -7,66,
    // which is kept as 7,66 when negatives are off, and 12,34 - 2,66 = 9,68.
    const Caso casos[] = {
        {false, "20", "7,66"},  // 12,34 - 20, stored positive
        {true, "20", "-7,66"},
        {false, "2,66", "9,68"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.teclas);
        TcxMoedaEdit e;
        e.SetAceitaNegativo(c.aceitaNegativo);
        Digita(&e, QStringLiteral("1234"));
        const QString teclas = QString::fromUtf8(c.teclas);
        bool abriu = false;
        NaJanela<TCalculadora>([&abriu, teclas](TCalculadora &calc) {
            abriu = true;
            EXPECT_EQ(calc.Visor(), QStringLiteral("12,34"));
            Digita(&calc, teclas);
            Tecla(&calc, Qt::Key_Return);
        });
        Digita(&e, QStringLiteral("-"));
        EXPECT_TRUE(abriu);
        EXPECT_EQ(e.text(), QString::fromUtf8(c.texto));
    }
}

TEST(TcxCurrencyCalcProperties, DisplayTextOfAnAmount)
{
    struct Caso {
        const char *nome;
        QVariant valor;
        QString formato;
        int precisao;
        bool cientifico;
        bool milhares;
        const char *texto;
    };
    const QString padrao = TcxCurrencyCalcProperties::DefaultDisplayFormat();
    // With no format, the general form shows up to the precision in significant digits: 1234.5 at
    // precision 3 becomes 1,23E+3. Scientific form drops trailing zeros and a bare comma, so 1000
    // gives 1E+3.
    const Caso casos[] = {
        {"null shows nothing", QVariant(), padrao, 0, false, false, ""},
        {"regional currency", 1234.5, padrao, 0, false, false, "R$ 1.234,50"},
        {"regional currency negative", -3.0, padrao, 0, false, false, "-R$ 3,00"},
        {"general", 1234.5, QString(), 0, false, false, "1234,5"},
        {"general with thousands", -1234567.25, QString(), 0, false, true, "-1.234.567,25"},
        {"general within three digits", 1234.5, QString(), 3, false, true, "1,23E+3"},
        {"general of a tiny amount", 0.00001, QString(), 0, false, false, "1E-5"},
        {"scientific drops trailing zeros", 1234.5, QString(), 0, true, true, "1,2345E+3"},
        {"scientific drops a bare comma", 1000.0, QString(), 0, true, false, "1E+3"},
        {"scientific of a small negative", -0.025, QString(), 4, true, false, "-2,5E-2"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.nome);
        TcxCurrencyCalcProperties p;
        p.DisplayFormat = c.formato;
        p.Precision = c.precisao;
        p.ScientificFormat = c.cientifico;
        p.UseThousandSeparator = c.milhares;
        EXPECT_EQ(p.PrepareDisplayValue(c.valor), QString::fromUtf8(c.texto));
    }
}

TEST(TcxCurrencyCalcProperties, ShownTextsReadBackAsAmounts)
{
    struct Caso {
        const char *texto;
        bool valido;
        double valor;
    };
    // The currency symbol and thousands points are accepted, parentheses mean negative, and two
    // commas make a text invalid. On failure the amount stays 99 and the error text is set; on
    // success the error text is cleared.
    const Caso casos[] = {
        {"R$ 1.234,50", true, 1234.5}, {"-3,00", true, -3}, {"(3,00)", true, -3},
        {"12", true, 12},              {"abc", false, 99},  {"1,2,3", false, 99},
    };
    TcxCurrencyCalcProperties p;
    p.BeepOnError = false;
    for (const auto &c : casos) {
        SCOPED_TRACE(c.texto);
        double valor = 99;
        QString erro = QStringLiteral("antigo");
        EXPECT_EQ(p.ValidateDisplayValue(QString::fromUtf8(c.texto), valor, erro), c.valido);
        EXPECT_DOUBLE_EQ(valor, c.valor);
        EXPECT_EQ(erro.isEmpty(), c.valido);
    }
    // The handler has the last word.
    p.OnValidate = [](double &valor, QString &erro, bool &invalido) {
        valor = 0;
        erro.clear();
        invalido = false;
    };
    double valor = 5;
    QString erro;
    EXPECT_TRUE(p.ValidateDisplayValue(QStringLiteral("abc"), valor, erro));
    EXPECT_EQ(valor, 0);
}

TEST(TcxMoedaEdit, PropertiesOfTheMoneyField)
{
    TcxMoedaEdit e;
    const TcxCurrencyCalcProperties &p = e.ActiveProperties();
    EXPECT_TRUE(p.UseDisplayFormatWhenEditing);
    EXPECT_TRUE(p.ImmediatePost);
    EXPECT_TRUE(p.DisplayFormatAssigned);
    EXPECT_EQ(p.Alignment, Qt::AlignRight | Qt::AlignVCenter);
    EXPECT_EQ(e.alignment(), Qt::AlignRight | Qt::AlignVCenter);
    // The format has a positive section and a negative section split by ";". Showing the symbol
    // adds "R$ " to both, and the edit format follows the display format each time.
    EXPECT_EQ(p.DisplayFormat, QStringLiteral(",0.00;-,0.00"));
    EXPECT_EQ(p.EditFormat, p.DisplayFormat);
    e.SetMostrarSimboloMoeda(true);
    EXPECT_EQ(p.DisplayFormat, QStringLiteral("R$ ,0.00;R$ -,0.00"));
    EXPECT_EQ(p.EditFormat, p.DisplayFormat);
    e.SetAceitaNegativo(true);
    e.SetValue(-1234.5);
    EXPECT_EQ(e.text(), QStringLiteral("R$ -1.234,50"));
}

TEST(TcxMoedaEdit, PropertiesChangeTheKeys)
{
    struct Caso {
        const char *nome;
        std::function<void(TcxMoedaEdit &)> teclas;
        const char *texto;
    };
    // ClearKey may be any key sequence. Once ReadOnly is set, the second 5 is refused. With
    // ValidateOnEnter off, a pasted "7" stays raw text. "(8,5)" is read on leaving and shown as
    // 8,50, and text that is not an amount brings back the last amount, 0,12.
    const Caso casos[] = {
        {"clear key gives zero",
         [](TcxMoedaEdit &e) {
             e.Properties().ClearKey = QKeySequence(Qt::CTRL | Qt::Key_L);
             Digita(&e, QStringLiteral("55"));
             Tecla(&e, Qt::Key_L, Qt::ControlModifier);
         },
         "0,00"},
        {"read-only properties take no digits",
         [](TcxMoedaEdit &e) {
             Digita(&e, QStringLiteral("5"));
             e.Properties().ReadOnly = true;
             Digita(&e, QStringLiteral("5"));
         },
         "0,05"},
        {"a pasted amount is read on Enter",
         [](TcxMoedaEdit &e) {
             e.setText(QStringLiteral("1.234,56"));
             Tecla(&e, Qt::Key_Return);
         },
         "1.234,56"},
        {"a pasted amount stays text without ValidateOnEnter",
         [](TcxMoedaEdit &e) {
             e.Properties().ValidateOnEnter = false;
             e.setText(QStringLiteral("7"));
             Tecla(&e, Qt::Key_Return);
         },
         "7"},
        {"a pasted amount is read on leaving",
         [](TcxMoedaEdit &e) {
             e.setText(QStringLiteral("(8,5)"));
             Sai(&e);
         },
         "8,50"},
        {"a pasted text that is no amount shows the amount again",
         [](TcxMoedaEdit &e) {
             e.Properties().BeepOnError = false;
             Digita(&e, QStringLiteral("12"));
             e.setText(QStringLiteral("doze"));
             Sai(&e);
         },
         "0,12"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.nome);
        TcxMoedaEdit e;
        c.teclas(e);
        EXPECT_EQ(e.text(), QString::fromUtf8(c.texto));
    }
}

TEST(TcxMoedaEdit, AutoSelectOnEnteringAndAfterTheCalculator)
{
    // With AutoSelect on, entering the field selects all its text. After "*2" in the calculator,
    // 12,34 becomes 24,68, the selection follows the same setting and the cursor sits at the end.
    for (const bool autoSelect : {true, false}) {
        SCOPED_TRACE(autoSelect);
        TcxMoedaEdit e;
        e.Properties().AutoSelect = autoSelect;
        Digita(&e, QStringLiteral("1234"));
        Entra(&e);
        // Lets any work queued by entering the field run before the selection is checked.
        QCoreApplication::processEvents();
        EXPECT_EQ(e.selectedText(), autoSelect ? e.text() : QString());
        e.deselect();
        NaJanela<TCalculadora>([](TCalculadora &calc) {
            Digita(&calc, QStringLiteral("2"));
            Tecla(&calc, Qt::Key_Return);
        });
        Digita(&e, QStringLiteral("*"));
        EXPECT_EQ(e.text(), QStringLiteral("24,68"));
        EXPECT_EQ(e.selectedText(), autoSelect ? e.text() : QString());
        EXPECT_EQ(e.cursorPosition(), e.text().size());
    }
}
