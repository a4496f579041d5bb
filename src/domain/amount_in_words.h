#pragma once

#include "domain/money.h"

#include <QString>

namespace quelvara {

// The words of an amount, or the message that says why there are none.
struct AmountInWords {
    QString text;
    QString error; // empty when the amount could be written
    bool ok() const { return error.isEmpty(); }
};

// Message of extenso for an amount below 0 or above 999999,99 (shown in an information box).
QString amountInWordsRangeMessage();

// Receipt style, for amounts 0 to 999999,99; the text ends with ".":
//   1234,56 → "um mil, duzentos e trinta e quatro reais, e cinquenta e seis centavos."
// 0 (and any amount that shows as 0,00) gives an empty text and no error; below 0 or above
// 999999,99 gives an empty text and amountInWordsRangeMessage() as the error.
AmountInWords extenso(Money amount);

// Note style, for amounts 0,01 to 4294967295,99; the text usually ends with a blank:
//   1234,56 → "um mil duzentos e trinta e quatro reais  e cinquenta e seis centavos "
// Out of range: an empty text and the error "<amount> valor fora da faixa 0,01..4294967295,99".
AmountInWords ExtensoNota(Money amount);

// The whole-number words of the note style, 0 to 4294967295 ("" for 0, "um mil" for 1000,
// " cento e dez" for 110: the pieces keep the blanks they are joined with).
QString ExtensoInteiro(quint64 number);

// An amount in the general number format of messages: "," as decimal separator, no grouping,
// no trailing zeros, at most 15 significant digits ("0,01", "4294967295,99", "0").
QString generalNumberText(Money amount);

} // namespace quelvara
