#pragma once

#include <QString>
#include <QtGlobal>

#include <compare>
#include <optional>

namespace quelvara {

// How a value is brought to fewer decimals.
enum class Rounding {
    HalfEven,         // sums and quotients of amounts: ties go to the even neighbour
    HalfAwayFromZero, // amounts written out with fewer decimals (screens, printouts)
};

// An amount of money: a 64-bit count of ten-thousandths (four exact decimals).
//
// The database keeps amounts in DOUBLE columns; they enter through fromDouble() and leave
// through toDouble(). Every computation in between is done on the integer count, and every sum
// and quotient is rounded to the nearest ten-thousandth, ties to even.
class Money {
public:
    static constexpr qint64 UnitsPerOne = 10000;

    constexpr Money() = default;

    static constexpr Money fromUnits(qint64 tenThousandths)
    {
        Money m;
        m.m_units = tenThousandths;
        return m;
    }
    static constexpr Money fromWhole(qint64 amount) { return fromUnits(amount * UnitsPerOne); }
    static constexpr Money fromCents(qint64 cents) { return fromUnits(cents * 100); }

    // The value nearest to the decimal the double was written from (its shortest round-trip
    // text), rounded to four decimals, ties to even. NaN gives 0; values beyond the range of
    // the count saturate at its ends.
    static Money fromDouble(double value);

    // Reads "1234,5", "-1.234,56", "0,3333", "12" (digits, optional "-" before them, "." as
    // thousands separator, "," as decimal separator; "." alone as decimal separator when the text
    // has no "," and the dot is not followed by exactly three digits). More than four decimals are
    // rounded ties to even. Surrounding blanks are ignored; anything else gives nullopt.
    static std::optional<Money> fromText(const QString &text);

    constexpr qint64 units() const { return m_units; }
    double toDouble() const;

    // The whole part (truncated toward zero) and the four decimals as 0..9999 (sign dropped).
    constexpr qint64 wholePart() const { return m_units / UnitsPerOne; }
    constexpr int fractionUnits() const { return int((m_units < 0 ? -m_units : m_units) % UnitsPerOne); }

    constexpr bool isZero() const { return m_units == 0; }
    constexpr bool isNegative() const { return m_units < 0; }

    // This amount with at most `decimals` (0..4) decimals.
    Money rounded(int decimals, Rounding rounding = Rounding::HalfAwayFromZero) const;

    // "1234,50": `decimals` (0..4) decimals after ",", no thousands grouping.
    QString toString(int decimals = 2) const;
    // "1.234,50": as toString() with "." between groups of thousands.
    QString toGroupedString(int decimals = 2) const;

    constexpr Money operator-() const { return fromUnits(-m_units); }
    constexpr Money &operator+=(Money other)
    {
        m_units += other.m_units;
        return *this;
    }
    constexpr Money &operator-=(Money other)
    {
        m_units -= other.m_units;
        return *this;
    }
    friend constexpr Money operator+(Money a, Money b) { return fromUnits(a.m_units + b.m_units); }
    friend constexpr Money operator-(Money a, Money b) { return fromUnits(a.m_units - b.m_units); }

    // Quantity × unit price: exact.
    friend constexpr Money operator*(Money a, qint64 factor) { return fromUnits(a.m_units * factor); }
    friend constexpr Money operator*(qint64 factor, Money a) { return fromUnits(a.m_units * factor); }

    // Amount × rate (both with four decimals), rounded to four decimals, ties to even.
    Money multipliedBy(Money rate) const;
    // Amount ÷ count, rounded to four decimals, ties to even; nullopt for a zero count.
    std::optional<Money> dividedBy(qint64 count) const;
    // Amount ÷ amount as a four-decimal ratio, ties to even; nullopt for a zero divisor.
    std::optional<Money> dividedBy(Money divisor) const;

    friend constexpr bool operator==(Money, Money) = default;
    friend constexpr std::strong_ordering operator<=>(Money a, Money b) { return a.m_units <=> b.m_units; }

private:
    qint64 m_units = 0;
};

} // namespace quelvara
