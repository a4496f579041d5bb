#pragma once

#include <QDate>
#include <QString>

namespace quelvara {

// A patient's age in whole years on `today`: the birthdays completed. A birthday on 29 February
// is completed on 1 March in other years. A birth date that is not a date, or after `today`,
// gives 0.
int dataidade(const QDate &birth, const QDate &today);

// As above, from the text of `DtNasc` as shown ("dd/mm/yyyy"); a text that is not a date gives 0.
int dataidade(const QString &birthText, const QDate &today);

} // namespace quelvara
