/*
 * Checks number formatting by mask and the number edit built on it. FormataMascara and the
 * mascara_numero helpers are tested as plain functions: places and largest value of a mask, how a
 * mask without a fixed limit is widened, and which texts count as numeric. The TEditNumero tests
 * drive the edit with key events through Entra, Digita and Sai, then read its text and value;
 * masks write the point for decimals and the comma for thousands, while the shown text swaps them.
 * Calculator tests set up what to do in the TCalculadora window with NaJanela before the double
 * Ctrl that opens it, and GravadorDialogos records any message.
 */
#include "platform/core/dialogos.h"
#include "platform/core/exception.h"
#include "tests/ui/teclado.h"
#include "ui/calculadora.h"
#include "ui/edit_numero.h"
#include "ui/formato_numero.h"

#include <gtest/gtest.h>

using namespace ombrexa;
using namespace ombrexa::teste;

TEST(FormataMascara, FormatsWithCommaDecimalsAndPointThousands)
{
    struct Caso {
        double valor;
        const char *mascara;
        const char *esperado;
    };
    // 2.5 and -2.5 round to 3 and -3, a negative that rounds to zero loses its sign, a second
    // section after ; formats negatives, # places drop a leading zero and trailing zeros, and 0
    // places pad with zeros.
    const Caso casos[] = {
        {1234.5, "###,###,##0.00", "1.234,50"},
        {1234567.891, "###,###,##0.00", "1.234.567,89"},
        {0, "###,###,##0.00", "0,00"},
        {-3, ",0.00;-,0.00", "-3,00"},
        {1234.5, "R$ ,0.00;R$ -,0.00", "R$ 1.234,50"},
        {-0.5, "R$ ,0.00;R$ -,0.00", "R$ -0,50"},
        {1.005, "##0.00", "1,01"},
        {2.5, "#########0", "3"},
        {-2.5, "#########0", "-3"},
        {-0.001, "##0.00", "0,00"},
        {12.5, "0.##", "12,5"},
        {12, "0.##", "12"},
        {0.5, "#.##", ",5"},
        {123, "000000", "000123"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(std::string(c.mascara) + " " + std::to_string(c.valor));
        EXPECT_EQ(FormataMascara(c.valor, QString::fromUtf8(c.mascara)), QString::fromUtf8(c.esperado));
    }
}

TEST(MascaraNumero, PlacesLargestValueAndNumberTest)
{
    struct Caso {
        const char *mascara;
        int inteiras, decimais;
        const char *maior;
    };
    // Integer places count the # and 0 before the point, ignoring commas, so ###,###,##0 gives 9;
    // the largest value writes a 9 in each place with a comma for decimals.
    const Caso casos[] = {
        {"###,###,##0.00", 9, 2, "999999999,99"},
        {"##0.00", 3, 2, "999,99"},
        {"#########0", 10, 0, "9999999999"},
        {"##:##", 2, 2, "99:99"},
        {".00", 2, 0, ",99"},  // a "." in the first position splits nothing
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.mascara);
        int i = -1, d = -1;
        mascara_numero::Casas(QString::fromUtf8(c.mascara), i, d);
        EXPECT_EQ(i, c.inteiras);
        EXPECT_EQ(d, c.decimais);
        EXPECT_EQ(mascara_numero::MaiorValor(QString::fromUtf8(c.mascara)), QString::fromUtf8(c.maior));
    }
    // A mask whose decimals are not fixed, such as ,0.## or 0, widens to thirteen integer places,
    // while one with fixed decimals is kept as it is.
    EXPECT_EQ(mascara_numero::Ajusta(QStringLiteral(",0.##")), QStringLiteral("############0"));
    EXPECT_EQ(mascara_numero::Ajusta(QStringLiteral("0")), QStringLiteral("############0"));
    EXPECT_EQ(mascara_numero::Ajusta(QStringLiteral("0.00")), QStringLiteral("0.00"));
    // Thousands points, commas, a leading minus and surrounding spaces pass the check; an empty or
    // blank text, letters, an exponent and a currency prefix fail it.
    for (const char *t : {"1", "1.234,5", "-3", " 7 ", "1,2,3"})
        EXPECT_TRUE(mascara_numero::EhNumerico(QString::fromUtf8(t))) << t;
    for (const char *t : {"", "  ", "1a", "1e5", "R$ 1"})
        EXPECT_FALSE(mascara_numero::EhNumerico(QString::fromUtf8(t))) << t;
}

TEST(TEditNumero, TypingIsFilteredByTheMask)
{
    struct Caso {
        const char *mascara;
        const char *digitado;
        const char *esperado;
    };
    // Digits past the integer places and decimals past two are dropped, and letters are ignored.
    const Caso casos[] = {
        {",0.##", "12,3", "123"},           // behaves as thirteen integer places: "," refused
        {"##0.00", "1234", "123"},
        {"##0.00", "12,345", "12,34"},
        {"##0.00", "1-", "1,00"},           // a "-" after the first character puts the number through the mask
        {"##0.00", "-12", "-12"},
        {"##0.00", "1a2", "12"},
        {"#########0", "5,5", "55"},        // no decimals: "," refused
        {"##0.00", "1234,5", "123,5"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(std::string(c.mascara) + " <- " + c.digitado);
        TEditNumero e;
        e.SetMascaraEdicao(QString::fromUtf8(c.mascara));
        Entra(&e);
        Digita(&e, QString::fromUtf8(c.digitado));
        EXPECT_EQ(e.text(), QString::fromUtf8(c.esperado));
    }
}

TEST(TEditNumero, LeavingFormatsAndEnteringShowsThePlainNumberSelected)
{
    TEditNumero e;
    e.SetMascaraEdicao(QStringLiteral("###,###,##0.00"));
    // Leaving formats with thousands; entering again shows the plain number fully selected, so the
    // next digit replaces it.
    Entra(&e);
    Digita(&e, QStringLiteral("1234,5"));
    Sai(&e);
    EXPECT_EQ(e.text(), QStringLiteral("1.234,50"));
    EXPECT_DOUBLE_EQ(e.Value(), 1234.5);
    EXPECT_DOUBLE_EQ(e.ValorFloat(), 1234.5);
    Entra(&e);
    EXPECT_EQ(e.text(), QStringLiteral("1234,50"));
    EXPECT_EQ(e.selectedText(), QStringLiteral("1234,50"));
    Digita(&e, QStringLiteral("7"));
    EXPECT_EQ(e.text(), QStringLiteral("7"));
}

TEST(TEditNumero, WhatIsNoNumberEmptiesTheField)
{
    struct Caso {
        const char *texto;
        const char *mostrado;
        double valor;
    };
    // Empty or non-numeric text empties the field with value 0 and raises no OnChange; a numeric
    // text is reformatted by the mask.
    const Caso casos[] = {
        {"", "", 0},
        {"abc", "", 0},
        {"1.234,5", "1.234,50", 1234.5},
        {"-7", "-7,00", -7},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.texto);
        TEditNumero e;
        e.SetMascaraEdicao(QStringLiteral("###,###,##0.00"));
        e.SetValue(99);
        int mudancas = 0;
        e.OnChange = [&](TEditNumero &) { ++mudancas; };
        e.SetText(QString::fromUtf8(c.texto));
        EXPECT_EQ(e.text(), QString::fromUtf8(c.mostrado));
        EXPECT_DOUBLE_EQ(e.Value(), c.valor);
        if (QString::fromUtf8(c.mostrado).isEmpty()) {
            EXPECT_EQ(mudancas, 0);
        }
    }
    TEditNumero e;
    e.SetMascaraEdicao(QStringLiteral("##0.00"));
    Entra(&e);
    // A lone minus typed and then left gives empty text and value 0, while SetText with the same
    // minus raises in the next test.
    Digita(&e, QStringLiteral("-"));
    Sai(&e);
    EXPECT_EQ(e.text(), QString());
    EXPECT_EQ(e.Value(), 0);
    EXPECT_EQ(e.ValorFloat(), 0);
}

TEST(TEditNumero, ATextThatLooksNumericButDoesNotConvertRaises)
{
    // Both texts pass EhNumerico yet fail conversion, so SetText raises EConvertError and the
    // previous text and value remain.
    for (const char *texto : {"1,2,3", "-"}) {
        SCOPED_TRACE(texto);
        TEditNumero e;
        e.SetMascaraEdicao(QStringLiteral("###,###,##0.00"));
        e.SetValue(99);
        EXPECT_THROW(e.SetText(QString::fromUtf8(texto)), EConvertError);
        EXPECT_EQ(e.text(), QStringLiteral("99,00"));
        EXPECT_DOUBLE_EQ(e.Value(), 99);
    }
}

TEST(TEditNumero, ValueIsKeptAsTheMaskRoundsIt)
{
    TEditNumero e;
    e.SetMascaraEdicao(QStringLiteral("##0.00"));
    // The stored value is the rounded one shown: 3.14159 becomes 3.14, and under mask 0, 2.5
    // becomes 3.
    e.SetValue(3.14159);
    EXPECT_EQ(e.text(), QStringLiteral("3,14"));
    EXPECT_DOUBLE_EQ(e.Value(), 3.14);
    e.SetMascaraEdicao(QStringLiteral("0"));
    e.SetValue(2.5);
    EXPECT_EQ(e.text(), QStringLiteral("3"));
    EXPECT_DOUBLE_EQ(e.Value(), 3);
}

TEST(TEditNumero, CtrlTwiceOpensTheCalculatorWithinTheMaskLimit)
{
    struct Caso {
        const char *teclas;
        bool confirma;
        const char *esperado;
        bool erro;
    };
    // 1500 exceeds the mask's 999,99, so the edit empties and one error message is recorded; 10/4
    // gives 2,50; 999,99 is at the limit and accepted; Escape keeps 4,00.
    const Caso casos[] = {
        {"1500", true, "", true},
        {"12,5", true, "12,50", false},
        {"10/4", true, "2,50", false},
        {"999,99", true, "999,99", false},
        {"12", false, "4,00", false},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.teclas);
        GravadorDialogos dialogos;
        TEditNumero e;
        e.SetMascaraEdicao(QStringLiteral("##0.00"));
        e.SetValue(4);
        const QString teclas = QString::fromUtf8(c.teclas);
        const bool confirma = c.confirma;
        bool abriu = false;
        NaJanela<TCalculadora>([&abriu, teclas, confirma](TCalculadora &calc) {
            abriu = true;
            // The calculator starts on the edit's value 4, shown without decimals.
            EXPECT_EQ(calc.Visor(), QStringLiteral("4"));
            Digita(&calc, teclas);
            Tecla(&calc, confirma ? Qt::Key_Return : Qt::Key_Escape);
        });
        Tecla(&e, Qt::Key_Control, Qt::ControlModifier);
        Tecla(&e, Qt::Key_Control, Qt::ControlModifier);
        EXPECT_TRUE(abriu);
        EXPECT_EQ(e.text(), QString::fromUtf8(c.esperado));
        if (c.erro) {
            ASSERT_EQ(dialogos.Registros().size(), 1u);
            EXPECT_EQ(dialogos.Registros()[0].texto, QStringLiteral("Número inválido!"));
            EXPECT_EQ(dialogos.Registros()[0].tipo, TMsgDlgType::mtError);
        } else {
            EXPECT_TRUE(dialogos.Registros().empty());
        }
    }
}

TEST(TEditNumero, CalculatorOnAnEditWithoutMaskKeepsItsNumber)
{
    GravadorDialogos dialogos;
    TEditNumero e;
    // Without a mask the calculator result is not taken: the text stays 5 and no message is
    // recorded.
    e.SetText(QStringLiteral("5"));
    bool abriu = false;
    NaJanela<TCalculadora>([&abriu](TCalculadora &calc) {
        abriu = true;
        Digita(&calc, QStringLiteral("7"));
        Tecla(&calc, Qt::Key_Return);
    });
    Tecla(&e, Qt::Key_Control, Qt::ControlModifier);
    Tecla(&e, Qt::Key_Control, Qt::ControlModifier);
    EXPECT_TRUE(abriu);
    EXPECT_EQ(e.text(), QStringLiteral("5"));
    EXPECT_DOUBLE_EQ(e.Value(), 5);
    EXPECT_TRUE(dialogos.Registros().empty());
}

TEST(TEditNumero, AnotherKeyBetweenTheCtrlPressesOpensNothing)
{
    TEditNumero e;
    bool abriu = false;
    // Fires inside processEvents and closes any visible calculator, noting that one opened.
    QTimer vigia;
    vigia.setSingleShot(true);
    QObject::connect(&vigia, &QTimer::timeout, [&] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *c = qobject_cast<TCalculadora *>(w); c && c->isVisible()) {
                abriu = true;
                c->reject();
            }
    });
    vigia.start(50);
    Tecla(&e, Qt::Key_Control, Qt::ControlModifier);
    // A letter between the two Ctrl presses breaks the pair.
    Tecla(&e, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    Tecla(&e, Qt::Key_Control, Qt::ControlModifier);
    QApplication::processEvents();
    EXPECT_FALSE(abriu);
    // The third Ctrl in a row counts as the second after the letter.
    NaJanela<TCalculadora>([&](TCalculadora &c) {
        abriu = true;
        c.reject();
    });
    // This Ctrl follows the one pressed after the letter, so the pair completes and the calculator
    // opens.
    Tecla(&e, Qt::Key_Control, Qt::ControlModifier);
    EXPECT_TRUE(abriu);
}
