#pragma once

#include "platform/core/datetime.h"

#include <QString>

namespace ombrexa {

// Conversions of NF-e element texts into model values, as the readers use them. None depends on process-wide
// format settings: the decimal separator is always ".", dates are year-month-day with "-".

// A decimal number with "." as separator (blanks around it allowed); an empty or malformed text gives `padrao`.
double NumeroNFe(const QString &texto, double padrao = 0);

// A decimal integer (32-bit); an empty or malformed text gives `padrao`.
int InteiroNFe(const QString &texto, int padrao = 0);

// The same integer rule, strict: a text that is not an integer raises EConvertError.
int InteiroNFeEstrito(const QString &texto);

// The whole text as a date year-month-day (2024-03-15) without time; anything else, a time included, gives 0.
TDateTime DataNFe(const QString &texto);

// A date at the start of the text and, when a digit follows later, a time hours:minutes[:seconds] from that digit;
// whatever follows the time (fractions, the UTC offset) is ignored and no offset is applied. A date alone gives
// midnight; an empty or malformed text gives 0.
TDateTime DataHoraNFe(const QString &texto);

// The text without leading and trailing blanks and control characters; used only to decide whether a value or a
// group is present.
QString AparadoNFe(const QString &texto);

} // namespace ombrexa
