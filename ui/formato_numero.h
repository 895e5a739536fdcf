#pragma once

#include <QString>

namespace ombrexa {

// Formats a number with a number-format pattern such as "###,###,##0.00", "##0.00" or "R$ ,0.00;R$ -,0.00",
// always with "," before the decimals and "." between thousands, whatever the process locale is.
// "0" is a required digit, "#" an optional one, a "," among the integer places asks for thousands separators,
// the first "." starts the decimal places; text before and after the placeholders is copied. A second section
// after ";" formats negative amounts (its own "-" included); without it a negative amount gets a leading "-".
// Halves round away from zero.
QString FormataMascara(double valor, const QString &mascara);

// The digits of an integer part with "." between thousands ("1234567" gives "1.234.567").
QString AgrupaMilhares(const QString &inteiro);

// Reads a Brazilian number ("1234,5", "-0,07"): "," is the decimal separator, no thousands separators.
// False when the text is no number.
bool TextoParaNumero(const QString &texto, double &valor);

} // namespace ombrexa
