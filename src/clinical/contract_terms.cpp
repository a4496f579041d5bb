/*
 * Works out a contract's remaining total and its instalment value, and the printed instalment
 * text, both from one guarded split of the total over a whole count.
 */
#include "clinical/contract_terms.h"

#include <cmath>

namespace quelvara {

namespace {
std::optional<SplitLines> linesOf(Money total, double parcelas)
{
    // The negated comparison also rejects NaN; counts of 0 or 2.5, and counts above a million,
    // give no split.
    if (!(parcelas >= 1.0) || parcelas > 1e6 || std::floor(parcelas) != parcelas)
        return std::nullopt;
    return splitLines(total, qint64(parcelas));
}
} // namespace

ContractAmounts contractAmounts(Money valor, Money desconto, Money entrada, double parcelas)
{
    ContractAmounts amounts;
    // Entry is subtracted along with the discount before splitting, so only the remainder is
    // shared out.
    amounts.total = valor - desconto - entrada;
    if (const auto lines = linesOf(amounts.total, parcelas))
        amounts.instalment = lines->others;
    return amounts;
}

QString contractInstalmentsText(Money total, double parcelas)
{
    const auto lines = linesOf(total, parcelas);
    if (!lines)
        return {};
    if (lines->first == lines->others)
        return lines->others.toString(2);
    return QStringLiteral("1 x %1 + %2 x %3")
        .arg(lines->first.toString(2))
        .arg(lines->count - 1)
        .arg(lines->others.toString(2));
}

} // namespace quelvara
