/*
 * Tests numeric rounding and truncation, locale-aware number parsing, date arithmetic and
 * conversions, and small component helpers. Dia builds a TDateTime from local date and time parts
 * so each case can name its moments directly.
 */
#include "util/datas.h"
#include "util/numeros.h"
#include "util/vorn_utils_componentes.h"

#include "platform/core/exception.h"

#include "tests/support/impressao_qt.h"

#include <QLocale>
#include <gtest/gtest.h>

using namespace ombrexa;

namespace {

TDateTime Dia(int a, int m, int d, int h = 0, int mi = 0, int s = 0)
{
    return ToDateTime(QDateTime(QDate(a, m, d), QTime(h, mi, s)));
}

} // namespace

TEST(Arredonda, MeioCentavoSobe)
{
    // Arredonda rounds to the power of ten given by expoente, with halves rounding up. This holds
    // even where the binary double sits just below the half, as with 2.675 and 1.005. Exponent 2
    // rounds 140 to 100.
    struct {
        int expoente;
        double valor;
        double esperado;
    } casos[] = {
        {-2, 2.675, 2.68}, {-2, 1.005, 1.01}, {-2, 2.674, 2.67}, {-2, 0.125, 0.13}, {0, 2.5, 3}, {-1, 0.04, 0.0}, {2, 140.0, 100},
    };
    for (const auto &c : casos)
        EXPECT_DOUBLE_EQ(Arredonda(c.expoente, c.valor), c.esperado) << c.valor;
}

TEST(ArredondaABNT, Casos)
{
    struct {
        double valor;
        double esperado;
    } casos[] = {
        {2.345, 2.34}, {2.355, 2.36}, {2.3451, 2.35}, {2.344, 2.34}, {2.346, 2.35}, {-2.355, -2.36}, {-2.345, -2.34},
        {12.345, 12.34}, {0.0, 0.0}, {123.455, 123.46},
    };
    for (const auto &c : casos)
        EXPECT_DOUBLE_EQ(ArredondaABNT(2, c.valor, 0.00001), c.esperado) << c.valor;
}

TEST(TruncaDecimais, Casos)
{
    EXPECT_DOUBLE_EQ(TruncaDecimais(2, 1.239), 1.23);
    EXPECT_DOUBLE_EQ(TruncaDecimais(2, 1.2399), 1.24);
    EXPECT_DOUBLE_EQ(TruncaDecimais(2, -1.239), -1.23);
    EXPECT_DOUBLE_EQ(TruncaCasasDecimais(2, 1.239), 1.23);
    // TruncaDecimaisTexto cuts the digits of the printed value, so 1.2399 becomes 1.23 and
    // -0.98765 keeps three places as -0.987.
    EXPECT_DOUBLE_EQ(TruncaDecimaisTexto(2, 1.2399), 1.23);
    EXPECT_DOUBLE_EQ(TruncaDecimaisTexto(2, 7), 7.0);
    EXPECT_DOUBLE_EQ(TruncaDecimaisTexto(3, -0.98765), -0.987);
}

TEST(CalculaMediaMensal, Casos)
{
    EXPECT_EQ(CalculaMediaMensal(0, Dia(2024, 3, 1), Dia(2024, 1, 1)), 0);
    EXPECT_EQ(CalculaMediaMensal(90, Dia(2024, 3, 31), Dia(2024, 1, 1)), 30); // 90 days = 3 months
    EXPECT_EQ(CalculaMediaMensal(10, Dia(2024, 1, 10), Dia(2024, 1, 1)), 10); // under a month counts as one
    // With a zero end date, the total comes back unchanged, as a one-month average.
    EXPECT_EQ(CalculaMediaMensal(10, 0, Dia(2024, 1, 1)), 10);
    EXPECT_EQ(CalculaMediaMensal(5, Dia(2024, 3, 1), Dia(2024, 1, 1)), 2); // 60 days: 2.5 to the even 2
}

TEST(StrParaFloat, ConformeOLocal)
{
    const QLocale anterior;
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    // Under the Brazilian locale, the dot groups thousands and the comma marks decimals. An empty
    // string gives 0, and non-numeric text throws EConvertError.
    EXPECT_DOUBLE_EQ(StrParaFloat(QStringLiteral("1.234,56")), 1234.56);
    EXPECT_DOUBLE_EQ(StrParaFloat(QString()), 0.0);
    EXPECT_THROW(StrParaFloat(QStringLiteral("abc")), EConvertError);
    QLocale::setDefault(QLocale::c());
    EXPECT_DOUBLE_EQ(StrParaFloat(QStringLiteral("1,234.5")), 1234.5);
    QLocale::setDefault(anterior);
    // StrParaBoolean is case sensitive: True is accepted and true is not.
    EXPECT_TRUE(StrParaBoolean(QStringLiteral("True")));
    EXPECT_FALSE(StrParaBoolean(QStringLiteral("true")));
}

TEST(Datas, EnvoltoriosDaBibliotecaFechada)
{
    EXPECT_EQ(DataPSql(QStringLiteral("INTERBASE"), Dia(2024, 2, 29)), QStringLiteral("CAST('2024-02-29' AS DATE)"));
    EXPECT_EQ(DataHoraPSql(QStringLiteral("ORACLE"), Dia(2024, 2, 29, 8, 5, 1)),
              QStringLiteral("TO_DATE('29/02/2024 08:05:01','DD/MM/YYYY HH24:MI:SS')"));
    // Adding a month to a 31st clamps to the last day of the shorter month, leap years included.
    EXPECT_EQ(SomaMes(Dia(2024, 1, 31), 1), Dia(2024, 2, 29));
    EXPECT_EQ(PrimeiroDiaMes(Dia(2024, 2, 10, 13)), Dia(2024, 2, 1));
}

TEST(Datas, ConverteDataHoraXML)
{
    const QString f = QStringLiteral("yyyy/mm/dd hh:nn:ss");
    EXPECT_EQ(ConverteDataHoraXML(QStringLiteral("2024-01-31T10:20:30"), f), Dia(2024, 1, 31, 10, 20, 30));
    // A lowercase t separator is accepted and the zone offset is ignored, which leaves the clock
    // time as written. A date alone gives midnight.
    EXPECT_EQ(ConverteDataHoraXML(QStringLiteral("2024-01-31t10:20:30-03:00"), f), Dia(2024, 1, 31, 10, 20, 30));
    EXPECT_EQ(ConverteDataHoraXML(QStringLiteral("2024-01-31"), f), Dia(2024, 1, 31));
    const TDateTime antes = ToDateTime(QDateTime::currentDateTime());
    const TDateTime invalida = ConverteDataHoraXML(QStringLiteral("ontem"), f);
    // Unreadable text yields the current time, so the result is bounded by clock readings taken
    // just before and after, with a second of slack.
    EXPECT_GE(invalida, antes - 1.0 / 86400);
    EXPECT_LE(invalida, ToDateTime(QDateTime::currentDateTime()) + 1.0 / 86400);
}

TEST(Datas, NomeDiaSemana)
{
    EXPECT_EQ(NomeDiaSemana(1, Dia(2024, 6, 1)), QStringLiteral("Sábado"));
    EXPECT_EQ(NomeDiaSemana(1, Dia(2024, 6, 4)), QStringLiteral("Terça"));
    EXPECT_EQ(NomeDiaSemana(2, Dia(2024, 6, 5)), QStringLiteral("Miércoles"));
    // The first argument selects the language of the name, and 3 gives an empty string.
    EXPECT_EQ(NomeDiaSemana(3, Dia(2024, 6, 1)), QString());
}

TEST(VornUtilsComponentes, SomaMeses)
{
    using namespace VornUtilsComponentes;
    struct {
        TDateTime de;
        int meses;
        TDateTime para;
    } casos[] = {
        {Dia(2023, 1, 31), 1, Dia(2023, 2, 28)},  {Dia(2024, 1, 31), 1, Dia(2024, 2, 29)},
        {Dia(2024, 4, 30), -1, Dia(2024, 3, 31)}, {Dia(2024, 2, 28), -1, Dia(2024, 1, 31)},
        {Dia(2024, 4, 30), 1, Dia(2024, 5, 30)},  {Dia(2024, 1, 15), -13, Dia(2022, 12, 15)},
        {Dia(2024, 11, 15, 6), 2, Dia(2025, 1, 15, 6)},
    };
    for (const auto &c : casos)
        EXPECT_EQ(SomaMeses(c.meses, c.de), c.para) << DateOf(c.de).toString().toStdString() << " " << c.meses;
    // A leap day plus one year falls back to the last day of February.
    EXPECT_EQ(SomaAnos(1, Dia(2024, 2, 29)), Dia(2025, 2, 28));
    EXPECT_EQ(SomaAnos(-2, Dia(2024, 5, 10)), Dia(2022, 5, 10));
}

TEST(VornUtilsComponentes, AnosEDias)
{
    using namespace VornUtilsComponentes;
    EXPECT_FALSE(AnoBissexto(1900));
    EXPECT_TRUE(AnoBissexto(2000));
    EXPECT_TRUE(AnoBissexto(2024));
    EXPECT_EQ(DiasDoMes(2, 2024), 29);
    EXPECT_EQ(DiasDoMes(2, 2023), 28);
    EXPECT_EQ(DiasDoMes(4, 2023), 30);
    // Two-digit years pivot at 50: 49 maps to 2049 and 50 to 1950, while four-digit years pass
    // through unchanged.
    EXPECT_EQ(AnoDaData(ToDateTime(QDate(49, 5, 1))), 2049);
    EXPECT_EQ(AnoDaData(ToDateTime(QDate(50, 5, 1))), 1950);
    EXPECT_EQ(AnoDaData(Dia(2024, 5, 1)), 2024);
    // Accented letters lose their marks and the exclamation mark becomes a blank.
    EXPECT_EQ(VornUtilsComponentes::RemoveAcentos(QStringLiteral("Ação!")), QStringLiteral("Acao "));
    EXPECT_EQ(ContaCaracter(QStringLiteral("((a)(b))"), QLatin1Char('(')), 3);
}

TEST(VornUtilsComponentes, PintaLinhaZebrada)
{
    using namespace VornUtilsComponentes;
    struct {
        int registro;
        bool selecionada;
        bool pinta;
    } casos[] = {{2, false, true}, {3, false, false}, {2, true, false}};
    for (const auto &c : casos) {
        quint32 cor = 0;
        int desenhos = 0;
        EXPECT_EQ(PintaLinhaZebrada(c.registro, c.selecionada, [&](quint32 v) { cor = v; }, [&] { ++desenhos; }), c.pinta);
        EXPECT_EQ(cor, c.pinta ? 0xFFEFDFu : 0u);
        EXPECT_EQ(desenhos, c.pinta ? 1 : 0);
    }
}
