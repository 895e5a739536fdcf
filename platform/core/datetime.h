#pragma once

#include <QDateTime>

namespace ombrexa {

// Delphi's TDateTime: days since 1899-12-30 as a double, the fraction being the time of day.
using TDateTime = double;

TDateTime ToDateTime(const QDateTime &value);
TDateTime ToDateTime(const QDate &value);
QDateTime FromDateTime(TDateTime value);
QDate DateOf(TDateTime value);

// Delphi's Currency: a fixed-point value with four decimals, kept as a scaled 64-bit integer.
class Currency {
public:
    Currency() = default;
    static Currency FromDouble(double value);
    static Currency FromScaled(qint64 scaled) { Currency c; c.m_scaled = scaled; return c; }
    double ToDouble() const { return static_cast<double>(m_scaled) / 10000.0; }
    qint64 Scaled() const { return m_scaled; }
    Currency operator+(Currency other) const { return FromScaled(m_scaled + other.m_scaled); }
    Currency operator-(Currency other) const { return FromScaled(m_scaled - other.m_scaled); }
    bool operator==(const Currency &) const = default;
    auto operator<=>(const Currency &) const = default;

private:
    qint64 m_scaled = 0;
};

} // namespace ombrexa
