#include "tests/ui/teclado.h"
#include "ui/calculadora.h"
#include "ui/moeda_edit.h"

#include <gtest/gtest.h>

using namespace ombrexa;
using namespace ombrexa::teste;

namespace {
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
        EXPECT_EQ(CorDoTexto(e), c.valor < 0 ? QColor(255, 0, 0) : QColor(0, 0, 0));
    }
}

TEST(TcxMoedaEdit, DigitsStopAtTheLengthLimit)
{
    struct Caso {
        bool simbolo;
        int limite;
    };
    for (const Caso c : {Caso{false, 19}, Caso{true, 22}}) {
        SCOPED_TRACE(c.simbolo);
        TcxMoedaEdit e;
        e.SetMostrarSimboloMoeda(c.simbolo);
        EXPECT_EQ(e.text(), c.simbolo ? QStringLiteral("R$ 0,00") : QStringLiteral("0,00"));
        QString antes, anterior = e.text();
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
