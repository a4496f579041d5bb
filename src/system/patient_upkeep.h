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
// - The flags are one transaction, the names another: a failure rolls all of it back; a
//   deadlock is tried again a few times before it is reported.
// - Stations take turns through a named server lock: two stations starting at once run one
//   after the other, and the second, finding the flags and names already as they must be,
//   changes and logs nothing. Each station's start still gives every patient the outcome its
//   own run would give (a flag changed by hand since the last start is set again).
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
};

class PatientUpkeep {
public:
    explicit PatientUpkeep(SqlRunner runner);

    // The lock, the flags (when plan.manage) and, when they did not fail, the names.
    PatientUpkeepResult run(const PatientUpkeepPlan &plan);
    // Each step alone, under the same lock.
    PatientUpkeepResult manage(const PatientUpkeepPlan &plan);
    PatientUpkeepResult makeNamesUnique(const PatientUpkeepPlan &plan);

    static constexpr int Attempts = 3;          // a deadlock is tried again twice
    static constexpr int LockWaitSeconds = 120; // waiting for another station's start
    static constexpr int DeadlockError = 1213;

private:
    enum Steps { Flags = 1, Names = 2 };
    PatientUpkeepResult runSteps(const PatientUpkeepPlan &plan, int steps);
    bool lock(QString &error);
    void unlock();
    // Runs body in a transaction, again after a deadlock; false with error when it failed.
    bool transaction(const std::function<bool(QString &error)> &body, QString &error);
    bool exec(const QString &sql, const QVariantList &binds, QString &error, int *affected = nullptr);
    bool flags(const PatientUpkeepPlan &plan, PatientUpkeepResult &result, QString &error);
    bool names(const PatientUpkeepPlan &plan, PatientUpkeepResult &result, QString &error);
    bool writeLines(const PatientUpkeepPlan &plan, const QString &rows, QString &error, int *written);
    void dropWorkTables();

    SqlRunner m_sql;
};

} // namespace quelvara
