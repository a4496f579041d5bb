#pragma once
// The mail merge's patient selections and the charts' counts, timed beside the bare SQL they send.
#include "harness.h"

#include <QList>

namespace quelvara {
class TDmDados;
}

namespace quelvara::bench {

// Appends the operations of the letters, e-mail and birthday windows (the selection, read to its
// last row as printing reads it) and of the charts window (a count of the whole agenda).
void addMailingOperations(QList<Operation> &operations, TDmDados &dados, const QString &size, int repetitions);

} // namespace quelvara::bench
