/*
 * Turns NF-e element texts into numbers and dates with hand-written scanners: LeDigitos,
 * LeCaractere and LeData move one shared position through the text and report failure, and each
 * public conversion then checks how much of the text was used. Numbers are checked against a plain
 * decimal grammar before std::from_chars converts them, with Qt's conversion as the fallback.
 * Failures give the caller's default or 0, except InteiroNFeEstrito, which throws.
 */
#include "nfe/conversoes_nfe.h"

#include "util/texto.h"

#include "platform/core/exception.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

#include <charconv>
#include <cmath>

namespace ombrexa {

namespace {

bool EhDigito(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// Reads digits from `pos`; false when there is none or more than `maximo`.
bool LeDigitos(const QString &texto, qsizetype &pos, int maximo, int &valor)
{
    const qsizetype inicio = pos;
    valor = 0;
    // maximo is an upper bound, not a required width: "2024-3-5" still reads month 3 and day 5.
    while (pos < texto.size() && EhDigito(texto.at(pos)) && pos - inicio < maximo) {
        valor = valor * 10 + (texto.at(pos).unicode() - u'0');
        ++pos;
    }
    // A digit left over fails the read, so a five-digit year such as "20245" is refused rather
    // than split.
    return pos > inicio && (pos >= texto.size() || !EhDigito(texto.at(pos)));
}

bool LeCaractere(const QString &texto, qsizetype &pos, QChar c)
{
    if (pos >= texto.size() || texto.at(pos) != c)
        return false;
    ++pos;
    return true;
}

// A date year-month-day from `pos`; the position ends after the day.
bool LeData(const QString &texto, qsizetype &pos, QDate &data)
{
    int ano = 0, mes = 0, dia = 0;
    if (!LeDigitos(texto, pos, 4, ano) || !LeCaractere(texto, pos, u'-') || !LeDigitos(texto, pos, 2, mes)
        || !LeCaractere(texto, pos, u'-') || !LeDigitos(texto, pos, 2, dia))
        return false;
    // QDate rejects impossible days, so "2023-02-30" fails here.
    data = QDate(ano, mes, dia);
    return data.isValid();
}

} // namespace

double NumeroNFe(const QString &texto, double padrao)
{
    const QStringView t = QStringView(texto).trimmed();
    // Only an optional sign, digits, one "." and an exponent: no group separators, no "inf" or "nan".
    qsizetype i = 0;
    if (i < t.size() && (t.at(i) == u'+' || t.at(i) == u'-'))
        ++i;
    bool digitos = false;
    while (i < t.size() && EhDigito(t.at(i))) { ++i; digitos = true; }
    if (i < t.size() && t.at(i) == u'.') {
        ++i;
        while (i < t.size() && EhDigito(t.at(i))) { ++i; digitos = true; }
    }
    // A sign alone or a lone "." has no digits and gives padrao.
    if (!digitos)
        return padrao;
    if (i < t.size() && (t.at(i) == u'e' || t.at(i) == u'E')) {
        ++i;
        if (i < t.size() && (t.at(i) == u'+' || t.at(i) == u'-'))
            ++i;
        const qsizetype inicioExpoente = i;
        while (i < t.size() && EhDigito(t.at(i)))
            ++i;
        if (i == inicioExpoente)
            return padrao;
    }
    if (i != t.size())
        return padrao;
    // The text is plain ASCII by now: convert it without the locale-aware path, exactly rounded all the same.
    char buffer[64];
    // from_chars accepts a leading "-" but not "+", so a plus sign is left out of the copy.
    const qsizetype inicio = t.at(0) == u'+' ? 1 : 0;
    double valor = 0;
    bool convertido = false;
    if (t.size() - inicio < qsizetype(sizeof buffer)) {
        qsizetype n = 0;
        for (qsizetype k = inicio; k < t.size(); ++k)
            buffer[n++] = static_cast<char>(t.at(k).unicode());
        const auto [fim, erro] = std::from_chars(buffer, buffer + n, valor);
        convertido = erro == std::errc() && fim == buffer + n;
    }
    // Long texts and values out of range keep the general conversion's answer.
    if (!convertido) {
        bool ok = false;
        valor = t.toDouble(&ok);
        if (!ok)
            return padrao;
    }
    // Non-finite results still give padrao.
    return std::isfinite(valor) ? valor : padrao;
}

int InteiroNFe(const QString &texto, int padrao)
{
    bool ok = false;
    const int valor = QStringView(texto).trimmed().toInt(&ok, 10);
    return ok ? valor : padrao;
}

int InteiroNFeEstrito(const QString &texto)
{
    bool ok = false;
    const int valor = texto.trimmed().toInt(&ok, 10);
    if (!ok)
        throw EConvertError(QStringLiteral("'%1' não é um valor inteiro válido").arg(texto));
    return valor;
}

TDateTime DataNFe(const QString &texto)
{
    const QString t = texto.trimmed();
    qsizetype pos = 0;
    QDate data;
    // The whole text must be used, so "2024-03-15T10:00:00" gives 0.
    if (!LeData(t, pos, data) || pos != t.size())
        return 0;
    return ToDateTime(data);
}

TDateTime DataHoraNFe(const QString &texto)
{
    const QString t = texto.trimmed();
    qsizetype pos = 0;
    QDate data;
    if (!LeData(t, pos, data))
        return 0;
    // Any non-digits after the date are skipped: in "2024-03-15T10:20:30-03:00" the "T" is passed
    // over, 10:20:30 is read and "-03:00" is left unread.
    while (pos < t.size() && !EhDigito(t.at(pos)))
        ++pos;
    if (pos >= t.size())
        return ToDateTime(data);
    int hora = 0, minuto = 0, segundo = 0;
    if (!LeDigitos(t, pos, 2, hora) || !LeCaractere(t, pos, u':') || !LeDigitos(t, pos, 2, minuto))
        return 0;
    // Seconds are optional, so "10:20" reads as 10:20:00; a ":" with no digits after it fails.
    if (LeCaractere(t, pos, u':') && !LeDigitos(t, pos, 2, segundo))
        return 0;
    const QTime hms(hora, minuto, segundo);
    if (!hms.isValid())
        return 0;
    return ToDateTime(QDateTime(data, hms, Qt::UTC));
}

QString AparadoNFe(const QString &texto)
{
    return TrimControle(texto);
}

} // namespace ombrexa
