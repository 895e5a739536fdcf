/*
 * Converts TDateTime day counts to and from dates, does month and year arithmetic, and formats SQL
 * date literals for each database kind, with no database access or session. Two private parsers
 * serve several exports. LeAnoMes reads "yyyymm" style texts and throws EConvertError on failure.
 * LeDiaMesAno reads day/month/year texts and answers an invalid QDate instead, so DLL_IsDate can
 * test without exceptions while DLL_DmaPAmd raises its own error. The helpers that shift dates
 * keep the time of day through ComHora.
 */
#include "platform/closed/vxutils01.h"

#include "platform/core/exception.h"

#include <QRegularExpression>
#include <cmath>

namespace ombrexa {

namespace {

// Database kinds are compared after trimming and upper-casing, so " oracle" selects the Oracle
// form.
QString Tipo(const QString &bancoDados)
{
    return bancoDados.trimmed().toUpper();
}

QDateTime Momento(TDateTime valor)
{
    return FromDateTime(valor);
}

// Puts the time of day of original onto a new date. The fraction is taken as a magnitude and
// subtracted for negative day counts, so times before the epoch keep their sign convention.
// Example: 10.25 moved to day 41 gives 41.25.
TDateTime ComHora(const QDate &dia, TDateTime original)
{
    const double fracao = std::fabs(original - std::trunc(original));
    const double dias = ToDateTime(dia);
    return dias >= 0 ? dias + fracao : dias - fracao;
}

// prefixo keeps the leading blanks of the text and separador the character between year and month,
// so the answer can be written back in the caller's form.
struct AnoMes {
    int ano = 0;
    int mes = 0;
    QString separador;
    QString prefixo;
};

AnoMes LeAnoMes(const QString &texto, bool aceitaDia)
{
    static const QRegularExpression formato(QStringLiteral("^(\\s*)(\\d{4})([/.\\-]?)(\\d{2})(\\d{2})?\\s*$"));
    const QRegularExpressionMatch m = formato.match(texto);
    AnoMes r;
    // A day part is rejected unless aceitaDia is set, and a month outside 1 to 12 falls through to
    // EConvertError.
    if (m.hasMatch() && (aceitaDia || m.captured(5).isEmpty())) {
        r.prefixo = m.captured(1);
        r.ano = m.captured(2).toInt();
        r.separador = m.captured(3);
        r.mes = m.captured(4).toInt();
        if (r.mes >= 1 && r.mes <= 12)
            return r;
    }
    throw EConvertError(QStringLiteral("'%1' não é um ano e mês válido.").arg(texto));
}

QDate LeDiaMesAno(const QString &texto)
{
    // The backreference forces the same separator twice, so "05/03-2024" does not match.
    static const QRegularExpression formato(QStringLiteral("^\\s*(\\d{1,2})([/.\\-])(\\d{1,2})\\2(\\d{2}|\\d{4})\\s*$"));
    const QRegularExpressionMatch m = formato.match(texto);
    if (!m.hasMatch())
        return {};
    int ano = m.captured(4).toInt();
    if (m.captured(4).size() == 2)
        ano += ano < 50 ? 2000 : 1900;
    // An impossible day or month gives an invalid QDate, which callers treat as not a date.
    return QDate(ano, m.captured(3).toInt(), m.captured(1).toInt());
}

} // namespace

QString DLL_DataPSql(const QString &bancoDados, TDateTime data)
{
    const QDate dia = DateOf(data);
    const QString tipo = Tipo(bancoDados);
    if (tipo == QLatin1String("ORACLE"))
        return QStringLiteral("TO_DATE('%1','DD/MM/YYYY')").arg(dia.toString(QStringLiteral("dd/MM/yyyy")));
    if (tipo == QLatin1String("INTERBASE"))
        return QStringLiteral("CAST('%1' AS DATE)").arg(dia.toString(Qt::ISODate));
    if (tipo == QLatin1String("DB2"))
        return QStringLiteral("DATE('%1')").arg(dia.toString(Qt::ISODate));
    if (tipo == QLatin1String("SQLSERVER"))
        return QStringLiteral("CONVERT(DATETIME, '%1', 112)").arg(dia.toString(QStringLiteral("yyyyMMdd")));
    return QStringLiteral("'%1'").arg(dia.toString(Qt::ISODate));
}

QString DLL_DataHoraPSql(const QString &bancoDados, TDateTime dataHora)
{
    // Seconds are the finest unit written; milliseconds are dropped in every form.
    const QDateTime m = Momento(dataHora);
    const QString iso = m.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    const QString tipo = Tipo(bancoDados);
    if (tipo == QLatin1String("ORACLE"))
        return QStringLiteral("TO_DATE('%1','DD/MM/YYYY HH24:MI:SS')")
            .arg(m.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")));
    if (tipo == QLatin1String("INTERBASE"))
        return QStringLiteral("CAST('%1' AS TIMESTAMP)").arg(iso);
    if (tipo == QLatin1String("DB2"))
        return QStringLiteral("TIMESTAMP('%1')").arg(iso);
    if (tipo == QLatin1String("SQLSERVER"))
        return QStringLiteral("CONVERT(DATETIME, '%1', 120)").arg(iso);
    return QStringLiteral("'%1'").arg(iso);
}

TDateTime DLL_SomaMes(TDateTime data, int meses)
{
    return ComHora(DateOf(data).addMonths(meses), data);
}

TDateTime DLL_SomaAno(TDateTime data, int anos)
{
    return ComHora(DateOf(data).addYears(anos), data);
}

QString DLL_SomaMesAnoMes(const QString &anoMes, int meses)
{
    const AnoMes am = LeAnoMes(anoMes, false);
    // Counts months from year zero so the carry into the year is plain integer division. Example:
    // "2023/11" plus 3 gives 24289, which is year 2024 and month 2, written "2024/02".
    const int total = am.ano * 12 + (am.mes - 1) + meses;
    const int ano = total / 12;
    const int mes = total % 12 + 1;
    return am.prefixo + QStringLiteral("%1").arg(ano, 4, 10, QLatin1Char('0')) + am.separador
        + QStringLiteral("%1").arg(mes, 2, 10, QLatin1Char('0'));
}

int DLL_DifMes(TDateTime dataFinal, TDateTime dataInicial)
{
    const QDate fim = DateOf(dataFinal);
    const QDate inicio = DateOf(dataInicial);
    int meses = (fim.year() - inicio.year()) * 12 + (fim.month() - inicio.month());
    // A month only counts once the day of the month has been reached again.
    if (meses > 0 && inicio.addMonths(meses) > fim)
        --meses;
    else if (meses < 0 && inicio.addMonths(meses) < fim)
        ++meses;
    return meses;
}

int DLL_DmaPAmd(const QString &data)
{
    const QDate dia = LeDiaMesAno(data);
    if (!dia.isValid())
        throw EConvertError(QStringLiteral("'%1' não é uma data válida.").arg(data));
    // Example: "5/3/2024" gives 20240305.
    return dia.year() * 10000 + dia.month() * 100 + dia.day();
}

QString DLL_AmPMesAno(const QString &anoMes)
{
    const AnoMes am = LeAnoMes(anoMes, true);
    return am.prefixo + QStringLiteral("%1").arg(am.mes, 2, 10, QLatin1Char('0')) + am.separador
        + QStringLiteral("%1").arg(am.ano, 4, 10, QLatin1Char('0'));
}

int DLL_Ano(TDateTime data)
{
    return DateOf(data).year();
}

int DLL_Mes(TDateTime data)
{
    return DateOf(data).month();
}

int DLL_Juliano(TDateTime data)
{
    // Julian day 0 fell on a Monday, so two days on make Saturday the multiple of seven.
    return static_cast<int>(DateOf(data).toJulianDay() + 2);
}

TDateTime DLL_PrimeiroDiaTdt(TDateTime data)
{
    const QDate dia = DateOf(data);
    return ToDateTime(QDate(dia.year(), dia.month(), 1));
}

TDateTime DLL_UltimoDiaTdt(TDateTime data)
{
    const QDate dia = DateOf(data);
    // The time of day is dropped here and in DLL_PrimeiroDiaTdt; daysInMonth makes February give
    // 28 or 29 by year.
    return ToDateTime(QDate(dia.year(), dia.month(), dia.daysInMonth()));
}

bool DLL_IsDate(const QString &texto)
{
    return LeDiaMesAno(texto).isValid();
}

bool DLL_IsNumber(const QString &texto)
{
    // Accepts "12", "12.", ",5" and "+3,14"; a text with two separators such as "1.000,00" is
    // rejected.
    static const QRegularExpression formato(QStringLiteral("^\\s*[+-]?(\\d+([.,]\\d*)?|[.,]\\d+)\\s*$"));
    return formato.match(texto).hasMatch();
}

int DLL_NumStr(const QString &texto, QChar caractere)
{
    return static_cast<int>(texto.count(caractere));
}

QString DLL_RetiraStrings(const QString &parte, const QString &texto)
{
    // An empty part returns the text unchanged; otherwise every case-sensitive occurrence is
    // removed.
    if (parte.isEmpty())
        return texto;
    QString r = texto;
    return r.remove(parte, Qt::CaseSensitive);
}

} // namespace ombrexa
