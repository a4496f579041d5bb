/*
 * Implements Money's conversions and arithmetic on a 64-bit count of ten-thousandths. Doubles and
 * texts are both parsed into a Decimal (digits and a power of ten), which unitsOf turns into units
 * using 128-bit intermediates. Rounding, products and quotients also widen to 128 bits and go
 * through divideRounded, and saturate then clamps each result back into the 64-bit range. Text
 * output rounds first and writes the unsigned magnitude.
 */
#include "domain/money.h"

#include <QList>

#include <charconv>
#include <cmath>
#include <limits>

namespace quelvara {

namespace {

using Wide = __int128;

constexpr qint64 MaxUnits = std::numeric_limits<qint64>::max();
constexpr qint64 MinUnits = std::numeric_limits<qint64>::min();

qint64 saturate(Wide value)
{
    if (value > Wide(MaxUnits))
        return MaxUnits;
    if (value < Wide(MinUnits))
        return MinUnits;
    return qint64(value);
}

Wide powerOfTen(int exponent)
{
    Wide result = 1;
    for (int i = 0; i < exponent; ++i)
        result *= 10;
    return result;
}

// numerator ÷ denominator (denominator > 0) rounded to a whole number.
Wide divideRounded(Wide numerator, Wide denominator, Rounding rounding)
{
    // Works on the magnitude and restores the sign afterwards, so ties are symmetric: 25 ÷ 10
    // gives 2 (half even) or 3 (half away from zero), and −25 ÷ 10 gives −2 or −3.
    const bool negative = numerator < 0;
    const Wide magnitude = negative ? -numerator : numerator;
    Wide quotient = magnitude / denominator;
    const Wide remainder = magnitude % denominator;
    const Wide twice = remainder * 2;
    if (twice > denominator || (twice == denominator && (rounding == Rounding::HalfAwayFromZero || quotient % 2 != 0)))
        ++quotient;
    return negative ? -quotient : quotient;
}

// Decimal digits and a power of ten: the value is digits × 10^exponent.
struct Decimal {
    bool negative = false;
    QByteArray digits;
    int exponent = 0;
};

// Units (ten-thousandths) of a decimal, rounded ties to even; nullopt when it overflows.
std::optional<qint64> unitsOf(const Decimal &decimal)
{
    QByteArray digits = decimal.digits;
    // Adding four turns a power of one into a power of units: digits 333333 with exponent −4
    // (33.3333) become exponent 0, that is, 333333 units.
    int exponent = decimal.exponent + 4; // now: units = digits × 10^exponent
    // Leading zeros are dropped so the size checks below count only significant digits; an
    // all-zero string keeps one "0" and gives 0 units.
    while (digits.size() > 1 && digits.front() == '0')
        digits.remove(0, 1);
    if (digits.isEmpty())
        return 0;
    // Below a tenth of a unit: rounds to zero whatever the digits.
    if (-exponent > digits.size() + 1)
        return 0;
    // Beyond the count's range, or more digits than the wide integer holds.
    if (digits.size() + exponent > 20 || digits.size() > 36)
        return std::nullopt;
    Wide magnitude = 0;
    for (char c : digits)
        magnitude = magnitude * 10 + (c - '0');
    // The checks above keep the value below 10^20 units and any divisor at or below 10^37, both
    // within the 128-bit range.
    Wide units =
        exponent >= 0 ? magnitude * powerOfTen(exponent) : divideRounded(magnitude, powerOfTen(-exponent), Rounding::HalfEven);
    if (decimal.negative)
        units = -units;
    // Values up to 10^20 units pass the earlier check but exceed the 64-bit range, so this final
    // test is still needed.
    if (units > Wide(MaxUnits) || units < Wide(MinUnits))
        return std::nullopt;
    return qint64(units);
}

bool isDigits(QStringView text)
{
    for (QChar c : text)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

// "1.234.567" or "1234567" (grouping optional but, when present, in groups of three).
std::optional<QString> wholeDigits(QStringView text)
{
    // Without dots, any run of digits is accepted, including an empty one, which lets ",5" read as
    // 0,5.
    if (!text.contains(u'.'))
        return isDigits(text) ? std::optional<QString>(text.toString()) : std::nullopt;
    const auto groups = text.split(u'.');
    QString digits;
    for (qsizetype i = 0; i < groups.size(); ++i) {
        const QStringView group = groups.at(i);
        // Only the first group may be shorter than three digits: "12.345" passes, while "1.23.456"
        // and "1234.567" fail.
        const bool sizeOk = i == 0 ? (group.size() >= 1 && group.size() <= 3) : group.size() == 3;
        if (!sizeOk || !isDigits(group))
            return std::nullopt;
        digits += group;
    }
    return digits;
}

} // namespace

Money Money::fromDouble(double value)
{
    if (std::isnan(value))
        return Money();
    if (std::isinf(value))
        return fromUnits(value > 0 ? MaxUnits : MinUnits);
    char buffer[64];
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    // Shortest scientific form: "-3.33333e+01".
    const QByteArray text(buffer, int(written.ptr - buffer));
    Decimal decimal;
    qsizetype position = 0;
    if (text.startsWith('-')) {
        decimal.negative = true;
        position = 1;
    }
    const qsizetype exponentMark = text.indexOf('e');
    const QByteArray mantissa = text.mid(position, exponentMark - position);
    const qsizetype point = mantissa.indexOf('.');
    int fractionDigits = 0;
    if (point >= 0) {
        decimal.digits = mantissa.left(point) + mantissa.mid(point + 1);
        fractionDigits = int(mantissa.size() - point - 1);
    } else {
        decimal.digits = mantissa;
    }
    // Mantissa "3.33333" with exponent +01 gives digits 333333 and exponent 1 − 5 = −4, that is,
    // 33.3333.
    decimal.exponent = text.mid(exponentMark + 1).toInt() - fractionDigits;
    const auto units = unitsOf(decimal);
    // unitsOf gives nullopt only on overflow (a tiny double rounds to 0), so the double's sign
    // chooses which end to saturate at.
    if (!units)
        return fromUnits(value > 0 ? MaxUnits : MinUnits);
    return fromUnits(*units);
}

std::optional<Money> Money::fromText(const QString &input)
{
    QStringView text = QStringView(input).trimmed();
    Decimal decimal;
    if (text.startsWith(u'-')) {
        decimal.negative = true;
        text = text.mid(1);
    }
    QStringView whole = text;
    QStringView fraction;
    const qsizetype comma = text.indexOf(u',');
    if (comma >= 0) {
        whole = text.left(comma);
        fraction = text.mid(comma + 1);
    } else if (text.count(u'.') == 1) {
        const qsizetype dot = text.indexOf(u'.');
        if (text.size() - dot - 1 != 3) {
            whole = text.left(dot);
            fraction = text.mid(dot + 1);
        }
    }
    if (whole.isEmpty() && fraction.isEmpty())
        return std::nullopt;
    const auto wholeText = wholeDigits(whole);
    if (!wholeText || !isDigits(fraction))
        return std::nullopt;
    decimal.digits = (*wholeText + fraction.toString()).toLatin1();
    if (decimal.digits.isEmpty())
        return std::nullopt;
    // The length of the fraction sets the exponent: "12,345" gives digits 12345 and exponent −3.
    decimal.exponent = -int(fraction.size());
    const auto units = unitsOf(decimal);
    if (!units)
        return std::nullopt;
    return fromUnits(*units);
}

double Money::toDouble() const
{
    // Both operands are exact below 2^53 units, and the division rounds correctly: the result is
    // the double nearest to the decimal amount.
    return double(m_units) / double(UnitsPerOne);
}

Money Money::rounded(int decimals, Rounding rounding) const
{
    decimals = qBound(0, decimals, 4);
    const Wide factor = powerOfTen(4 - decimals);
    // Rounding up near either end of the range can pass it, so the result is saturated.
    return fromUnits(saturate(divideRounded(m_units, factor, rounding) * factor));
}

QString Money::toString(int decimals) const
{
    decimals = qBound(0, decimals, 4);
    const Money shown = rounded(decimals, Rounding::HalfAwayFromZero);
    const qint64 units = shown.m_units;
    // Negating the most negative count would overflow in signed arithmetic; unsigned subtraction
    // gives its magnitude.
    const quint64 magnitude = units < 0 ? quint64(0) - quint64(units) : quint64(units);
    QString text = QString::number(magnitude / UnitsPerOne);
    if (decimals > 0)
        text += u',' + QString::number(magnitude % UnitsPerOne).rightJustified(4, u'0').left(decimals);
    return units < 0 ? u'-' + text : text;
}

QString Money::toGroupedString(int decimals) const
{
    QString text = toString(decimals);
    const qsizetype start = text.startsWith(u'-') ? 1 : 0;
    qsizetype end = text.indexOf(u',');
    if (end < 0)
        end = text.size();
    // Dots are inserted from the right, so each insert leaves the earlier positions unchanged, and
    // never before the first digit: "1234567,50" gets a dot at 4, then at 1, giving
    // "1.234.567,50".
    for (qsizetype position = end - 3; position > start; position -= 3)
        text.insert(position, u'.');
    return text;
}

Money Money::multipliedBy(Money rate) const
{
    // The product of two counts can exceed 64 bits, so it is formed in 128 bits and scaled back by
    // one unit: 12,5 × 0,1 is 125000 × 1000 ÷ 10000 = 12500 units, that is, 1,25.
    return fromUnits(saturate(divideRounded(Wide(m_units) * rate.m_units, UnitsPerOne, Rounding::HalfEven)));
}

std::optional<Money> Money::dividedBy(qint64 count) const
{
    if (count == 0)
        return std::nullopt;
    Wide numerator = m_units;
    Wide denominator = count;
    // divideRounded needs a positive denominator, so a negative count moves its sign onto the
    // numerator.
    if (denominator < 0) {
        numerator = -numerator;
        denominator = -denominator;
    }
    return fromUnits(saturate(divideRounded(numerator, denominator, Rounding::HalfEven)));
}

std::optional<Money> Money::dividedBy(Money divisor) const
{
    if (divisor.m_units == 0)
        return std::nullopt;
    // Scaling the numerator by UnitsPerOne leaves the ratio in units: 100 ÷ 3 is 1000000 × 10000 ÷
    // 30000, which rounds to 333333 units, that is, 33,3333.
    Wide numerator = Wide(m_units) * UnitsPerOne;
    Wide denominator = divisor.m_units;
    if (denominator < 0) {
        numerator = -numerator;
        denominator = -denominator;
    }
    return fromUnits(saturate(divideRounded(numerator, denominator, Rounding::HalfEven)));
}

} // namespace quelvara
