/*
 * Tests the masking of personal data, which depends on the field kind and on the application's
 * current brand and brand kind. RetornaAnonimizado reads the brand and brand kind from TAplicacao,
 * so the loop sets both before each case. AjustaNomeClienteLGPD takes the brand as an argument,
 * and AjustaPlacaLGPD takes only the value.
 */
#include "app/aplicacao.h"
#include "business/anonimizacao.h"

#include <gtest/gtest.h>

using namespace ombrexa;

TEST(Anonimizacao, MaskingByKindAndBrand)
{
    struct Caso {
        const char *marca, *tipoMarca;
        TTipoCampoAnonimizacao tipo;
        QString valor, esperado;
    };
    // Example: a nine-digit CPF with no punctuation is padded to eleven digits, 00123456789. It
    // keeps its first three and last two digits with six asterisks between them, giving
    // 001******89. A 17-character chassis keeps characters 1–2 and 15–16 and masks the rest.
    const Caso casos[] = {
        {"VW", "A", tcaEndereco, QStringLiteral("Rua A, 10"), QString()},
        {"VW", "C", tcaEndereco, QStringLiteral("Rua A, 10"), QStringLiteral("Rua A, 10")},
        {"VW", "A", tcaNomes, QStringLiteral("JOAO DA SILVA"), QStringLiteral("JOAO")},
        {"LEAP", "", tcaNomes, QStringLiteral("JOAO DA SILVA"), QStringLiteral("JOAO D")},
        {"GM", "", tcaNomes, QStringLiteral("JOAO DA SILVA"), QStringLiteral("JOAO DA SILVA")},
        {"MITS", "", tcaCPF, QStringLiteral("123456789"), QStringLiteral("001******89")},
        {"SUZU", "", tcaCPF, QStringLiteral("123.456.789-01"), QStringLiteral("123******01")},
        // LEAP hides the middle group and the check digits, formatted first when it came without its dots.
        {"LEAP", "", tcaCPF, QStringLiteral("123.456.789-01"), QStringLiteral("123.***.789-**")},
        {"LEAP", "", tcaCPF, QStringLiteral("12345678901"), QStringLiteral("123.***.789-**")},
        {"VW", "A", tcaCPF, QStringLiteral("123.456.789-01"), QStringLiteral("XXX.XXX.X89-01")},
        {"GM", "", tcaCPF, QStringLiteral("12345678901"), QStringLiteral("12345678901")},
        {"SUZ", "", tcaFoneCelular, QStringLiteral("(11)98765-4321"), QStringLiteral("XXX65-43XX")},
        {"SUZ", "", tcaFoneCelular, QStringLiteral("(11)8765-4321"), QStringLiteral("XX65-43XX")},
        {"VW", "A", tcaFoneCelular, QStringLiteral("(11)98765-4321"), QStringLiteral("XXXXX-4321")},
        {"VW", "A", tcaFoneCelular, QStringLiteral("8765 4321"), QStringLiteral("XXXX-4321")},
        {"VW", "A", tcaFoneCelular, QStringLiteral("XXXXX-43XX"), QString()},
        {"SUZ", "", tcaFoneCelular, QString(), QString()},
        {"GM", "", tcaFoneCelular, QStringLiteral("(11)98765-4321"), QStringLiteral("987654321")},
        {"VW", "A", tcaPlacaVeiculo, QStringLiteral("ABC-1234"), QStringLiteral("***-1234")},
        {"LEAP", "", tcaPlacaVeiculo, QStringLiteral("ABC 1D23"), QStringLiteral("***-1D23")},
        {"GM", "", tcaPlacaVeiculo, QStringLiteral("ABC-1234"), QStringLiteral("ABC-1234")},
        {"MITS", "", tcaChassi, QStringLiteral("9BWZZZ377VT004251"), QStringLiteral("9B************25*")},
        {"VW", "C", tcaChassi, QStringLiteral("9BWZZZ377VT004251"), QStringLiteral("9BWZZZ377VT004251")},
        {"FIAT", "", tcaChassi, QStringLiteral("9BWZZZ377VT004251"), QString()},
    };
    TAplicacao apl;
    for (const Caso &c : casos) {
        // Names the brand and the value of a failing case.
        SCOPED_TRACE(std::string(c.marca) + " " + c.valor.toStdString());
        // Both values are set on every pass, so no case inherits the previous case's brand.
        apl.SetTipoMarca(QString::fromLatin1(c.tipoMarca));
        apl.SetMarca(QString::fromLatin1(c.marca));
        EXPECT_EQ(RetornaAnonimizado(c.valor, c.tipo), c.esperado);
    }
}

TEST(Anonimizacao, NamesAndPlates)
{
    const QString nome = QStringLiteral("JOAO DA SILVA");
    // Depending on the brand, a name keeps its first word and the last word's initial, only its
    // first word, or its first word with the rest masked. Spaces at either end are ignored.
    EXPECT_EQ(AjustaNomeClienteLGPD(nome, QStringLiteral("MBB")), QStringLiteral("JOAO S."));
    EXPECT_EQ(AjustaNomeClienteLGPD(nome, QStringLiteral("GM")), QStringLiteral("JOAO"));
    EXPECT_EQ(AjustaNomeClienteLGPD(QStringLiteral("  JOAO DA SILVA"), QStringLiteral("GM")), QStringLiteral("JOAO"));
    EXPECT_EQ(AjustaNomeClienteLGPD(nome, QStringLiteral("AUDI")), QStringLiteral("JOAO ** *"));
    EXPECT_EQ(AjustaNomeClienteLGPD(QStringLiteral("JOSÉ ÁLVARO"), QStringLiteral("AUDI")), QStringLiteral("JOSÉ Á***"));
    EXPECT_EQ(AjustaNomeClienteLGPD(QStringLiteral("JOAO"), QStringLiteral("AUDI")), QStringLiteral("JOAO"));
    EXPECT_EQ(AjustaNomeClienteLGPD(QStringLiteral("JOAO SILVA  "), QStringLiteral("MBB")), QStringLiteral("JOAO S."));
    // The plate's first three characters become asterisks; a four-character value comes back
    // unchanged.
    EXPECT_EQ(AjustaPlacaLGPD(QStringLiteral("ABC1234")), QStringLiteral("***1234"));
    EXPECT_EQ(AjustaPlacaLGPD(QStringLiteral("1234")), QStringLiteral("1234"));
}
