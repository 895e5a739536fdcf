/*
 * Tests AplicaPadraoNumerico, which formats a double by a pattern of digit places. The table fixes
 * rounding of halves away from zero, zero padding, growth past the pattern's width, and that a
 * result rounding to zero prints no minus sign. The output must not change under a Portuguese
 * locale, and non-finite values throw EConvertError.
 */
#include "platform/core/exception.h"
#include "platform/core/padrao_numerico.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <clocale>
#include <limits>

using namespace ombrexa;

namespace {

struct Caso {
    double valor;
    const char *padrao;
    const char *esperado;
};

// Traces: 2.5 under "0" gives 3 and -2.5 gives -3; 99.995 carries into a new digit as 100.00; 123
// under "00" keeps all its digits.
const Caso kCasos[] = {
    {1234.5, "0.00", "1234.50"},
    {0.125, "0.00", "0.13"},
    {1.005, "0.00", "1.00"}, // the stored double lies just below 1.005
    {7, "00000000", "00000007"},
    {1234, "00000000", "00001234"},
    {123, "00", "123"},
    {2.5, "0", "3"},
    {-2.5, "0", "-3"},
    {-2, "0.00", "-2.00"},
    {12.3456, "0.000", "12.346"},
    {0.0004, "0.00", "0.00"},
    {-0.0004, "0.00", "0.00"},
    {99.995, "0.00", "100.00"},
    {9.9999, "0", "10"},
    {0, "##############0", "0"},
    {3, "##############0", "3"},
    {1234567890123.0, "0.00", "1234567890123.00"},
    {0.1, "0.0000000000", "0.1000000000"},
    {1e-12, "0.0000000000", "0.0000000000"},
    {5, "0000000", "0000005"},
};

void ConfereTabela()
{
    for (const Caso &c : kCasos)
        EXPECT_EQ(AplicaPadraoNumerico(c.valor, QString::fromLatin1(c.padrao)), QString::fromLatin1(c.esperado))
            << c.valor << " " << c.padrao;
}

} // namespace

TEST(AplicaPadraoNumerico, AppliesPatternsRoundingHalvesAwayFromZero)
{
    ConfereTabela();
}

TEST(AplicaPadraoNumerico, IgnoresAPortugueseDefaultLocale)
{
    // Both Qt's default locale and the C library's LC_NUMERIC are switched, since either could put
    // a comma in the output; both are restored after the table.
    const QLocale anterior;
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    const char *anteriorC = std::setlocale(LC_NUMERIC, nullptr);
    // setlocale may return null; "C" is then restored.
    const std::string salvo = anteriorC ? anteriorC : "C";
    // Whichever Portuguese locale the machine has; the C library then writes "," in printf.
    if (!std::setlocale(LC_NUMERIC, "pt_BR.UTF-8"))
        std::setlocale(LC_NUMERIC, "pt_BR");
    ConfereTabela();
    std::setlocale(LC_NUMERIC, salvo.c_str());
    QLocale::setDefault(anterior);
}

TEST(AplicaPadraoNumerico, RefusesNonFiniteValues)
{
    for (double v : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                     -std::numeric_limits<double>::infinity()})
        EXPECT_THROW(AplicaPadraoNumerico(v, QStringLiteral("0.00")), EConvertError) << v;
}
