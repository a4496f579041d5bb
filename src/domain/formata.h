#pragma once

#include <QString>

namespace quelvara {

// Completes the plain text of an amount, as a column gives it ("12", "12,5", "12,35"), to two
// decimals, without thousands separators:
//   - a "," followed by exactly two characters: unchanged ("12,35");
//   - a "," followed by one character: "0" appended ("12,5" → "12,50");
//   - a "," followed by nothing: "00" appended ("12," → "12,00");
//   - a "," followed by more than two digits: the amount rounded to two decimals
//     ("33,3333" → "33,33"); any other text after the "," gets "0" appended;
//   - no ",": "" and "R$" give "0,00", any other text gets ",00" appended ("12" → "12,00").
// Printed amounts put "r$ " or "R$ " before the result.
QString Formata(const QString &text);

} // namespace quelvara
