#pragma once

#include <QString>

namespace ombrexa {

// Modulo-11 check digit of access keys: weights 2, 3, ..., Limite, 2, 3, ... from the right; a remainder of 0 or
// 1 gives "0", otherwise 11 minus the remainder (or the remainder itself with RetornaResto). Every caller passes
// Limite 9 and RetornaResto false. A character other than a decimal digit raises EConvertError.
QString CalculaDigitoModulo11(const QString &Texto, int Limite, bool RetornaResto);

// Left-padded with "0" to 14 (CNPJ) or 11 (CPF) characters; a longer text keeps its first 14 or 11.
QString FormataCNPJ(const QString &texto);
QString FormataCPF(const QString &texto);

} // namespace ombrexa
