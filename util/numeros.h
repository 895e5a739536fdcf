#pragma once

#include "platform/core/datetime.h"

#include <QString>

namespace ombrexa {

// Rounds to a multiple of 10^expoente (-2 for cents): 0.0001 of the unit is added before rounding half to even,
// so an exact half cent of a positive value goes up.
double Arredonda(int expoente, double valor);
// Rounding to casas decimals by the ABNT rule: a following 50 goes to the even digit unless the digits after the
// 5 exceed the tolerance; the sign stays.
double ArredondaABNT(int casas, double valor, double tolerancia);
// The value cut after casas decimals, its fraction first formatted with one decimal more (which rounds there).
double TruncaDecimais(int casas, double valor);
double TruncaCasasDecimais(int casas, double valor);
// The value cut after casas decimals through its shortest text form (no rounding).
double TruncaDecimaisTexto(int casas, double valor);
// The quantity per month over the period between the dates (days / 30, at least one month), rounded half to
// even; 0 for a quantity of 0 or less.
qint64 CalculaMediaMensal(double quantidade, TDateTime data, TDateTime dataInicial);
// 0 for an empty text; otherwise the number in the process locale with its grouping character removed. A text
// that is not a number raises EConvertError.
double StrParaFloat(const QString &texto);
bool StrParaBoolean(const QString &texto);

} // namespace ombrexa
