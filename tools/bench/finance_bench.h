#pragma once
// The cash book's operations on the clinic database: the balances of a register's busiest recent
// day and of the first day of its month, and what opening the cash-book window asks.
#include "harness.h"

#include <QList>
#include <QString>

namespace quelvara {
class TDmDados;
} // namespace quelvara

namespace quelvara::bench {

QList<Operation> financeOperations(TDmDados &dados, const QString &size, int repetitions);

} // namespace quelvara::bench
