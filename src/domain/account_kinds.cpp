/*
 * Keeps the account kinds in one static list in the order they are offered; the direction lookup
 * compares against its first two entries, so reordering the list changes directions.
 */
#include "domain/account_kinds.h"

namespace quelvara {

const QStringList &accountKinds()
{
    static const QStringList kinds{QStringLiteral("Entrada"), QStringLiteral("Saída"), QStringLiteral("Composição de Saldo")};
    return kinds;
}

bool isKnownAccountKind(const QString &kind)
{
    return accountKinds().contains(kind);
}

std::optional<int> entryDirectionOf(const QString &kind)
{
    if (kind == accountKinds()[0])
        return 1;
    if (kind == accountKinds()[1])
        return 0;
    return std::nullopt;
}

} // namespace quelvara
