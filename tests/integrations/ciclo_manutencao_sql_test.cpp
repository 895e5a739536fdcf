/*
 * Checks the SQL text that TCicloManutencaoSQL builds for each database kind, the filtered
 * selections with bound values that TSelecaoCiclo produces from a chassis or from brand, model and
 * table filters, and the parsing done by CodigoTabelaPeriodico. Every test builds its objects from
 * literals and compares strings or thrown messages, so no database connection is opened.
 */
#include "integrations/ciclo_manutencao_sql.h"
#include "platform/core/exception.h"

#include <gtest/gtest.h>

using namespace ombrexa;

namespace {

// The pieces every cycle statement shares differ by database kind; Firebird's run in the other tests.
TEST(CicloManutencaoSQL, MonthArithmeticAndMileageDateByDatabaseKind)
{
    // One row per database kind: the month arithmetic for placeholders N and D, the sale date for
    // alias B, and the rounded mileage-to-date expression expected inside the full statement.
    struct Caso {
        const char *banco;
        const char *meses;
        const char *venda;
        const char *kmArredondada;
    };
    const Caso casos[] = {
        {"ORACLE", "add_months(D, N)", "coalesce(B.DTA_PRIMEIRA_VENDA, B.DTA_VENDA)",
         "to_date(coalesce(B.DTA_PRIMEIRA_VENDA,B.DTA_VENDA) + (OFI_FICHA_PERIODICOS.KILOMETRAGEM / B.KM_MEDIA * 30),"
         "'dd-mm-yy')"},
        {"SQLSERVER", "dateadd(month, N, D)", "coalesce(B.DTA_PRIMEIRA_VENDA, B.DTA_VENDA)",
         "cast(coalesce(B.DTA_PRIMEIRA_VENDA,B.DTA_VENDA) + round(OFI_FICHA_PERIODICOS.KILOMETRAGEM / B.KM_MEDIA * "
         "30,0,1) as DATETIME)"},
        {"INTERBASE", "dateadd(month, N, D)",
         "coalesce(cast(B.DTA_PRIMEIRA_VENDA as date), cast(B.DTA_VENDA as date))",
         "cast(coalesce(cast(B.DTA_PRIMEIRA_VENDA as date),cast(B.DTA_VENDA as date)) + "
         "(OFI_FICHA_PERIODICOS.KILOMETRAGEM / B.KM_MEDIA * 30) as DATE)"},
    };
    for (const Caso &c : casos) {
        const TCicloManutencaoSQL sql(QLatin1String(c.banco));
        EXPECT_EQ(sql.SomaMeses(QStringLiteral("N"), QStringLiteral("D")), QLatin1String(c.meses)) << c.banco;
        EXPECT_EQ(sql.DataVenda(QStringLiteral("B")), QLatin1String(c.venda)) << c.banco;
        // The true argument asks for the rounded form; the last check of this test passes false
        // and expects no round( call from SQL Server.
        const QString km = sql.DataQuilometragem(true);
        // Checked with contains rather than equality because the expression sits inside the case
        // guards checked just below.
        EXPECT_TRUE(km.contains(QLatin1String(c.kmArredondada))) << c.banco << ": " << km.toStdString();
        // No average, or one that puts the mileage 10,000 days away, gives no date.
        EXPECT_TRUE(km.startsWith(QStringLiteral("case when B.KM_MEDIA > 0 then case when "
                                                 "(OFI_FICHA_PERIODICOS.KILOMETRAGEM / B.KM_MEDIA * 30) < 10000 then ")))
            << c.banco;
    }
    EXPECT_FALSE(TCicloManutencaoSQL(QStringLiteral("SQLSERVER")).DataQuilometragem(false).contains(QLatin1String("round(")));
}

TEST(CicloManutencaoSQL, SelectionBindsTheChassisOrTheFilters)
{
    const TCicloManutencaoSQL sql(QStringLiteral("INTERBASE"));
    // The apostrophe in CH'1 must come back unchanged among the values, because the chassis is
    // bound rather than spliced into the text; once a chassis is given, the brand FORD and the
    // code 10 add nothing to the filter.
    const TSelecaoCiclo porChassi(sql, QStringLiteral("CH'1"), QStringLiteral("FORD"), QString(), QString(), 10);
    EXPECT_EQ(porChassi.NaAgenda().texto, QStringLiteral("OFI_FICHA_PERIODICOS.CHASSI = ?"));
    EXPECT_EQ(porChassi.NaFicha().valores, QVariantList{QStringLiteral("CH'1")});
    EXPECT_EQ(porChassi.Filtros().texto, QStringLiteral(" and FICHA.CHASSI = ?"));

    // With no chassis, each non-empty filter adds one placeholder in a fixed order (brand, model,
    // table code), and the empty third string adds none, so the values are FORD, KA, 10.
    const TSelecaoCiclo porFiltros(sql, QString(), QStringLiteral("FORD"), QString(), QStringLiteral("KA"), 10);
    EXPECT_EQ(porFiltros.Filtros().texto, QStringLiteral(" and OCM.MARCA = ? and OCM.MODELO = ? and OCMA.ID_PERIODICO = ?"));
    EXPECT_EQ(porFiltros.NaAgenda().valores, (QVariantList{QStringLiteral("FORD"), QStringLiteral("KA"), 10}));
    EXPECT_TRUE(porFiltros.NaFicha().texto.startsWith(QStringLiteral("exists (select 1 from ")));
}

TEST(CicloManutencaoSQL, TableCodeIsAWholeNumberOrNothing)
{
    // A blank string yields no code and surrounding spaces are trimmed, so " 12 " gives 12.
    EXPECT_FALSE(CodigoTabelaPeriodico(QStringLiteral("  ")).has_value());
    EXPECT_EQ(CodigoTabelaPeriodico(QStringLiteral(" 12 ")), 12);
    // Each input has extra characters after or inside the number, and must throw an Exception
    // whose message quotes the rejected text.
    for (const char *invalido : {"12 or 1=1", "1.5", "abc", "12;"}) {
        try {
            CodigoTabelaPeriodico(QLatin1String(invalido));
            ADD_FAILURE() << invalido;
        } catch (const Exception &e) {
            EXPECT_TRUE(e.Message().contains(QLatin1String(invalido))) << e.what();
        }
    }
}

} // namespace
