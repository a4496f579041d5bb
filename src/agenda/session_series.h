#pragma once
// Treatment sessions (table sessoes): a series of sessions of one patient, numbered from "1", at a
// fixed number of days from a first date.
#include <QDate>
#include <QList>
#include <QString>
#include <optional>

namespace quelvara {

class TDmDados;

// The most sessions one series may have: a number beyond it is taken for a typing slip.
inline constexpr int MaxSessionsInSeries = 999;

struct SessionSeries {
    int sessions = 0; // 0 or less: no session
    int intervalDays = 0;
    QDate first;
};

// A whole number as typed into an input box (blanks around it allowed, a sign allowed); nothing
// for any other text.
std::optional<int> wholeNumber(const QString &text);

struct PlannedSession {
    QString sessao; // "1", "2", ...
    QDate data;
};
// The sessions of a series: number i on first + (i - 1) × interval. Nothing when a date falls
// outside the calendar the database keeps (years 1000 to 9999).
std::optional<QList<PlannedSession>> plannedSessions(const SessionSeries &series);

// Writes the sessions of a patient through the sessions table (each save with its audit line), all
// in one transaction: the whole series, or — when a save is refused or the connection fails —
// none of it, with the database's message (or what the person must be told) in error.
bool writeSessionSeries(TDmDados &dados, qlonglong paciente, const QList<PlannedSession> &sessions, QString *error = nullptr);

} // namespace quelvara
