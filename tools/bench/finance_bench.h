#pragma once
// The cash book's operations on a register's busiest recent day: its balances (of a day and of
// the first day of a month) and what opening the cash-book window asks.
#include "harness.h"

#include <QList>
#include <QString>

namespace quelvara {
class TDmDados;
} // namespace quelvara

namespace quelvara::bench {

QList<Operation> financeOperations(TDmDados &dados, const QString &size, int repetitions);

} // namespace quelvara::bench
