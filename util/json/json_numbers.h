#pragma once

#include <QtGlobal>

namespace ombrexa {

// Nearest 64-bit integer, halves to even; out-of-range values saturate and not-a-number gives 0.
qint64 RoundHalfEven(double value);
// A Currency's scaled value (× 10000) rounded to whole units, halves to even.
qint64 ScaledRoundHalfEven(qint64 scaled);
// value × 10000, saturating at the 64-bit limits.
qint64 SaturatedTimes10000(qint64 value);

} // namespace ombrexa
