#include "domain/formata.h"

#include "domain/money.h"

namespace quelvara {

QString Formata(const QString &text)
{
    const qsizetype comma = text.indexOf(u',');
    if (comma < 0) {
        if (text.isEmpty() || text == u"R$")
            return QStringLiteral("0,00");
        return text + u",00";
    }
    const qsizetype decimals = text.size() - comma - 1;
    if (decimals == 2)
        return text;
    if (decimals == 0)
        return text + u"00";
    if (decimals > 2) {
        // A column holding a quotient gives four (or, from a double, more) decimals: "33,3333".
        if (const auto amount = Money::fromText(text))
            return amount->toString(2);
    }
    return text + u'0';
}

} // namespace quelvara
