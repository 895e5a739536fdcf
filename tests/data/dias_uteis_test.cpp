/*
 * Tests the working-day counts: month totals, where a type "N" day weighs 1 and half-day types "1"
 * and "2" weigh the branch's VALOR_MEIO_TURNO, ranges spanning months, single days, and minutes of
 * holidays up to the processing day. The fixture seeds a half-day value of 0.5 for branch 2 and
 * offers a member Dia that writes one calendar row, with Marco filling a whole month from it.
 * Missing calendars are reported as error dialogs for month queries but not for ranges.
 */
#include "data/dm_geral.h"
#include "data/dm_geral_server.h"
#include "platform/core/exception.h"
#include "tests/data/apoio_dados.h"

#include <QDate>

using namespace ombrexa;

namespace {
// Builds a TDateTime at the given hour and minute; inside the fixture the member Dia hides it, so
// the tests call it as ::Dia.
TDateTime Dia(int ano, int mes, int dia, int hora = 0, int minuto = 0)
{
    return ToDateTime(QDateTime(QDate(ano, mes, dia), QTime(hora, minuto)));
}
} // namespace

class DiasUteis : public teste::AmbienteDados {
protected:
    void SetUp() override
    {
        AmbienteDados::SetUp();
        banco.Executa(QStringLiteral("insert into GER_DBVERSAO (VERSAO, ATUALIZADO) values ('5.19', 'S');insert into "
                                     "PEC_PARAMETRO (EMPRESA, REVENDA, VALOR_MEIO_TURNO) values (1, 2, 0.5);"));
        ASSERT_TRUE(Inicia().ok);
    }

    // Writes one GER_CALENDARIO row for company 1; a missing holiday kind is written as SQL null,
    // and the branch defaults to 2.
    void Dia(int ano, int mes, int dia, const char *tipo, const char *feriado = nullptr, int revenda = 2)
    {
        banco.Executa(QStringLiteral("insert into GER_CALENDARIO (EMPRESA, REVENDA, DTA_CALENDARIO, TIPO_DA_DATA, "
                                     "TIPO_FERIADO) values (1, %1, '%2', '%3', %4);")
                          .arg(revenda)
                          .arg(QDate(ano, mes, dia).toString(Qt::ISODate), QLatin1String(tipo),
                               feriado ? QStringLiteral("'%1'").arg(QLatin1String(feriado)) : QStringLiteral("null")));
    }

    // March 2025: 20 working days, two half days of each kind ("1" twice, "2"
    // once) and the rest off.
    void Marco()
    {
        // Days 1–20 are "N", days 21 and 22 are "1", day 23 is "2" and days 24–31 are "F".
        int dia = 1;
        for (int i = 0; i < 20; ++i)
            Dia(2025, 3, dia++, "N");
        Dia(2025, 3, dia++, "1");
        Dia(2025, 3, dia++, "1");
        Dia(2025, 3, dia++, "2");
        while (dia <= 31)
            Dia(2025, 3, dia++, "F");
    }
};

TEST_F(DiasUteis, MonthCountsHalfDaysByTheBranchValue)
{
    Marco();
    // 20 whole days + 3 half days × 0.5 = 21.5, through both the current-branch and the explicit
    // company-and-branch calls.
    EXPECT_DOUBLE_EQ(dmGeral->DiasUteis(3, 2025), 21.5);
    EXPECT_DOUBLE_EQ(dmGeral->DiasUteisEmpRev(1, 2, 3, 2025), 21.5);
    EXPECT_TRUE(dialogos.Registros().empty());
    // Without a parameter row a half day counts nothing.
    Dia(2025, 3, 3, "N", nullptr, 5);
    Dia(2025, 3, 4, "1", nullptr, 5);
    EXPECT_DOUBLE_EQ(dmGeral->DiasUteisEmpRev(1, 5, 3, 2025), 1);
}

TEST_F(DiasUteis, MonthWithoutCalendarIsReportedWithItsCompanyAndBranch)
{
    // Each pair chooses the current-branch call or the explicit one, with the company and branch
    // text the message shows for it: "12" for the first and "1.2" for the second.
    const std::pair<bool, const char *> casos[] = {{true, "12"}, {false, "1.2"}};
    for (const auto &[atual, texto] : casos) {
        dialogos.Limpa();
        // April has no calendar rows, so both calls answer 0 and raise one error dialog.
        const double dias = atual ? dmGeral->DiasUteis(4, 2025) : dmGeral->DiasUteisEmpRev(1, 2, 4, 2025);
        EXPECT_DOUBLE_EQ(dias, 0);
        ASSERT_EQ(dialogos.Registros().size(), 1u);
        EXPECT_EQ(dialogos.Registros()[0].tipo, TMsgDlgType::mtError);
        EXPECT_EQ(dialogos.Registros()[0].texto,
                  QStringLiteral("[Erro 2043] Emp/Rev/Mes/Ano [%1] [4] [2025] não possui calendário "
                                 "definido.\r\nDefinir em Configuração > Cadastros > Calendário.")
                      .arg(QLatin1String(texto)));
    }
}

TEST_F(DiasUteis, RangeOverTwoMonthsCountsOnlyItsDays)
{
    Marco();
    for (int d = 1; d <= 30; ++d)
        Dia(2025, 4, d, d <= 10 ? "N" : "F");
    // From March 15 (days 15-20 "N", 21-22 "1", 23 "2", rest off) to April 10
    // (ten "N").
    EXPECT_DOUBLE_EQ(dmGeral->DiasUteis(::Dia(2025, 3, 15), ::Dia(2025, 4, 10)), 6 + 1.5 + 10);
    // A range that starts and ends on the same day counts that day.
    EXPECT_DOUBLE_EQ(dmGeral->DiasUteis(::Dia(2025, 4, 10), ::Dia(2025, 4, 10)), 1);
    // May has no calendar at all: the whole range answers 0, without a message.
    EXPECT_DOUBLE_EQ(dmGeral->DiasUteis(::Dia(2025, 4, 1), ::Dia(2025, 5, 2)), 0);
    EXPECT_TRUE(dialogos.Registros().empty());
}

TEST_F(DiasUteis, OneDayWeighsByItsType)
{
    Dia(2025, 6, 2, "N");
    Dia(2025, 6, 3, "2");
    Dia(2025, 6, 4, "X");
    // An unknown type such as "X" weighs 0, and so does a day with no calendar row (day 5).
    const std::pair<int, double> casos[] = {{2, 1}, {3, 0.5}, {4, 0}, {5, 0}};
    for (const auto &[dia, peso] : casos)
        EXPECT_DOUBLE_EQ(dmGeral->DiasUteis(::Dia(2025, 6, dia)), peso) << dia;
    // DiasUteisC takes the date as text; one that cannot be parsed raises EConvertError.
    EXPECT_THROW(dmGeralServer->DiasUteisC(QStringLiteral("32/13/2025")), EConvertError);
}

TEST_F(DiasUteis, HolidayMinutesAndTheProcessingDay)
{
    Dia(2025, 9, 1, "F");
    Dia(2025, 9, 2, "1"); // a half day counts a whole day of minutes here
    Dia(2025, 9, 3, "F", "R");
    Dia(2025, 9, 4, "N");
    apl.SetDataProcessamento(::Dia(2025, 10, 1));
    // 4320 = 3 × 1440 minutes: days 1 and 3 are off and the half day 2 counts whole, while day 4
    // is a working day.
    EXPECT_EQ(dmGeral->NroFeriados(::Dia(2025, 9, 1), ::Dia(2025, 9, 30)), 4320);

    // Only national holidays: the regional one drops out.
    banco.Executa(QStringLiteral("insert into CAC_PARAMETRO (EMPRESA, REVENDA, FERIADO_NACIONAL) values (1, 2, 'S');"));
    // With only national holidays counted, the regional day 3 drops out: 2 × 1440 = 2880.
    EXPECT_EQ(dmGeral->NroFeriados(::Dia(2025, 9, 1), ::Dia(2025, 9, 30)), 2880);

    // The processing day ends the range at 18:00: 5 h 59 min of it are taken off.
    apl.SetDataProcessamento(::Dia(2025, 9, 2));
    // 2880 − 359 = 2521 minutes when the processing day is the last day of the range.
    EXPECT_EQ(dmGeral->NroFeriados(::Dia(2025, 9, 1), ::Dia(2025, 9, 2, 18, 0)), 2880 - 359);
}
