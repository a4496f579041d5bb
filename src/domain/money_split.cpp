/*
 * Shares an amount into whole-cent lines: splitLines works out the first line and the repeated
 * other lines, and splitAmount expands that into a list, so both give the same split.
 */
#include "domain/money_split.h"

namespace quelvara {

Money wholeCents(Money amount)
{
    return amount.rounded(2, Rounding::HalfAwayFromZero);
}

std::optional<SplitLines> splitLines(Money total, qint64 parts)
{
    if (parts < 1)
        return std::nullopt;
    constexpr qint64 Cent = Money::UnitsPerOne / 100;
    // wholeCents leaves a multiple of 100 units, so this division is exact.
    const qint64 cents = wholeCents(total).units() / Cent;
    const qint64 each = cents / parts; // toward zero, so a negative total mirrors a positive one
    SplitLines lines;
    lines.count = parts;
    lines.others = Money::fromCents(each);
    // The first line takes whatever the other lines leave: −100,00 in 3 gives −33,34, then −33,33
    // twice.
    lines.first = Money::fromCents(cents - each * (parts - 1));
    return lines;
}

std::optional<QList<Money>> splitAmount(Money total, qint64 parts)
{
    const auto lines = splitLines(total, parts);
    if (!lines)
        return std::nullopt;
    QList<Money> out;
    out.reserve(parts);
    out << lines->first;
    for (qint64 k = 1; k < parts; ++k)
        out << lines->others;
    return out;
}

} // namespace quelvara
