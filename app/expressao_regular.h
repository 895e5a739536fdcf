#pragma once

#include <QString>

namespace ombrexa {

// True when the pattern (PCRE syntax, case-sensitive) is found anywhere in the text. A pattern that does not
// compile raises Exception with the position and the library's text.
bool EncontraPadrao(const QString &texto, const QString &padrao);
// The text with every pattern metacharacter escaped, so that it matches itself.
QString EscapaPadrao(const QString &texto);

} // namespace ombrexa
