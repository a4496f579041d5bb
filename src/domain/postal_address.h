#pragma once
// How a postal address prints, wherever a letter, an envelope or a coupon has to reach a person:
// the street with its house number and complement on one line, the CEP as "13121-760".
#include <QString>

namespace quelvara {

// "Avenida Getúlio Vargas, 1500": the street, then ", " and the number when there is one.
QString streetAndNumber(const QString &street, const QString &number);
// The same, then " - " and the complement when there is one ("Avenida Getúlio Vargas, 1500 - ap. 12").
QString streetLine(const QString &street, const QString &number, const QString &complement);
// A CEP of eight digits, however it was kept ("13121760", "13.121-760", " 13121 760"), as
// "13121-760"; an empty mask as nothing; any other text as it is, only trimmed (a CEP half typed
// is printed as typed).
QString cepText(const QString &cep);

} // namespace quelvara
