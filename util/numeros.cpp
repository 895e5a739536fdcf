/*
 * Numeric helpers for money and quantities: several rounding and truncation variants over double,
 * a monthly average over a date span, and locale-aware conversion from text. Each function works
 * on its arguments alone, with no shared state.
 */
#include "util/numeros.h"

#include "platform/closed/vxutils01.h"
#include "platform/core/exception.h"

#include <QLocale>
#include <cmath>

namespace ombrexa {

double Arredonda(int expoente, double valor)
{
    const double p = std::pow(10.0, expoente);
    // With expoente -2, p is 0.01 and the nudge is 1e-6. 2.345 / 0.01 may come out as
    // 234.49999999999997; the nudge lifts it past 234.5, so nearbyint gives 235 and the result is
    // 2.35.
    const double q = valor / p + 0.0001 * p;
    return std::nearbyint(q) * p;
}

double ArredondaABNT(int casas, double valor, double tolerancia)
{
    const double p = std::pow(10.0, std::abs(casas));
    // The tens are split off: with valor 123.456 and casas 2, e is 12.3456, dezenas is 12 and g is
    // 345.6.
    const double e = std::fabs(valor) / 10.0;
    const double dezenas = std::trunc(e);
    // Units and decimals scaled to whole kept digits; the rounding to 9 decimals removes representation noise.
    const double g = std::round((e - dezenas) * 10.0 * p * 1e9) / 1e9;
    const double h = std::trunc(g);
    const double resto = g - h;
    // l is the next two digits: in the example, resto 0.6 gives l 60, so mantidos becomes 346 and
    // the result is 120 + 3.46 = 123.46.
    const int l = static_cast<int>(std::trunc(resto * 100.0 + 1e-9));
    double mantidos = h;
    if (l >= 51) {
        mantidos = h + 1;
    } else if (l == 50) {
        const bool impar = std::fmod(h, 2.0) != 0.0;
        // For resto 0.503, l is 50 and depoisDoCinco is 0.03, which is compared with tolerancia.
        const double depoisDoCinco = resto * 10.0 - std::trunc(resto * 10.0);
        if (impar || depoisDoCinco > tolerancia)
            mantidos = h + 1;
    }
    const double r = dezenas * 10.0 + mantidos / p;
    return valor < 0 ? -r : r;
}

double TruncaDecimais(int casas, double valor)
{
    const double absoluto = std::fabs(valor);
    const double inteiro = std::trunc(absoluto);
    // Formatting with casas + 1 digits rounds at that digit: with casas 2, 0.12996 becomes "0.130"
    // and is cut to "0.13". A fraction of 0.9996 becomes "1.000" and adds a whole unit.
    const QString fracao = QString::number(absoluto - inteiro, 'f', casas + 1);
    const qsizetype ponto = fracao.indexOf(QLatin1Char('.'));
    const double cortada = (ponto < 0 ? fracao : fracao.left(ponto + 1 + casas)).toDouble();
    const double r = inteiro + cortada;
    return valor < 0 ? -r : r;
}

double TruncaCasasDecimais(int casas, double valor)
{
    return TruncaDecimais(casas, valor);
}

double TruncaDecimaisTexto(int casas, double valor)
{
    // The 15-significant-digit form is used; scientific notation is redone in fixed form and
    // stripped of trailing zeros, so the cut below always sees plain digits.
    QString texto = QString::number(valor, 'g', 15);
    if (texto.contains(QLatin1Char('e'), Qt::CaseInsensitive)) {
        texto = QString::number(valor, 'f', 15);
        while (texto.contains(QLatin1Char('.')) && (texto.endsWith(QLatin1Char('0')) || texto.endsWith(QLatin1Char('.'))))
            texto.chop(1);
    }
    const qsizetype ponto = texto.indexOf(QLatin1Char('.'));
    const QString inteiro = ponto < 0 ? texto : texto.left(ponto);
    // mid cuts without rounding: "2.3456" with casas 2 keeps "34".
    const QString decimais = ponto < 0 ? QStringLiteral("0") : texto.mid(ponto + 1, casas);
    return (inteiro + QLatin1Char('.') + (decimais.isEmpty() ? QStringLiteral("0") : decimais)).toDouble();
}

qint64 CalculaMediaMensal(double quantidade, TDateTime data, TDateTime dataInicial)
{
    if (quantidade <= 0)
        return 0;
    // A data of 0 or less counts as no period. The absolute difference makes the order of the two
    // dates irrelevant.
    const double dias = data <= 0 ? 0.0 : std::trunc(std::fabs(data - dataInicial));
    // Fewer than 30 days count as one month; 90 units over 45 days is 1.5 months, giving 60.
    const double meses = std::max(1.0, dias >= 1 ? dias / 30.0 : 0.0);
    return static_cast<qint64>(std::nearbyint(quantidade / meses));
}

double StrParaFloat(const QString &texto)
{
    if (texto.isEmpty())
        return 0;
    const QLocale local;
    // The grouping character is taken as whichever of "." and "," is not the decimal point: with
    // ",", the text "1.234,5" is read as 1234.5.
    const QString agrupamento = local.decimalPoint() == QLatin1String(".") ? QStringLiteral(",") : QStringLiteral(".");
    bool ok = false;
    const double valor = local.toDouble(DLL_RetiraStrings(agrupamento, texto).trimmed(), &ok);
    if (!ok)
        throw EConvertError(QStringLiteral("'%1' não é um valor numérico válido.").arg(texto));
    return valor;
}

bool StrParaBoolean(const QString &texto)
{
    // Only the exact text "True" is true; "true" or "1" give false.
    return texto == QLatin1String("True");
}

} // namespace ombrexa
