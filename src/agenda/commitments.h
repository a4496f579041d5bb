#pragma once
// The users' own commitments (table compromissos): a user's day as 96 quarter-hour lines, written
// the first time the day is shown, and the reminders of the lines marked "Alerta" — asked about
// from fifteen minutes before their time to fifteen minutes after it, until the user answers Yes.
#include "data/connection.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QThread>
#include <QTime>
#include <QVariantList>
#include <memory>

namespace quelvara {

class DialogService;
class SqlRunner;
class TDmDados;

// The times of a new day: every quarter of an hour from 00:00 to 23:45.
QList<QTime> commitmentDayTimes();

class Commitments {
public:
    explicit Commitments(TDmDados &dados)
        : m_dados(dados)
    {
    }

    // montacalendario: restricts the commitments table to the user's lines of the date and, when
    // the day has none yet, writes its 96 lines (once, whichever stations show the day at the
    // same moment) and reads them. False when the table cannot be restricted.
    bool montacalendario(qlonglong usuario, const QDate &data);

    // The reminder's Yes: the commitment is done (saved, with its audit line, whatever day the
    // commitments window shows). False, with the reason in error, when it could not be saved.
    bool markDone(qlonglong codigo, QString *error = nullptr);

private:
    bool writeDay(qlonglong usuario, const QDate &data);

    TDmDados &m_dados;
};

// One stretch of a day in which reminders are due.
struct ReminderRange {
    QDate data;
    QTime from;
    QTime to; // both ends included
};
// From fifteen minutes before now to fifteen minutes after it; near midnight the stretch goes on
// into the previous or the next day.
QList<ReminderRange> reminderRanges(const QDateTime &now);

// A commitment the reminder asks about.
struct DueCommitment {
    qlonglong codigo = 0;
    QDate data;
    QTime hora;
    QString texto;
};
// The query of the due commitments of a user: alert on, not done, with a text, in the ranges;
// ordered by date and time.
QString dueCommitmentsQuery(qlonglong usuario, const QList<ReminderRange> &ranges, QVariantList &binds);
// "compromisso:", the date and time, the text, and "posso finalizar?", on lines of their own.
QString reminderQuestion(const DueCommitment &commitment);

class ReminderQueryWorker;

// The reminder timer's work (TmLembrete, every minute from login): the due commitments of the
// logged-in user are read on a connection of their own, in a thread of their own, so the windows
// go on answering while the server looks; then each is asked about, in order, and a Yes marks it
// done. A scan starts only when the last one is over, and a commitment is never asked about twice
// in the same minute. Failures end the scan silently; the next one comes a minute later.
class CommitmentReminder : public QObject {
    Q_OBJECT
public:
    CommitmentReminder(TDmDados &dados, DialogService &dialogs, QObject *parent = nullptr);
    ~CommitmentReminder() override;

    // Starts a scan, unless one is still running (or nobody is logged in).
    void check();
    bool scanning() const { return m_scanning; }

Q_SIGNALS:
    // A scan is over: the number of questions asked (-1 when the query failed).
    void scanFinished(int asked);

private:
    void ask(const QDateTime &minute, bool ok, const QList<DueCommitment> &due);

    TDmDados &m_dados;
    DialogService &m_dialogs;
    QThread m_thread;
    ReminderQueryWorker *m_worker;
    bool m_scanning = false;
    QDateTime m_askedMinute;
    QSet<qlonglong> m_askedThisMinute;
};

} // namespace quelvara
