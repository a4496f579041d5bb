/*
 * Builds the printed lines of a postal address from separately kept fields. Each part is trimmed,
 * and a separator is added only between two non-empty parts. streetLine builds on streetAndNumber.
 * cepText normalises a CEP only when it has exactly eight digits with harmless separators.
 */
#include "domain/postal_address.h"

namespace quelvara {

QString streetAndNumber(const QString &street, const QString &number)
{
    const QString s = street.trimmed();
    const QString n = number.trimmed();
    // A blank number gives the street alone and a blank street gives the number alone, so no stray
    // ", " is printed.
    if (n.isEmpty())
        return s;
    if (s.isEmpty())
        return n;
    return s + QStringLiteral(", ") + n;
}

QString streetLine(const QString &street, const QString &number, const QString &complement)
{
    const QString line = streetAndNumber(street, number);
    const QString c = complement.trimmed();
    if (c.isEmpty())
        return line;
    if (line.isEmpty())
        return c;
    return line + QStringLiteral(" - ") + c;
}

QString cepText(const QString &cep)
{
    const QString trimmed = cep.trimmed();
    QString digits;
    for (const QChar ch : trimmed) {
        if (ch.isDigit())
            digits += ch;
        else if (ch != u'-' && ch != u'.' && ch != u' ')
            return trimmed; // not a CEP: as typed
    }
    if (digits.isEmpty())
        return QString(); // an empty mask
    if (digits.size() != 8)
        return trimmed;
    return digits.left(5) + u'-' + digits.mid(5);
}

} // namespace quelvara
