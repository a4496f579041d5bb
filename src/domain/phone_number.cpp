#include "domain/phone_number.h"

namespace quelvara {

QString phoneText(const QString &digits)
{
    const qsizetype n = digits.size();
    if (n == 0 || n > 11)
        return digits;
    if (n <= 2)
        return u'(' + digits;
    const QString area = u'(' + digits.left(2) + u')';
    if (n <= 6)
        return area + digits.mid(2);
    const qsizetype hyphen = n == 11 ? 7 : 6; // before the last four of a whole number
    return area + digits.mid(2, hyphen - 2) + u'-' + digits.mid(hyphen);
}

} // namespace quelvara
