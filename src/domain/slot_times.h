#pragma once

#include <QList>
#include <QString>
#include <QTime>

#include <optional>

namespace quelvara {

// True when the first five characters ("hh:mm") of `time` occur anywhere in the specialist's
// `Excessao` text (times kept free, "14:00;15:00;16:00"). False when `Excessao` is empty or when
// `time` is shorter than "hh:mm".
bool horarioexcecao(const QString &time, const QString &excessao);

// A specialist's `Intervalo` ("hh:mm", also "h:mm" or "hh:mm:ss") in seconds; nullopt when the
// text is not a time of day.
std::optional<int> slotIntervalSeconds(const QString &intervalo);

// The free-slot times of a fixed-agenda day: t = `Inicio`, then t + `Intervalo`, ..., while t is
// not later than `Termino` plus one second and still a time of the same day; times listed in
// `Excessao` are left out. An `Intervalo` that is not a time, or is 00:00, ends the sequence after
// its first time (the day keeps the slot already made); a `Termino` before `Inicio` gives none.
QList<QTime> freeSlotTimes(const QTime &inicio, const QTime &termino, const QString &intervalo, const QString &excessao);

} // namespace quelvara
