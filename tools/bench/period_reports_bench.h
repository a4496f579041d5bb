#pragma once
// The period report (synthetic and analytic, a month and a year of the busiest register) and the
// commissions of a year, as their windows ask the database.
#include "harness.h"

#include <QList>
#include <QString>

namespace quelvara {
class TDmDados;
} // namespace quelvara

namespace quelvara::bench {

QList<Operation> periodReportOperations(TDmDados &dados, const QString &size, int repetitions);

} // namespace quelvara::bench
