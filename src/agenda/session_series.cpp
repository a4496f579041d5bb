/*
 * Turns typed text into whole numbers, spreads a series of sessions over dates, and writes those
 * sessions to the sessions table. plannedSessions builds the list that writeSessionSeries takes.
 * The writing goes through writeSeries with the data module's runner, and the table must reach
 * browse mode before any row is set.
 */
#include "agenda/session_series.h"

#include "data/dm_dados.h"
#include "data/series_writer.h"

#include "domain/formats.h"

#include <QRegularExpression>

namespace quelvara {

std::optional<int> wholeNumber(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral("^\\s*[+-]?\\d+\\s*$"));
    if (!pattern.match(text).hasMatch())
        return std::nullopt;
    // A number too large for an int still matches the pattern, but toInt then clears ok, so the
    // result is nothing.
    bool ok = false;
    const int number = text.trimmed().toInt(&ok);
    return ok ? std::optional<int>(number) : std::nullopt;
}

std::optional<QList<PlannedSession>> plannedSessions(const SessionSeries &series)
{
    QList<PlannedSession> planned;
    for (int i = 1; i <= series.sessions; ++i) {
        // Session i falls (i - 1) × interval days after the first. With a first date of 10 March
        // and an interval of 7, session 3 falls on 24 March. The product is taken in 64 bits, so a
        // large count times a large interval cannot overflow an int.
        const QDate date = series.first.addDays(qint64(i - 1) * series.intervalDays);
        // One date out of range drops the whole series, not just that session. An invalid first
        // date makes every date invalid.
        if (!date.isValid() || date.year() < 1000 || date.year() > 9999)
            return std::nullopt;
        planned.append({numberText(i), date});
    }
    return planned;
}

bool writeSessionSeries(TDmDados &dados, qlonglong paciente, const QList<PlannedSession> &sessions, QString *error)
{
    // An empty list writes nothing and counts as success, without touching the table.
    if (sessions.isEmpty())
        return true;
    TableObject &sessoes = dados.TblSessoes();
    if (!sessoes.checkBrowseMode()) {
        if (error)
            *error = sessoes.lastError();
        return false;
    }
    const SeriesWritten result = writeSeries(
        dados.runner(), sessoes, int(sessions.size()),
        [&](int k) {
            return sessoes.setValue(QStringLiteral("Paciente"), paciente) &&
                   sessoes.setValue(QStringLiteral("Sessao"), sessions[k].sessao) &&
                   sessoes.setValue(QStringLiteral("Data"), sessions[k].data) && sessoes.setValue(QStringLiteral("Finalizada"), 0);
        },
        SeriesNoun{QStringLiteral("sessão"), QStringLiteral("sessões")});
    // When writeSeries gives a notice for the person, it takes the place of the database's error.
    if (!result.written && error)
        *error = result.notice.isEmpty() ? result.error : result.notice;
    return result.written;
}

} // namespace quelvara
