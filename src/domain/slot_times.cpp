/*
 * Lists the free appointment times between a start and an end time, stepping by an interval given
 * as a time text. A slot is dropped when its hours and minutes appear in the exception text. Slots
 * stop at the end time or at midnight, whichever comes first.
 */
#include "domain/slot_times.h"

#include "domain/formats.h"

namespace quelvara {

namespace {
constexpr int SecondsPerDay = 24 * 60 * 60;
}

bool horarioexcecao(const QString &time, const QString &excessao)
{
    if (excessao.isEmpty() || time.size() < 5)
        return false;
    // Matches the first five characters of the time, such as "08:30" of "08:30:00", as a substring
    // anywhere in excessao.
    return excessao.contains(QStringView(time).left(5));
}

std::optional<int> slotIntervalSeconds(const QString &intervalo)
{
    const QTime time = timeFromText(intervalo);
    if (!time.isValid())
        return std::nullopt;
    // The interval is read as a time of day; 00:30:00 gives 1800 seconds.
    return time.msecsSinceStartOfDay() / 1000;
}

QList<QTime> freeSlotTimes(const QTime &inicio, const QTime &termino, const QString &intervalo, const QString &excessao)
{
    QList<QTime> times;
    if (!inicio.isValid() || !termino.isValid())
        return times;
    const auto step = slotIntervalSeconds(intervalo);
    // The +1 keeps termino itself as a slot: 08:00 to 09:00 by 1800 seconds gives 08:00, 08:30 and
    // 09:00.
    const int last = termino.msecsSinceStartOfDay() / 1000 + 1;
    for (int t = inicio.msecsSinceStartOfDay() / 1000; t <= last && t < SecondsPerDay;) {
        const QTime slot = QTime(0, 0).addSecs(t);
        // An excepted slot is left out, but stepping goes on from it.
        if (!horarioexcecao(timeTextWithSeconds(slot), excessao))
            times.append(slot);
        // A step that is not a time, or no step at all, would never reach the end of the day.
        if (!step || *step <= 0)
            break;
        t += *step;
    }
    return times;
}

} // namespace quelvara
