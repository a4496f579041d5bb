#pragma once
// The one rule for money shared out in lines (the instalments of a treatment, receivables,
// supplier bills, promissory notes, the instalments a budget or contract states, a commission
// divided between specialists): every line is stored, printed and booked in whole cents, and the
// lines add up exactly to the total.
#include "domain/money.h"

#include <QList>
#include <optional>

namespace quelvara {

// An amount in whole cents, as it is shown (half a cent away from zero): what a line stores.
Money wholeCents(Money amount);

// The total (taken to whole cents) in `parts` lines that add up to it exactly. Every line gets the
// total's cents ÷ parts, rounded toward zero; the cents left over all go to the FIRST line
// (100,00 in 3: 33,34 + 33,33 + 33,33; 100,00 in 6: 16,70 + 5 × 16,66). Nothing for a count
// below 1.
std::optional<QList<Money>> splitAmount(Money total, qint64 parts);

// How a split reads in one line of text or one stored value: the first line and the others.
struct SplitLines {
    Money first;
    Money others; // equal to first when the total divides evenly (or for one line)
    qint64 count = 0;
};
std::optional<SplitLines> splitLines(Money total, qint64 parts);

} // namespace quelvara
