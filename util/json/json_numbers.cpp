/*
 * Fixed-point helpers for values scaled by 10000. They round a double or a scaled integer to whole
 * units with ties going to the even neighbour, and they scale up with saturation instead of
 * overflow.
 */
#include "util/json/json_numbers.h"

#include <cmath>
#include <limits>

namespace ombrexa {

qint64 RoundHalfEven(double value)
{
    if (std::isnan(value))
        return 0;
    const double r = std::nearbyint(value); // the default rounding mode sends halves to even
    if (r >= 9223372036854775807.0)
        return std::numeric_limits<qint64>::max();
    if (r <= -9223372036854775808.0)
        return std::numeric_limits<qint64>::min();
    return static_cast<qint64>(r);
}

qint64 ScaledRoundHalfEven(qint64 scaled)
{
    qint64 whole = scaled / 10000;
    const qint64 rest = scaled % 10000; // same sign as scaled
    // Ties go to the even neighbour. For example, 35000 gives whole 3 and rest 5000, and 3 is odd,
    // so it becomes 4. And -15000 gives -1 and rest -5000, which becomes -2.
    if (rest > 5000 || (rest == 5000 && (whole % 2 != 0)))
        ++whole;
    else if (rest < -5000 || (rest == -5000 && (whole % 2 != 0)))
        --whole;
    return whole;
}

qint64 SaturatedTimes10000(qint64 value)
{
    constexpr qint64 limit = std::numeric_limits<qint64>::max() / 10000;
    if (value > limit)
        return std::numeric_limits<qint64>::max();
    if (value < -limit)
        return std::numeric_limits<qint64>::min();
    return value * 10000;
}

} // namespace ombrexa
