/*
 * Exposes date, number and text helpers of the platform library under local names. It adds
 * Qt-based ones for parsing XML date-times against the platform's format, the first day of a month
 * and a weekday name. ConverteDataHoraXML relies on FormatoQt to turn the platform's notation into
 * Qt's before parsing.
 */
#include "util/datas.h"

#include "platform/closed/cifra.h"
#include "platform/closed/vxutils01.h"

#include <QRegularExpression>
#include <QStringList>

namespace ombrexa {

// Each of these passes its arguments to the platform function of the same name with a DLL_ prefix
// and returns its result unchanged.
QString DataPSql(const QString &bancoDados, TDateTime data) { return DLL_DataPSql(bancoDados, data); }
QString DataHoraPSql(const QString &bancoDados, TDateTime dataHora) { return DLL_DataHoraPSql(bancoDados, dataHora); }
TDateTime SomaMes(TDateTime data, int meses) { return DLL_SomaMes(data, meses); }
TDateTime SomaAno(TDateTime data, int anos) { return DLL_SomaAno(data, anos); }
QString SomaMesAnoMes(const QString &anoMes, int meses) { return DLL_SomaMesAnoMes(anoMes, meses); }
int DifMes(TDateTime dataFinal, TDateTime dataInicial) { return DLL_DifMes(dataFinal, dataInicial); }
int DmaPAmd(const QString &data) { return DLL_DmaPAmd(data); }
QString AmPMesAno(const QString &anoMes) { return DLL_AmPMesAno(anoMes); }
int Ano(TDateTime data) { return DLL_Ano(data); }
int Mes(TDateTime data) { return DLL_Mes(data); }
int Juliano(TDateTime data) { return DLL_Juliano(data); }
TDateTime PrimeiroDiaTdt(TDateTime data) { return DLL_PrimeiroDiaTdt(data); }
TDateTime UltimoDiaTdt(TDateTime data) { return DLL_UltimoDiaTdt(data); }
bool IsDate(const QString &texto) { return DLL_IsDate(texto); }
bool IsNumber(const QString &texto) { return DLL_IsNumber(texto); }
QString RetiraStrings(const QString &parte, const QString &texto) { return DLL_RetiraStrings(parte, texto); }
QString Cript(const QString &texto) { return DLL_Cript(texto); }
QString DeCript(const QString &cifrado) { return DLL_DeCript(cifrado); }

namespace {

// The platform's date-time format ("yyyy/mm/dd hh:nn:ss") in Qt's notation, "/" becoming the separator given.
QString FormatoQt(const QString &formato, QChar separador)
{
    QString r;
    bool depoisDeHora = false;
    for (qsizetype i = 0; i < formato.size();) {
        const QChar c = formato[i].toLower();
        // Runs of one letter, without regard to case, are translated together: "yyyy/mm/dd
        // hh:nn:ss" with "-" becomes "yyyy-MM-dd HH:mm:ss".
        qsizetype n = 1;
        while (i + n < formato.size() && formato[i + n].toLower() == c)
            ++n;
        // An "m" run means the month until an hour run has been seen, and minutes after it, so
        // "hh:mm" gives "HH:mm"; a later day or year run resets this.
        if (c == QLatin1Char('m')) {
            r += QString(n, depoisDeHora ? QLatin1Char('m') : QLatin1Char('M'));
        } else if (c == QLatin1Char('n')) {
            r += QString(n, QLatin1Char('m'));
        } else if (c == QLatin1Char('h')) {
            r += QString(n, QLatin1Char('H'));
            depoisDeHora = true;
        } else if (c == QLatin1Char('/')) {
            r += QString(n, separador);
        } else if (c == QLatin1Char('y') || c == QLatin1Char('d') || c == QLatin1Char('s') || c == QLatin1Char('z')) {
            // Kept as the lowered letter, so "DD" also gives "dd".
            r += QString(n, c);
            depoisDeHora = depoisDeHora && c != QLatin1Char('d') && c != QLatin1Char('y');
        } else {
            r += formato.mid(i, n);
        }
        i += n;
    }
    return r;
}

} // namespace

TDateTime ConverteDataHoraXML(const QString &texto, const QString &formato)
{
    QString t = texto;
    // Every T, in either case, becomes a blank, joining an ISO date and time with the blank the
    // format places between them.
    t.replace(QLatin1Char('T'), QLatin1Char(' '));
    t.replace(QLatin1Char('t'), QLatin1Char(' '));
    t = t.trimmed();
    static const QRegularExpression fuso(QStringLiteral("(Z|z|[+-]\\d{2}:?\\d{2})$"));
    const QRegularExpressionMatch m = fuso.match(t);
    // An offset only follows a time; a date alone keeps its last field.
    if (m.hasMatch() && t.contains(QLatin1Char(':')) && t.size() > m.capturedLength())
        t = t.left(m.capturedStart()).trimmed();

    const QString qt = FormatoQt(formato, QLatin1Char('-'));
    QDateTime valor = QDateTime::fromString(t, qt);
    if (!valor.isValid()) {
        // Retries with only the date part of the format (the part before its first blank) and uses
        // midnight for the time.
        const QString soData = qt.section(QLatin1Char(' '), 0, 0);
        const QDate dia = QDate::fromString(t, soData);
        if (dia.isValid())
            valor = QDateTime(dia, QTime(0, 0));
    }
    // Text that matches neither form yields the current date and time rather than an error.
    if (!valor.isValid())
        return ToDateTime(QDateTime::currentDateTime());
    return ToDateTime(valor);
}

TDateTime PrimeiroDiaMes(TDateTime data)
{
    const QDate dia = DateOf(data);
    // Only the year and month are taken, so the time of day in data is not carried over.
    return ToDateTime(QDate(dia.year(), dia.month(), 1));
}

QString NomeDiaSemana(int tipo, TDateTime data)
{
    static const QStringList portugues = {QStringLiteral("Sábado"), QStringLiteral("Domingo"), QStringLiteral("Segunda"),
                                          QStringLiteral("Terça"), QStringLiteral("Quarta"), QStringLiteral("Quinta"),
                                          QStringLiteral("Sexta")};
    static const QStringList espanhol = {QStringLiteral("Sábado"), QStringLiteral("Domingo"), QStringLiteral("Lunes"),
                                         QStringLiteral("Martes"), QStringLiteral("Miércoles"), QStringLiteral("Jueves"),
                                         QStringLiteral("Viernes")};
    // Index 0 is the first name in each list; a tipo other than 1 or 2 gives an empty text.
    const int dia = Juliano(data) % 7;
    if (tipo == 1)
        return portugues.at(dia);
    if (tipo == 2)
        return espanhol.at(dia);
    return {};
}

} // namespace ombrexa
