#pragma once
// Reminders of the next day's appointments by e-mail. When the clinic switches them on
// (configemail.Lembrete), every station checks now and then for tomorrow's appointments whose
// patient has an e-mail address and has not been reminded, and sends each one reminder through
// the clinic's SMTP server.
//
// Several stations run the check at once: each reminder is claimed first, by inserting its row
// into `lembretes_email`, whose unique key (appointment, patient) lets exactly one insert
// succeed; only the station that claimed it sends. The row then records the outcome: when it was
// sent (or why it failed), by which station. A failed reminder is claimed again by a later check,
// up to three attempts; one whose station stopped half-way is taken over after fifteen minutes.
// Cancelled appointments ("Desistente", "Faltou") and free slots get none.
#include "mailing/smtp_sender.h"

#include <QDate>
#include <QObject>
#include <QString>
#include <QTime>
#include <QTimer>
#include <functional>

namespace quelvara {

class TDmDados;

struct ReminderFacts {
    QString paciente;
    QDate data;
    QTime hora;
    QString especialista;
    QString clinica;
};

// The standard subject and text, used while the settings leave them empty.
QString defaultReminderSubject();
QString defaultReminderText();
// The template with {paciente}, {data} (dd/mm/yyyy), {hora} (hh:mm), {especialista} and {clinica}
// replaced.
QString fillReminder(const QString &text, const ReminderFacts &facts);

// One check of one station, on a database connection of its own (it may run on any thread).
class ReminderDispatcher {
public:
    using Transport = std::function<SendResult(const SmtpSettings &, const MailMessage &, const QDateTime &)>;

    struct Outcome {
        int sent = 0;
        int failed = 0;
        int skipped = 0; // claimed by another station meanwhile
        QString error;   // the check itself could not run
    };

    // connectionName: an open connection of this thread. station: how the rows name this station.
    ReminderDispatcher(QString connectionName, QString station, QString mailKeyPath, QString caFile,
                       Transport transport = sendMail);

    // Reminds the appointments of day (tomorrow, seen from now) not reminded yet. stop, when given,
    // is asked before each reminder: true ends the check there (the program is closing).
    Outcome run(const QDate &day, const QDateTime &now, const std::function<bool()> &stop = {});

private:
    QString m_connection;
    QString m_station;
    QString m_mailKeyPath;
    QString m_caFile;
    Transport m_transport;
};

// The station's periodic check: every few minutes, after login, on a thread of its own with its
// own connection, so the windows never wait for it. Owned by the main window.
class AppointmentReminders : public QObject {
    Q_OBJECT
public:
    AppointmentReminders(TDmDados &dados, QObject *parent = nullptr);
    ~AppointmentReminders() override;

    static constexpr int IntervalMs = 5 * 60 * 1000;

    // Starts a check now unless one is running; false when none was started.
    bool checkNow();
    bool isChecking() const;

Q_SIGNALS:
    void checked(int sent, int failed);

private:
    struct State;
    TDmDados &m_dados;
    QTimer m_timer;
    std::shared_ptr<State> m_state;
};

} // namespace quelvara
