#pragma once

#include <QDate>
#include <QList>
#include <QString>

namespace quelvara {

// How the due dates of a promissory note series follow one another.
enum class NoteSeriesStep {
    FixedDay, // day D of each following month (the month's last day when it is shorter)
    Interval, // the previous due date plus J days
};

// The largest series and interval the notes window makes.
constexpr int MaximumNotes = 1200;
constexpr int MaximumNoteInterval = 3660;

// The due dates of notes 1..count: the first is the source note's own; each next one follows the
// previous by `step` with `dayOrInterval` (the day D, 1 to 30, or the interval J, at least 1).
// Empty when the first date is not a date or an input is out of its range.
QList<QDate> noteSeriesDueDates(const QDate &first, int count, NoteSeriesStep step, int dayOrInterval);

} // namespace quelvara
