/*
 * Turns Money values into the texts that windows and prints show, and checks typed amounts and
 * whole numbers against their ranges. The daily, printed and currency forms all come from
 * currencyText. The prompt readers return nothing instead of an out-of-range value.
 */
#include "finance/amounts.h"


#include <QRegularExpression>

namespace quelvara::finance {

QString plainAmountText(Money amount)
{
    // Trailing zeros of the four-decimal text are dropped, then a bare comma: 1234,5000 gives
    // "1234,5" and 12,0000 gives "12". A text left as "-0" is shown as "0".
    QString text = amount.toString(4);
    while (text.endsWith(u'0'))
        text.chop(1);
    if (text.endsWith(u','))
        text.chop(1);
    return text == u"-0" ? QStringLiteral("0") : text;
}

QString dailyAmountText(Money amount)
{
    return currencyText(amount);
}

QString currencyText(Money amount)
{
    const QString digits = (amount.isNegative() ? -amount : amount).toGroupedString(2);
    // The minus sign shows only when the amount is still non-zero at two decimals, so a tiny
    // negative amount prints "R$ 0,00" and not "-R$ 0,00".
    const bool negative = amount.isNegative() && amount.rounded(2) != Money();
    return (negative ? QStringLiteral("-R$ ") : QStringLiteral("R$ ")) + digits;
}

QString printedAmountText(Money amount)
{
    return currencyText(amount);
}

bool isAcceptableAmount(Money amount)
{
    return !amount.isNegative() && amount <= MaximumAmount;
}

std::optional<Money> amountFromPrompt(const QString &text)
{
    const auto amount = Money::fromText(text);
    if (!amount || !isAcceptableAmount(*amount))
        return std::nullopt;
    return amount;
}

std::optional<qint64> wholeNumberFromPrompt(const QString &text, qint64 minimum, qint64 maximum)
{
    // The pattern allows an optional sign, at most twelve digits and blanks around them, so
    // toLongLong never overflows qint64 before the range check.
    static const QRegularExpression whole(QStringLiteral("^\\s*[-+]?\\d{1,12}\\s*$"));
    if (!whole.match(text).hasMatch())
        return std::nullopt;
    const qint64 number = text.trimmed().toLongLong();
    if (number < minimum || number > maximum)
        return std::nullopt;
    return number;
}

std::optional<Money> commissionPercentage(Money commission, Money value)
{
    // The optional result comes straight from dividedBy. For example, 50 of 200 gives 5000 / 200 =
    // 25.
    return (commission * 100).dividedBy(value);
}

} // namespace quelvara::finance
