/*
 * Formats a double from a pattern of "0", "#" and "." using decimal digit strings, never
 * locale-aware printing. LePadrao reads the least count of integer digits and the decimals.
 * Escalado turns the absolute value into a rounded digit string scaled by those decimals.
 * AplicaPadraoNumerico then pads it, inserts the point and adds the sign.
 */
#include "platform/core/padrao_numerico.h"

#include "platform/core/exception.h"

#include <charconv>
#include <cmath>
#include <string>

namespace ombrexa {

namespace {

constexpr int kDigitosSignificativos = 18;

struct Padrao {
    int digitosInteiros = 0; // "0" before the point: the least count of integer digits
    int decimais = 0;
};

Padrao LePadrao(const QString &padrao)
{
    Padrao p;
    const qsizetype ponto = padrao.indexOf(u'.');
    const QString inteira = ponto < 0 ? padrao : padrao.left(ponto);
    // Only "0" before the point counts; every character after the point counts as a decimal, so
    // "#0.00" gives 1 and 2.
    p.digitosInteiros = static_cast<int>(inteira.count(u'0'));
    if (ponto >= 0)
        p.decimais = static_cast<int>(padrao.size() - ponto - 1);
    return p;
}

// The value times 10^decimais, rounded half away from zero on its first 18 significant digits, as decimal digits
// without sign ("" for zero).
std::string Escalado(double absoluto, int decimais)
{
    if (absoluto == 0.0)
        return {};
    char buffer[64];
    // Seventeen digits after the point in scientific form make 18 significant digits, e.g.
    // "2.50000000000000000e+00".
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, absoluto, std::chars_format::scientific,
                                 kDigitosSignificativos - 1);
    const std::string texto(buffer, r.ptr);
    const size_t e = texto.find('e');
    // Joins the first digit with the ones after the point, dropping the point itself.
    std::string digitos = texto.substr(0, 1) + texto.substr(2, e - 2);
    const int expoente = std::stoi(texto.substr(e + 1));
    // Digits kept: those down to 10^-decimais; the first digit stands for 10^expoente.
    const int mantidos = expoente + 1 + decimais;
    // With mantidos negative, the value is below half of the last place and becomes zero; with
    // mantidos 0, only the first digit decides: 0.006 with two decimals rounds up to "1", which is
    // 0.01.
    if (mantidos < 0)
        return {};
    std::string resultado;
    bool sobe = false;
    if (mantidos >= static_cast<int>(digitos.size())) {
        resultado = digitos + std::string(static_cast<size_t>(mantidos) - digitos.size(), '0');
    } else {
        resultado = digitos.substr(0, static_cast<size_t>(mantidos));
        // For example, 2.5 with no decimals: the exponent is 0, so one digit is kept, "2", and the
        // next digit is '5', so it becomes "3".
        sobe = digitos[static_cast<size_t>(mantidos)] >= '5';
    }
    if (sobe) {
        int i = static_cast<int>(resultado.size()) - 1;
        // The carry runs through trailing nines: "999" becomes "1000".
        while (i >= 0 && resultado[static_cast<size_t>(i)] == '9')
            resultado[static_cast<size_t>(i--)] = '0';
        if (i < 0)
            resultado.insert(resultado.begin(), '1');
        else
            ++resultado[static_cast<size_t>(i)];
    }
    const size_t primeiro = resultado.find_first_not_of('0');
    // Leading zeros are stripped, and a result of zeros alone gives "", the same as zero.
    return primeiro == std::string::npos ? std::string() : resultado.substr(primeiro);
}

} // namespace

QString AplicaPadraoNumerico(double valor, const QString &padrao)
{
    // Checked first, since to_chars would write "inf" or "nan" and no exponent would follow.
    if (!std::isfinite(valor))
        throw EConvertError(QStringLiteral("Valor numérico inválido (%1)").arg(valor));
    const Padrao p = LePadrao(padrao);
    std::string digitos = Escalado(std::fabs(valor), p.decimais);
    // The sign needs a nonzero result, so -0.001 with "0.00" gives "0.00", not "-0.00".
    const bool negativo = valor < 0 && !digitos.empty();
    const size_t minimo = static_cast<size_t>(p.digitosInteiros + p.decimais);
    // For example, 5 with "000.00" scales to "500", is padded to "00500" and is written "005.00".
    if (digitos.size() < minimo)
        digitos.insert(0, minimo - digitos.size(), '0');
    if (digitos.size() < static_cast<size_t>(p.decimais))
        digitos.insert(0, static_cast<size_t>(p.decimais) - digitos.size(), '0');
    std::string texto = digitos;
    // With no "0" before the point, a value below one has no integer digit: 0.05 with "#.00" gives
    // ".05".
    if (p.decimais > 0)
        texto.insert(texto.size() - static_cast<size_t>(p.decimais), 1, '.');
    if (negativo)
        texto.insert(0, 1, '-');
    return QString::fromLatin1(texto.data(), static_cast<qsizetype>(texto.size()));
}

} // namespace ombrexa
