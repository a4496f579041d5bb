#pragma once

#include <QDate>
#include <QString>

#include <optional>

namespace quelvara {

// A date in words for promissory notes:
//   10/05/2015 → "dez dia(s) do mês de maio do ano de dois mil e quinze"
// Any year from 1 to 9999 is written; an invalid date or another year gives nullopt.
std::optional<QString> DataPorExtenso(const QDate &date);

// A year (1 to 9999) in words, as said in a date: "dois mil e um", "mil novecentos e noventa e
// nove", "dois mil cento e um". Empty outside 1..9999.
QString yearInWords(int year);

} // namespace quelvara
