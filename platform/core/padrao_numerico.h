#pragma once

#include <QString>

namespace ombrexa {

// A number written with a pattern of "0" (a digit always), "#" (a digit only when significant) and one optional
// "." (the point, always "."; the places after it are the decimals written). Integer digits are never cut and no
// grouping is ever written. The value is rounded to the pattern's decimals, halves away from zero, judged on its
// first 18 significant digits, so the stored double nearest to 1.005 (just below it) gives 1.00 with "0.00".
// Nothing depends on the process locale. A NaN or infinite value raises EConvertError.
QString AplicaPadraoNumerico(double valor, const QString &padrao);

} // namespace ombrexa
