#pragma once
// The agenda windows' loaders, without the windows: what a day, a week and a month's bold days
// ask of the data module, for the specialist with a booked day.
#include "harness.h"

#include <QList>
#include <QString>

namespace quelvara {
class DialogService;
class TDmDados;
} // namespace quelvara

namespace quelvara::bench {

QList<Operation> agendaWindowOperations(TDmDados &dados, DialogService &dialogs, const QString &size, int repetitions);

} // namespace quelvara::bench
