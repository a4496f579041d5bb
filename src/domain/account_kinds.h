#pragma once
// The kinds of account of the chart of accounts (`planocontas.Tipo`), and the direction each one
// gives a cash-book entry whose description completes from the account.
#include <QString>
#include <QStringList>
#include <optional>

namespace quelvara {

// "Entrada", "Saída", "Composição de Saldo", in the order they are offered.
const QStringList &accountKinds();
bool isKnownAccountKind(const QString &kind);
// 1 (money in) for "Entrada", 0 (money out) for "Saída"; nothing for "Composição de Saldo" and
// for a kind the program does not know, which leave an entry's direction as it is.
std::optional<int> entryDirectionOf(const QString &kind);

} // namespace quelvara
