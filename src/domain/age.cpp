#include "domain/age.h"

#include "domain/formats.h"

namespace quelvara {

int dataidade(const QDate &birth, const QDate &today)
{
    if (!birth.isValid() || !today.isValid() || birth > today)
        return 0;
    int years = today.year() - birth.year();
    // Not yet the birthday this year (29/02 counts as passed only from 01/03 in other years).
    if (today.month() < birth.month() || (today.month() == birth.month() && today.day() < birth.day()))
        --years;
    return years;
}

int dataidade(const QString &birthText, const QDate &today)
{
    return dataidade(dateFromText(birthText), today);
}

} // namespace quelvara
