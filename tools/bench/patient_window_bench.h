#pragma once
// The patient window's operations on the clinic database: opening it on the active list, moving
// between the lists, the name search as the user types a prefix, the code search, the move to the
// last patient and a restricted user's own list — each with what follows the current patient
// (plans, specialists, age, next appointment, photo).
#include "harness.h"

#include <QList>
#include <QString>

namespace quelvara {
class DialogService;
class TDmDados;
} // namespace quelvara

namespace quelvara::bench {

QList<Operation> patientWindowOperations(TDmDados &dados, DialogService &dialogs, const QString &size, int repetitions);

} // namespace quelvara::bench
