#pragma once

#include <QString>

namespace ombrexa {

// Small writers of request text: values are escaped, so a value can neither break nor extend the document, and
// the text stays byte-identical when no value holds a markup character.
QString EscapaTextoXml(const QString &valor);
QString EscapaAtributoXml(const QString &valor);
// "<tag>valor</tag>" with the value escaped.
QString ElementoXml(const QString &tag, const QString &valor);

// Two decimals (money) or four (quantities and rates), always with "." and no thousands separator.
QString FormataValor(double valor, int decimais);
// A whole number with at least `digitos` digits, zeros on the left.
QString FormataInteiro(qint64 valor, int digitos);

} // namespace ombrexa
