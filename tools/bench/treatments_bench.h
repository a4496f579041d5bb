#pragma once
// The treatment windows' operations on the clinic database: a patient's treatments as the
// treatments window opens them, and the instalment report of the open instalments of a month
// (with and without its pages).
#include "harness.h"

#include <QList>
#include <QString>

namespace quelvara {
class DialogService;
class TDmDados;
} // namespace quelvara

namespace quelvara::bench {

QList<Operation> treatmentOperations(TDmDados &dados, DialogService &dialogs, const QString &size, int repetitions);

} // namespace quelvara::bench
