#include "domain/slot_times.h"

#include <QRegularExpression>

namespace quelvara {

namespace {
constexpr int SecondsPerDay = 24 * 60 * 60;
}

bool horarioexcecao(const QString &time, const QString &excessao)
{
    if (excessao.isEmpty() || time.size() < 5)
        return false;
    return excessao.contains(QStringView(time).left(5));
}

std::optional<int> slotIntervalSeconds(const QString &intervalo)
{
    static const QRegularExpression pattern(QStringLiteral("^\\s*(\\d{1,2}):(\\d{1,2})(?::(\\d{1,2}))?\\s*$"));
    const auto match = pattern.match(intervalo);
    if (!match.hasMatch())
        return std::nullopt;
    const int hours = match.captured(1).toInt();
    const int minutes = match.captured(2).toInt();
    const int seconds = match.captured(3).isEmpty() ? 0 : match.captured(3).toInt();
    if (hours > 23 || minutes > 59 || seconds > 59)
        return std::nullopt;
    return hours * 3600 + minutes * 60 + seconds;
}

QList<QTime> horariosLivres(const QTime &inicio, const QTime &termino, const QString &intervalo,
                            const QString &excessao)
{
    QList<QTime> times;
    if (!inicio.isValid() || !termino.isValid())
        return times;
    const auto step = slotIntervalSeconds(intervalo);
    const int last = termino.msecsSinceStartOfDay() / 1000 + 1;
    for (int t = inicio.msecsSinceStartOfDay() / 1000; t <= last && t < SecondsPerDay;) {
        const QTime slot = QTime(0, 0).addSecs(t);
        if (!horarioexcecao(slot.toString(QStringLiteral("hh:mm:ss")), excessao))
            times.append(slot);
        // A step that is not a time, or no step at all, would never reach the end of the day.
        if (!step || *step <= 0)
            break;
        t += *step;
    }
    return times;
}

} // namespace quelvara
