#pragma once

#include "platform/core/datetime.h"

#include <QString>

namespace ombrexa {

// Stand-in for the maker's closed utilities library: date arithmetic, SQL date literals per database kind,
// number and text tests. Dates are TDateTime day counts. Texts that cannot be read as the expected date or
// year-month raise EConvertError with a Portuguese message.

// SQL literal of a date (time dropped) or a date-time (to the second) for the database kind "ORACLE",
// "INTERBASE", "DB2" or "SQLSERVER" (any case, blanks around ignored). Any other kind gets the quoted ISO form.
QString DLL_DataPSql(const QString &bancoDados, TDateTime data);
QString DLL_DataHoraPSql(const QString &bancoDados, TDateTime dataHora);

// Month and year arithmetic; the day is lowered to the last day of the target month and the time is kept.
TDateTime DLL_SomaMes(TDateTime data, int meses);
TDateTime DLL_SomaAno(TDateTime data, int anos);
// "yyyymm", "yyyy/mm" (or "-", "."): the same form that many months later.
QString DLL_SomaMesAnoMes(const QString &anoMes, int meses);
// Whole months from the second date to the first (negative when the first is earlier).
int DLL_DifMes(TDateTime dataFinal, TDateTime dataInicial);
// "dd/mm/yyyy" (or "-", ".") as the integer yyyymmdd.
int DLL_DmaPAmd(const QString &data);
// "yyyymm", "yyyymmdd" or "yyyy/mm" as "mmyyyy" or "mm/yyyy" (separator kept, leading blanks kept).
QString DLL_AmPMesAno(const QString &anoMes);
int DLL_Ano(TDateTime data);
int DLL_Mes(TDateTime data);
// A day number whose remainder by 7 is 0 on a Saturday, 1 on a Sunday ... 6 on a Friday.
int DLL_Juliano(TDateTime data);
TDateTime DLL_PrimeiroDiaTdt(TDateTime data);
TDateTime DLL_UltimoDiaTdt(TDateTime data);
// A date written day/month/year ("/", "-" or "." between, two- or four-digit year).
bool DLL_IsDate(const QString &texto);
// An optionally signed decimal number with "," or "." as decimal separator.
bool DLL_IsNumber(const QString &texto);
int DLL_NumStr(const QString &texto, QChar caractere);
QString DLL_RetiraStrings(const QString &parte, const QString &texto);

} // namespace ombrexa
