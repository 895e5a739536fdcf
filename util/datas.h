#pragma once

#include "platform/core/datetime.h"

#include <QString>

namespace ombrexa {

// Wrappers of the closed utilities library (see platform/closed/vxutils01.h and cifra.h).
QString DataPSql(const QString &bancoDados, TDateTime data);
QString DataHoraPSql(const QString &bancoDados, TDateTime dataHora);
TDateTime SomaMes(TDateTime data, int meses);
TDateTime SomaAno(TDateTime data, int anos);
QString SomaMesAnoMes(const QString &anoMes, int meses);
int DifMes(TDateTime dataFinal, TDateTime dataInicial);
int DmaPAmd(const QString &data);
QString AmPMesAno(const QString &anoMes);
int Ano(TDateTime data);
int Mes(TDateTime data);
int Juliano(TDateTime data);
TDateTime PrimeiroDiaTdt(TDateTime data);
TDateTime UltimoDiaTdt(TDateTime data);
bool IsDate(const QString &texto);
bool IsNumber(const QString &texto);
QString RetiraStrings(const QString &parte, const QString &texto);
QString Cript(const QString &texto);
QString DeCript(const QString &cifrado);

// A date-time of an XML document ("2024-01-31T10:20:30", "T" in either case) read with the given format in the
// platform's notation (callers pass "yyyy/mm/dd hh:nn:ss", "/" standing for the date separator "-"). A text that
// does not convert gives the current date and time. A trailing time-zone offset ("-03:00", "Z") is ignored: the
// wall time as written is kept.
TDateTime ConverteDataHoraXML(const QString &texto, const QString &formato);
// Day 1 of the date's month, without time.
TDateTime PrimeiroDiaMes(TDateTime data);
// Weekday name: tipo 1 Portuguese, 2 Spanish; any other kind gives an empty text.
QString NomeDiaSemana(int tipo, TDateTime data);

} // namespace ombrexa
