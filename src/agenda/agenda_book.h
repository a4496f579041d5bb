#pragma once
// The appointment book's rules, shared by the daily and the weekly window: free-slot generation,
// blocked days, the save procedure and its checks, "Novo", "Excluir", "Cancelar", the patient and
// plan look-ups, unbooking, replication, and the hooks of the agenda table. Everything works on
// the data module's shared agenda table object and its current row; the window that asks is seen
// through AgendaView.
//
// Several stations book the same specialists at once. A booking is written under the server's
// named lock of its specialist and day (AgendaDayLock), in one transaction with its check: a
// station saving a time that another station has just booked is asked the double-booking
// question as if it had seen that booking, and free slots of a day are written by one station
// only. No question is ever asked while the lock is held: the check is made under the lock, and
// when it finds a booking the person has not seen yet, the lock is given back, the question
// asked, and the check made again.
#include "data/filter.h"
#include "data/transaction.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>
#include <optional>

namespace quelvara {

class DialogService;
class QueryObject;
class SqlRunner;
class TDmDados;
class TableObject;

// The window an operation works for: its specialist selector, its calendar and its data panel.
class AgendaView {
public:
    virtual ~AgendaView() = default;
    // The specialist chosen in the selector; 0 for none.
    virtual qlonglong selectedSpecialist() const = 0;
    virtual QDate calendarDate() const = 0;
    // Moves the calendar without loading anything.
    virtual void setCalendarDate(const QDate &date) = 0;
    // The window's loader: its day, or its week.
    virtual void reloadShown() = 0;
    virtual void habilitadados(bool on) = 0;
    // What the data panel shows.
    virtual bool insurancePlanEmpty() const = 0;
    virtual QString typedTime() const = 0;
    virtual QString typedPatient() const = 0;
    virtual QString typedReturnDate() const = 0;
};

// The server's lock on one specialist's day (GET_LOCK, named after the database, the specialist
// and the day). Taken before a transaction begins, so that the transaction reads what the
// previous holder committed; given back after it ends, or when the object goes.
class AgendaDayLock {
public:
    AgendaDayLock(const SqlRunner &runner, QString database);
    ~AgendaDayLock();
    AgendaDayLock(const AgendaDayLock &) = delete;
    AgendaDayLock &operator=(const AgendaDayLock &) = delete;

    // False when the lock could not be had within the time (another station holds it far
    // longer than any booking takes) or the server did not answer.
    bool acquire(qlonglong especialista, const QDate &data, int timeoutSeconds = 10);
    void release();
    bool held() const { return !m_name.isEmpty(); }

    static QString lockName(const QString &database, qlonglong especialista, const QDate &data);

private:
    const SqlRunner &m_runner;
    QString m_database;
    QString m_name;
};

// What the week loader found: the blocked state of the calendar's day and of the seven days.
struct WeekLoad {
    bool selectedBlocked = false;
    QList<QDate> days;
    QList<bool> blocked;
};

class AgendaBook {
public:
    AgendaBook(TDmDados &dados, DialogService &dialogs);
    ~AgendaBook();
    AgendaBook(const AgendaBook &) = delete;
    AgendaBook &operator=(const AgendaBook &) = delete;

    TDmDados &dados() const { return m_dados; }
    DialogService &dialogs() const { return m_dialogs; }

    // Blocked days and free slots ---------------------------------------------------------------
    bool databloqueada(qlonglong especialista, const QDate &data) const;
    // The same test for every day from..to, in one query: the blocked days among them.
    QList<QDate> blockedDays(qlonglong especialista, const QDate &from, const QDate &to) const;
    // True when the specialist on which the specialists table stands keeps this time ("hh:mm",
    // more characters are ignored) free.
    bool horarioexcecao(const QString &hora);
    // Writes the day's free slots when the day has no row and the specialist works with a fixed
    // agenda; a day is written at most once, by one station, whole.
    void gerahorarios(qlonglong especialista, const QDate &data);

    // Loaders ---------------------------------------------------------------------------------
    // The rows a view shows: those of the session's own agenda for a restricted user, else of
    // the specialist chosen, else none. On the agenda table (fields "Especialista", "Codigo") ...
    Filter agendaOwner(qlonglong especialista) const;
    // ... and on a listing query (fields "agenda.Especialista", "Codigo").
    Filter listingOwner(qlonglong especialista) const;
    // The day loader's work with the data: the block test, the free slots, the agenda table
    // restricted to the day and the listing opened on it. True when the day is blocked.
    bool loadDay(qlonglong especialista, const QDate &data, QueryObject &listagem);
    // The week loader's: the block tests, the free slots of the calendar's day only, the agenda
    // table restricted to the calendar's day (editDay), and the seven day listings, which select
    // the specialist by name.
    WeekLoad loadWeek(qlonglong especialista, const QString &nomeEspecialista, const QDate &data,
                      const QList<QueryObject *> &listagens);
    // The agenda table restricted to the rows of one day of the view's owner (agendaOwner),
    // standing on the day's first row, or on none when the day has no row. A pending change that
    // cannot be saved is dropped.
    void editDay(qlonglong especialista, const QDate &data);
    void carregadiasemana(QueryObject &listagem, const QDate &data, qlonglong especialista, const QString &nome) const;
    // The days of a month (given by any of its dates) with at least one row of the specialist,
    // free slots included, in one grouped query.
    QList<QDate> daysWithAppointments(qlonglong especialista, const QDate &mes) const;

    // Commands --------------------------------------------------------------------------------
    void save(AgendaView &view);
    void startNew(AgendaView &view);
    void remove(AgendaView &view);
    void cancel(AgendaView &view);
    void unbook(AgendaView &view);
    void replicate(AgendaView &view);

    // Look-ups of the data panel --------------------------------------------------------------
    void patientChosen(const QString &texto);
    void patientLeft(const QString &texto);
    void insurancePlanChosen(const QString &texto, qlonglong convenio);

    // The patient name the current row had when its last edit began.
    const QString &pacienteanterior() const { return m_pacienteanterior; }
    // Whether the table's before-save hook runs (replication suspends it).
    bool beforeSaveEnabled() const { return m_beforeSaveEnabled; }
    // How long a save waits for a day that another station is writing (10 s).
    void setLockWaitSeconds(int seconds) { m_lockWait = seconds; }

    // The texts of the questions and messages, as several places use them.
    static QString removalQuestion(const QString &paciente);
    static QString returnVisitQuestion(int dias);
    static const QString DoubleBookingQuestion;

private:
    bool beforeAppointmentEdit(TableObject &agenda);
    bool beforeAppointmentSave(TableObject &agenda);
    bool appointmentSaveFailed(TableObject &agenda);
    bool afterAppointmentSave(TableObject &agenda);
    // The write guard: the day's lock and transaction for a save that books a time.
    bool guardBooking(TableObject &agenda);
    // The booking written into a new row, when the row typed into was booked or deleted by
    // another station meanwhile.
    bool rebook(TableObject &agenda);
    void endWrite(bool commit);

    using Bookings = QHash<qlonglong, QString>; // code -> patient
    std::optional<Bookings> bookedAt(const QVariant &especialista, const QDate &data, const QTime &hora,
                                     const QVariant &exceptCode) const;
    std::optional<bool> dayHasRows(qlonglong especialista, const QDate &data) const;
    // Finds a patient by the beginning of the name, ignoring case, and writes a field of it.
    bool writePatient(const QString &name, const QString &field, const QVariant &value);
    std::optional<int> returnWindowDays() const;

    TDmDados &m_dados;
    DialogService &m_dialogs;
    QString m_pacienteanterior;
    QList<int> m_hooks;
    int m_beforeSaveHook = 0;
    bool m_beforeSaveEnabled = true;
    int m_lockWait = 10;

    AgendaDayLock m_writeLock;
    std::optional<Transaction> m_write;                 // a booking's transaction, open under m_writeLock
    bool m_lastCommitted = true;                        // the last booking's transaction was committed
    bool m_declined = false;                            // the last save stopped at a "No" to the double-booking question
    Bookings m_agreed;                                  // bookings at the time that the person has agreed to book beside
    std::optional<QHash<QString, QVariant>> m_rebooked; // the new row of the last save, when it took one
};

} // namespace quelvara
