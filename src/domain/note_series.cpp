/*
 * Lists the due dates of a series of notes. Each date is worked out from the one before it, either
 * a fixed number of days later or on the chosen day of the following month.
 */
#include "domain/note_series.h"

namespace quelvara {

QList<QDate> noteSeriesDueDates(const QDate &first, int count, NoteSeriesStep step, int dayOrInterval)
{
    const bool stepOk = step == NoteSeriesStep::FixedDay ? dayOrInterval >= 1 && dayOrInterval <= 30
                                                         : dayOrInterval >= 1 && dayOrInterval <= MaximumNoteInterval;
    if (!first.isValid() || count < 1 || count > MaximumNotes || !stepOk)
        return {};
    QList<QDate> dates{first};
    dates.reserve(count);
    for (int k = 2; k <= count; ++k) {
        const QDate previous = dates.last();
        if (step == NoteSeriesStep::Interval) {
            dates << previous.addDays(dayOrInterval);
        } else {
            const QDate month = QDate(previous.year(), previous.month(), 1).addMonths(1);
            // A day the next month lacks becomes its last day, and each later date goes back to
            // the chosen day: day 30 from 31/01/2024 gives 29/02/2024, then 30/03/2024.
            dates << QDate(month.year(), month.month(), qMin(dayOrInterval, month.daysInMonth()));
        }
    }
    return dates;
}

} // namespace quelvara
