#pragma once
// How the money windows and reports show amounts, split them and check what is typed. Pure rules
// on the fixed-point Money type (QtCore only).
#include "domain/money.h"
#include "domain/money_split.h" // splitAmount, wholeCents: how every series shares out money

#include <QList>
#include <QString>
#include <optional>

namespace quelvara::finance {

// The plain text of an amount as a column gives it: "1234,5", "12", "33,3333", "-70".
QString plainAmountText(Money amount);
// The daily summary's amounts: as currencyText, "R$ 1.234,50".
QString dailyAmountText(Money amount);
// The clinic's currency format: "R$ 1.234,56", "-R$ 70,00" (the month summary, printed totals).
QString currencyText(Money amount);
// The amount columns of printed budgets and treatments: as currencyText, "R$ 1.234,50".
QString printedAmountText(Money amount);

// The largest amount any money box or prompt accepts; beyond it a typed amount is absurd.
inline constexpr Money MaximumAmount = Money::fromWhole(999999999);
// True for 0 up to MaximumAmount.
bool isAcceptableAmount(Money amount);

// An amount typed into a prompt ("12", "12,5", "1.234,56"): an amount from 0 to MaximumAmount, or
// nothing for letters, negative or absurd amounts.
std::optional<Money> amountFromPrompt(const QString &text);
// A whole number typed into a prompt (" 3 "), from `minimum` to `maximum`; nothing otherwise.
std::optional<qint64> wholeNumberFromPrompt(const QString &text, qint64 minimum, qint64 maximum);

// "Comissão" from an amount: `commission` as a percentage of `value`, four decimals (50 of 200
// gives 25). Nothing when value is 0.
std::optional<Money> commissionPercentage(Money commission, Money value);

} // namespace quelvara::finance
