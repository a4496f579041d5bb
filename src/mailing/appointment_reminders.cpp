/*
 * Sends the next day's appointment reminders by e-mail. ReminderDispatcher::run reads the clinic's
 * mail account and opens the SMTP password when authentication is on. It then selects candidate
 * appointments and, for each one, claims a row in lembretes_email, sends through the injected
 * transport and records the result on that row. AppointmentReminders starts such a check on a
 * thread of its own, with its own connection, every IntervalMs and also a minute after
 * construction. It shares a State with that thread, and checked() is delivered to the object's
 * thread when a check ends.
 */
#include "mailing/appointment_reminders.h"

#include "data/connection.h"
#include "data/dm_dados.h"
#include "data/sql_runner.h"
#include "domain/clock.h"
#include "domain/formats.h"
#include "mailing/mail_account.h"

#include <QPointer>
#include <QSqlError>
#include <QSqlQuery>
#include <QSysInfo>
#include <QThread>

#include <atomic>

namespace quelvara {

namespace {

// Tentativas counts claims, so a reminder is claimed at most this many times. Both the candidate
// query and the take-over compare against this value.
constexpr int MostAttempts = 3;
// Resultado texts are cut to this length before they are stored.
constexpr int ResultWidth = 255; // lembretes_email.Resultado

QString htmlOf(const QString &text)
{
    // The text is escaped so that characters such as "<" stay text, and each newline becomes <br>.
    return QStringLiteral("<html><body><p>") + text.toHtmlEscaped().replace(QLatin1Char('\n'), QLatin1String("<br>")) +
           QStringLiteral("</p></body></html>");
}

// One row of the candidate query. The rows are collected so the query can be finished before any
// claim or send.
struct Candidate {
    qlonglong agenda = 0;
    QDate data;
    QTime hora;
    QString paciente;
    QString especialista;
    QString email;
};

} // namespace

QString defaultReminderSubject()
{
    return QStringLiteral("Lembrete de consulta");
}

QString defaultReminderText()
{
    return QStringLiteral("Olá, {paciente}.\n\n"
                          "Lembramos que a sua consulta com {especialista} está marcada para {data}, às {hora}.\n\n"
                          "Se não puder comparecer, por favor avise-nos com antecedência.\n\n"
                          "{clinica}");
}

QString fillReminder(const QString &text, const ReminderFacts &facts)
{
    QString out = text;
    // Each placeholder is replaced at every occurrence; any other text in braces stays as written.
    out.replace(QLatin1String("{paciente}"), facts.paciente)
        .replace(QLatin1String("{data}"), dateText(facts.data))
        .replace(QLatin1String("{hora}"), timeText(facts.hora))
        .replace(QLatin1String("{especialista}"), facts.especialista)
        .replace(QLatin1String("{clinica}"), facts.clinica);
    return out;
}

ReminderDispatcher::ReminderDispatcher(QString connectionName, QString station, QString mailKeyPath, QString caFile,
                                       Transport transport)
    : m_connection(std::move(connectionName))
    , m_station(std::move(station))
    , m_mailKeyPath(std::move(mailKeyPath))
    , m_caFile(std::move(caFile))
    , m_transport(std::move(transport))
{
}

ReminderDispatcher::Outcome ReminderDispatcher::run(const QDate &day, const QDateTime &now, const std::function<bool()> &stop)
{
    Outcome outcome;
    // With false the connection is only looked up, not opened, so it must already be open on this
    // thread.
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    // The runner fetches the connection by name each time it needs it.
    const SqlRunner runner([name = m_connection] { return QSqlDatabase::database(name, false); });
    const std::optional<MailAccount> account = readMailAccount(runner, &outcome.error);
    // A missing account, or reminders switched off, ends the check with zero counts. outcome.error
    // may then hold the read error.
    if (!account || !account->reminders)
        return outcome;
    SmtpSettings smtp = account->smtp;
    // The CA file comes from this station, not from the stored account.
    smtp.caFile = m_caFile;
    if (smtp.authenticate) {
        const std::optional<QString> password = MailPasswordBox(m_mailKeyPath).open(account->passwordStored);
        if (!password) {
            // Left to a station that holds the clinic's mail key.
            outcome.error = QStringLiteral("a senha da conta de e-mail não pode ser aberta nesta estação");
            return outcome;
        }
        smtp.password = *password;
    }

    // Tomorrow's booked appointments not cancelled, of patients with an address, not reminded yet
    // (or whose reminder failed, or was left half-way by its station, a while ago).
    QSqlQuery find(db);
    find.setForwardOnly(true);
    // MIN() picks one specialist name and one address when the joins yield several rows for the
    // same appointment.
    find.prepare(QStringLiteral("SELECT a.`Codigo`, a.`Data`, a.`Hora`, a.`Paciente`, MIN(e.`Nome`), MIN(p.`Email`) "
                                "FROM `agenda` a "
                                "JOIN `pacientes` p ON p.`Nome` = a.`Paciente` AND p.`Email` <> '' "
                                "LEFT JOIN `especialistas` e ON e.`Codigo` = a.`Especialista` "
                                "LEFT JOIN `lembretes_email` l ON l.`Agenda` = a.`Codigo` AND l.`Paciente` = a.`Paciente` "
                                "WHERE a.`Data` = ? AND a.`Paciente` <> '' AND (a.`Status` IS NULL OR a.`Status` NOT IN (?, ?)) "
                                "AND (l.`Codigo` IS NULL OR (l.`Enviado` IS NULL AND l.`Tentativas` < ? "
                                "AND l.`Reservado` < NOW() - INTERVAL 15 MINUTE)) "
                                "GROUP BY a.`Codigo`, a.`Data`, a.`Hora`, a.`Paciente` ORDER BY a.`Hora`, a.`Codigo`"));
    // Bound in the order of the ? marks: the day, the two cancelled statuses, then the attempt
    // limit.
    for (const QVariant &v : QVariantList{day, QStringLiteral("Desistente"), QStringLiteral("Faltou"), MostAttempts})
        find.addBindValue(v);
    if (!find.exec()) {
        outcome.error = find.lastError().text();
        return outcome;
    }
    QList<Candidate> candidates;
    while (find.next())
        candidates.append({find.value(0).toLongLong(), find.value(1).toDate(), find.value(2).toTime(), find.value(3).toString(),
                           find.value(4).toString(), find.value(5).toString().trimmed()});
    // finish() releases the result set before the claims run on the same connection.
    find.finish();

    // Blank or all-space settings fall back to the defaults.
    const QString subject = account->reminderSubject.trimmed().isEmpty() ? defaultReminderSubject() : account->reminderSubject;
    const QString text = account->reminderText.trimmed().isEmpty() ? defaultReminderText() : account->reminderText;
    for (const Candidate &c : candidates) {
        // stop is checked before the claim, so stopping never leaves a row that this loop just
        // claimed unsent.
        if (stop && stop())
            break;
        // The claim: a new row, or a failed or abandoned one taken over. One station wins.
        QSqlQuery claim(db);
        claim.prepare(QStringLiteral("INSERT INTO `lembretes_email` (`Agenda`, `Paciente`, `Data`, `Hora`, `Email`, `Estacao`, "
                                     "`Reservado`, `Tentativas`) VALUES (?, ?, ?, ?, ?, ?, NOW(), 1)"));
        for (const QVariant &v : QVariantList{c.agenda, c.paciente, c.data, c.hora, c.email, m_station})
            claim.addBindValue(v);
        bool mine = claim.exec();
        // 1062 is MySQL's duplicate-key error, meaning the row already exists. It is taken over
        // only if it is still unsent, under the attempt limit, and reserved more than fifteen
        // minutes ago.
        if (!mine && claim.lastError().nativeErrorCode() == QLatin1String("1062")) {
            claim.prepare(QStringLiteral("UPDATE `lembretes_email` SET `Estacao` = ?, `Email` = ?, `Reservado` = NOW(), "
                                         "`Tentativas` = `Tentativas` + 1 WHERE `Agenda` = ? AND `Paciente` = ? "
                                         "AND `Enviado` IS NULL AND `Tentativas` < ? "
                                         "AND `Reservado` < NOW() - INTERVAL 15 MINUTE"));
            for (const QVariant &v : QVariantList{m_station, c.email, c.agenda, c.paciente, MostAttempts})
                claim.addBindValue(v);
            // Exactly one row must change. When two stations race, the second UPDATE finds
            // Reservado just set and matches no row.
            mine = claim.exec() && claim.numRowsAffected() == 1;
        } else if (!mine) {
            // Any other insert error ends the whole check.
            outcome.error = claim.lastError().text();
            return outcome;
        }
        if (!mine) {
            // A row claimed elsewhere, or no longer eligible, is counted as skipped.
            ++outcome.skipped;
            continue;
        }

        // The account's sender name fills {clinica}.
        const ReminderFacts facts{c.paciente, c.data, c.hora, c.especialista, account->senderName};
        MailMessage message;
        message.fromAddress = smtp.user;
        message.fromName = account->senderName;
        message.toAddress = c.email;
        message.subject = fillReminder(subject, facts);
        message.plainText = fillReminder(text, facts);
        message.html = htmlOf(message.plainText);
        const SendResult result = m_transport(smtp, message, now);
        result.ok ? ++outcome.sent : ++outcome.failed;

        QSqlQuery record(db);
        // Enviado gets NOW() only on success. A failure leaves it NULL, so a later check may claim
        // the row again.
        record.prepare(QStringLiteral("UPDATE `lembretes_email` SET `Enviado` = IF(?, NOW(), NULL), `Resultado` = ? "
                                      "WHERE `Agenda` = ? AND `Paciente` = ? AND `Estacao` = ?"));
        const QString said = result.ok ? QStringLiteral("enviado") : QStringLiteral("falhou: ") + result.error;
        // The row is matched by Estacao too, so a row that another station has taken over
        // meanwhile is not overwritten.
        for (const QVariant &v : QVariantList{result.ok ? 1 : 0, said.left(ResultWidth), c.agenda, c.paciente, m_station})
            record.addBindValue(v);
        record.exec();
    }
    return outcome;
}

struct AppointmentReminders::State {
    // checking keeps checks from overlapping; stopping is read by the thread's stop callback.
    std::atomic<bool> checking{false};
    std::atomic<bool> stopping{false};
    // The last thread started. It is kept until the next check or the destructor joins and deletes
    // it.
    QThread *thread = nullptr;
};

AppointmentReminders::AppointmentReminders(TDmDados &dados, QObject *parent)
    : QObject(parent)
    , m_dados(dados)
    , m_state(std::make_shared<State>())
{
    m_timer.setInterval(IntervalMs);
    connect(&m_timer, &QTimer::timeout, this, [this] { checkNow(); });
    m_timer.start();
    QTimer::singleShot(60 * 1000, this, [this] { checkNow(); }); // the first check soon after start
}

AppointmentReminders::~AppointmentReminders()
{
    m_state->stopping = true; // a check under way ends after the reminder it is sending
    if (m_state->thread) {
        // Joined before deletion, so the thread has finished before the object is gone.
        m_state->thread->wait();
        delete m_state->thread;
    }
}

bool AppointmentReminders::isChecking() const
{
    return m_state->checking;
}

bool AppointmentReminders::checkNow()
{
    // exchange sets checking and returns its old value, so of two overlapping calls only one
    // starts a check.
    if (!m_dados.session().loggedIn() || m_state->checking.exchange(true))
        return false;
    // The previous thread has already cleared checking; waiting here only joins it before it is
    // deleted.
    if (m_state->thread) {
        m_state->thread->wait();
        delete m_state->thread;
        m_state->thread = nullptr;
    }
    // Everything the thread needs is read here, on the calling thread, and captured by value in
    // the lambda.
    const ConnectionSettings connection = m_dados.connectionSettings();
    const QString station = m_dados.session().CurrentUserName + QLatin1Char('@') + QSysInfo::machineHostName();
    const QString keyPath = InstallationSettings::mailKeyPath();
    const QString caFile = m_dados.settings().mailCaFile;
    const QDateTime now = m_dados.clock().now();
    // Tomorrow by the program's clock: for example, a check run on the 10th covers the
    // appointments of the 11th.
    const QDate tomorrow = now.date().addDays(1);
    // The thread holds its own reference to State, so the flags stay valid for as long as it runs.
    std::shared_ptr<State> state = m_state;
    // QPointer lets the queued call find out whether the object still exists.
    QPointer<AppointmentReminders> self(this);
    m_state->thread = QThread::create([=] {
        ReminderDispatcher::Outcome outcome;
        {
            // The inner scope ends the ConnectionName and the dispatcher before checking is
            // cleared.
            ConnectionName name(QStringLiteral("lembretes"));
            // If the connection does not open, the outcome stays at zero and checked still reports
            // it.
            if (openConnection(name.name(), connection).ok())
                outcome = ReminderDispatcher(name.name(), station, keyPath, caFile).run(tomorrow, now, [state] {
                    return state->stopping.load();
                });
        }
        // Cleared before the signal is queued, so a handler of checked may start a new check.
        state->checking = false;
        // Queued to self's thread. checked carries only the sent and failed counts.
        QMetaObject::invokeMethod(
            self,
            [self, outcome] {
                if (self)
                    Q_EMIT self->checked(outcome.sent, outcome.failed);
            },
            Qt::QueuedConnection);
    });
    m_state->thread->start();
    return true;
}

} // namespace quelvara
