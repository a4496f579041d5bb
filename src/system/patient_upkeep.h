#pragma once
// The patient work of the start-of-day routine, as a few set-based statements on any connection
// (the main window runs it on a connection of its own, beside the window): the active and
// pending flags recomputed when the clinic has switched that on, then repeated names made unique.
//
// - Each set of patients is computed once, into a temporary table of codes, and joined; no
//   statement repeats a sub-query per patient.
// - Only what really changes is written: a patient whose flags come out as they were is not
//   touched and gets no audit line; one that changes gets one line per changed flag (and a
//   renamed patient one line), by the audit log's own rule.
// - The sets are computed first without locking any row (READ COMMITTED, outside a
//   transaction); then the flags are written in one short transaction that locks only the
//   patients that change, the names in another. A station editing or saving any other patient
//   meanwhile never waits for the routine. A failure rolls all of the step back; a deadlock is
//   tried again a few times before it is reported. A patient changed by someone else between
//   the reading and the writing is left as it is, for the next start.
// - One station at a time through a named server lock: a station starting while another runs
//   the routine does not wait for it (that run gives every patient the outcome its own would)
//   and goes on at once. A later start finds the flags and names already as they must be and
//   changes and logs nothing; a flag changed by hand since the last start is set again.
#include "data/sql_runner.h"

#include <QDate>
#include <QString>

namespace quelvara {

class Clock;

struct PatientUpkeepPlan {
    bool manage = false;      // configuracoes.ManipulaInativos = 1
    QDate recentAppointments; // today minus config.Inativos days
    QDate recentlyRegistered; // today minus 30 days
    QDate overdue;            // today minus config.Pendentes days
    QString user;             // CurrentUserName, written into the audit lines
    // The audit log's INSERT … SELECT for patient rows aliased t (AuditLog::insertLinesSelect);
    // empty when no line could be written, which stops the routine before any change.
    QString auditLines;
    const Clock *clock = nullptr; // the date and time of the lines
};

struct PatientUpkeepResult {
    bool ok = true; // false: the flags failed (error holds the database's message) and nothing changed
    QString error;
    int activeChanged = 0;     // patients whose Ativo changed
    int pendingChanged = 0;    // patients whose Pendente changed
    int renamed = 0;           // patients given " - cpf:" and their CPF
    bool namesStopped = false; // the names step failed and stopped (silently)
    bool otherStation = false; // another station was running the routine: nothing was done here
};

class PatientUpkeep {
public:
    explicit PatientUpkeep(SqlRunner runner);

    // The lock, the flags (when plan.manage) and, when they did not fail, the names.
    PatientUpkeepResult run(const PatientUpkeepPlan &plan);
    // Each step alone, under the same lock.
    PatientUpkeepResult manage(const PatientUpkeepPlan &plan);
    PatientUpkeepResult makeNamesUnique(const PatientUpkeepPlan &plan);

    static constexpr int Attempts = 3; // a deadlock is tried again twice
    static constexpr int DeadlockError = 1213;

private:
    enum Steps { Flags = 1, Names = 2 };
    PatientUpkeepResult runSteps(const PatientUpkeepPlan &plan, int steps);
    bool lock(QString &error, bool &otherStation);
    void unlock();
    // Runs body in a transaction, again after a deadlock; false with error when it failed.
    bool transaction(const std::function<bool(QString &error)> &body, QString &error);
    bool exec(const QString &sql, const QVariantList &binds, QString &error, int *affected = nullptr);
    bool withoutLocks(const std::function<bool(QString &error)> &body, QString &error);
    bool computeFlags(const PatientUpkeepPlan &plan, QString &error);
    bool writeFlags(const PatientUpkeepPlan &plan, PatientUpkeepResult &result, QString &error);
    bool computeNames(QString &error);
    bool writeNames(const PatientUpkeepPlan &plan, PatientUpkeepResult &result, QString &error);
    bool writeLines(const PatientUpkeepPlan &plan, const QString &rows, QString &error, int *written);
    void dropWorkTables();

    SqlRunner m_sql;
};

} // namespace quelvara
