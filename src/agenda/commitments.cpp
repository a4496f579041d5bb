/*
 * Builds each user's day of quarter-hour commitment lines and runs the reminder scan. Commitments
 * narrows the shared commitments table to one user and date, and fills an empty day under a server
 * lock so that stations working at the same moment write it only once. The reminder runs in
 * stages: check builds the query on the window's thread, ReminderQueryWorker runs it in its own
 * thread, and ask receives the result back on the window's thread. m_scanning is set by check and
 * cleared only by ask, so two scans never overlap.
 */
#include "agenda/commitments.h"

#include "data/dm_dados.h"
#include "domain/clock.h"
#include "domain/formats.h"
#include "widgets/dialog_service.h"

#include <QCryptographicHash>
#include <QSqlQuery>

#include <optional>

namespace quelvara {

// Minutes run 0, 15, …, 1425, which gives 96 times; for example, 615 minutes becomes QTime(10,
// 15).
QList<QTime> commitmentDayTimes()
{
    QList<QTime> times;
    for (int minutes = 0; minutes < 24 * 60; minutes += 15)
        times << QTime(minutes / 60, minutes % 60);
    return times;
}

bool Commitments::montacalendario(qlonglong usuario, const QDate &data)
{
    TableObject &compromissos = m_dados.TblCompromissos();
    if (!compromissos.setFilter(Filter::equals(QStringLiteral("Data"), data) &&
                                Filter::equals(QStringLiteral("Usuario"), usuario)))
        return false;
    // Only an empty day is written, and the table is read again only when writeDay reports a
    // write. If the lock or the insert fails, the table stays as filtered, and the result is still
    // true.
    if (compromissos.isEmpty() && writeDay(usuario, data)) {
        compromissos.reload();
        compromissos.first();
    }
    return true;
}

// The day's lines are written under the server's lock of the user's day, after a look at whether
// another station wrote them meanwhile, in one statement: a day gets its lines once, whole.
bool Commitments::writeDay(qlonglong usuario, const QDate &data)
{
    const SqlRunner &runner = m_dados.runner();
    // The lock is keyed by database, user and ISO date, so other users and other days never wait
    // on it. Taking the first 24 hex characters of the SHA-1 keeps the name at 46 characters,
    // whatever the database is called.
    const QByteArray key = QStringLiteral("%1|%2|%3")
                               .arg(m_dados.connectionSettings().database)
                               .arg(usuario)
                               .arg(data.toString(Qt::ISODate))
                               .toUtf8();
    const QString lock = QStringLiteral("quelvara.compromissos.") +
                         QString::fromLatin1(QCryptographicHash::hash(key, QCryptographicHash::Sha1).toHex().left(24));
    // GET_LOCK waits up to 10 seconds and returns 1 only when the lock is taken. On any other
    // result nothing is written and nothing is released.
    auto locked = runner.run(QStringLiteral("SELECT GET_LOCK(?, 10)"), {lock});
    if (!locked || !locked->next() || locked->value(0).toInt() != 1)
        return false;
    bool written = false;
    auto count =
        runner.run(QStringLiteral("SELECT COUNT(*) FROM `compromissos` WHERE `Usuario` = ? AND `Data` = ?"), {usuario, data});
    // The count is taken inside the lock. A day already written by another station leaves written
    // false.
    if (count && count->next() && count->value(0).toLongLong() == 0) {
        QStringList rows;
        QVariantList binds;
        // Each of the 96 rows binds its date, time and user, in the column order of the INSERT, so
        // there are 288 bound values. Each row starts with empty text, no reminder and not done.
        for (const QTime &time : commitmentDayTimes()) {
            rows << QStringLiteral("(?, ?, ?, '', 0, 0)");
            binds << data << time << usuario;
        }
        written = runner
                      .run(QStringLiteral("INSERT INTO `compromissos` (`Data`, `Hora`, `Usuario`, `Compromisso`, `Lembrete`, "
                                          "`Finalizado`) VALUES ") +
                               rows.join(QStringLiteral(", ")),
                           binds)
                      .has_value();
    }
    // The lock is released whether the insert ran, failed or was skipped.
    runner.run(QStringLiteral("SELECT RELEASE_LOCK(?)"), {lock});
    return written;
}

bool Commitments::markDone(qlonglong codigo, QString *error)
{
    // A table object of its own: the commitments window's table keeps its day, its current line
    // and whatever is being typed into it.
    const auto own = m_dados.newTableObject(QStringLiteral("TblCompromissos"));
    const auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    if (!own)
        return fail(QStringLiteral("a tabela de compromissos não está disponível"));
    // An unknown code leaves no current row. The failure then carries the table object's
    // lastError, which may be empty.
    if (!own->setFilter(Filter::equals(QStringLiteral("Codigo"), codigo)) || !own->hasCurrentRow())
        return fail(own->lastError());
    if (!own->edit() || !own->setValue(QStringLiteral("Finalizado"), 1) || !own->post())
        return fail(own->lastError());
    // The commitments window shows the line done when it shows that day.
    TableObject &shared = m_dados.TblCompromissos();
    // The shared table is refreshed only when it is in Browse state, so a line being edited there
    // is left untouched. It is also refreshed only when a filter is set, meaning a day is shown.
    if (shared.state() == TableObject::State::Browse && !shared.filter().isAll())
        shared.refresh();
    return true;
}

// For example, 10:15:42 becomes 10:15 and gives one range, 10:00 to 10:30. At 23:50 it gives that
// day from 23:35 to 23:59:59 plus the next day from 00:00 to 00:05. At 00:05 it gives the previous
// day from 23:50 to 23:59:59 plus today from 00:00 to 00:20.
QList<ReminderRange> reminderRanges(const QDateTime &now)
{
    // Whole minutes: the scan of 10:15, whatever its seconds, still asks about 10:00.
    const QDateTime minute(now.date(), QTime(now.time().hour(), now.time().minute()));
    const QDateTime from = minute.addSecs(-15 * 60);
    const QDateTime to = minute.addSecs(15 * 60);
    if (from.date() == to.date())
        return {{from.date(), from.time(), to.time()}};
    return {{from.date(), from.time(), QTime(23, 59, 59)}, {to.date(), QTime(0, 0), to.time()}};
}

QString dueCommitmentsQuery(qlonglong usuario, const QList<ReminderRange> &ranges, QVariantList &binds)
{
    // Binds are appended in the order of the placeholders: the user first, then date, from and to
    // for each range. Two ranges therefore give 7 values. The caller passes an empty list.
    binds << usuario;
    QStringList within;
    for (const ReminderRange &range : ranges) {
        within << QStringLiteral("(`Data` = ? AND `Hora` BETWEEN ? AND ?)");
        binds << range.data << range.from << range.to;
    }
    return QStringLiteral("SELECT `Codigo`, `Data`, `Hora`, `Compromisso` FROM `compromissos` WHERE `Usuario` = ? AND (%1) "
                          "AND `Finalizado` = 0 AND `Lembrete` = 1 AND `Compromisso` <> '' ORDER BY `Data`, `Hora`, `Codigo`")
        .arg(within.join(QStringLiteral(" OR ")));
}

QString reminderQuestion(const DueCommitment &commitment)
{
    return QStringLiteral("compromisso:") + QLatin1Char('\n') + dateText(commitment.data) + QStringLiteral(" - ") +
           timeTextWithSeconds(commitment.hora) + QLatin1Char('\n') + commitment.texto + QStringLiteral("\n\n") +
           QStringLiteral("posso finalizar?");
}

// Runs the reminder's query in its own thread, on a connection of its own (opened there on first
// use, opened again after a failure, closed when the thread ends).
class ReminderQueryWorker : public QObject {
public:
    // The connection is opened lazily, on the worker's thread. A failed open or a failed read
    // drops the connection, so the next scan opens a new one.
    std::optional<QList<DueCommitment>> query(const ConnectionSettings &settings, const QString &sql, const QVariantList &binds)
    {
        if (!m_connection) {
            m_connection = std::make_unique<ConnectionName>(QStringLiteral("TmLembrete"));
            if (!openConnection(m_connection->name(), settings).ok()) {
                m_connection.reset();
                return std::nullopt;
            }
        }
        std::optional<QList<DueCommitment>> due = read(sql, binds);
        if (!due)
            m_connection.reset(); // a fresh connection for the next scan
        return due;
    }
    void closeConnection() { m_connection.reset(); }

private:
    std::optional<QList<DueCommitment>> read(const QString &sql, const QVariantList &binds)
    {
        // Passing false means the connection is not reopened here; it was opened in query. The
        // rows are read forward only, in a single pass.
        QSqlQuery q(QSqlDatabase::database(m_connection->name(), false));
        q.setForwardOnly(true);
        if (!q.prepare(sql))
            return std::nullopt;
        for (const QVariant &value : binds)
            q.addBindValue(value);
        if (!q.exec())
            return std::nullopt;
        QList<DueCommitment> due;
        while (q.next())
            due.append({q.value(0).toLongLong(), q.value(1).toDate(), q.value(2).toTime(), q.value(3).toString()});
        return due;
    }

    std::unique_ptr<ConnectionName> m_connection;
};

// The worker has no parent, which moveToThread requires, so this object deletes it itself.
CommitmentReminder::CommitmentReminder(TDmDados &dados, DialogService &dialogs, QObject *parent)
    : QObject(parent)
    , m_dados(dados)
    , m_dialogs(dialogs)
    , m_worker(new ReminderQueryWorker)
{
    m_thread.setObjectName(QStringLiteral("TmLembrete"));
    m_worker->moveToThread(&m_thread);
    // The connection belongs to the thread: it is closed there, as the thread ends.
    connect(
        &m_thread, &QThread::finished, m_worker, [worker = m_worker] { worker->closeConnection(); }, Qt::DirectConnection);
    m_thread.start();
}

// wait returns only after the finished handler has closed the connection, so the worker is deleted
// only when its thread no longer runs it.
CommitmentReminder::~CommitmentReminder()
{
    m_thread.quit();
    m_thread.wait();
    delete m_worker;
}

void CommitmentReminder::check()
{
    const qlonglong usuario = m_dados.session().CurrentUserCode;
    if (m_scanning || usuario == 0)
        return;
    m_scanning = true;
    const QDateTime now = m_dados.clock().now();
    // The whole-minute key used by ask matches the truncation done in reminderRanges.
    const QDateTime minute(now.date(), QTime(now.time().hour(), now.time().minute()));
    QVariantList binds;
    const QString sql = dueCommitmentsQuery(usuario, reminderRanges(now), binds);
    const ConnectionSettings settings = m_dados.connectionSettings();
    // The outer call runs on the worker's thread. The inner call posts the result back to this
    // object's thread, where ask, the dialogs and markDone run.
    QMetaObject::invokeMethod(
        m_worker,
        [this, worker = m_worker, settings, sql, binds, minute] {
            const auto due = worker->query(settings, sql, binds);
            QMetaObject::invokeMethod(
                this, [this, minute, due] { ask(minute, due.has_value(), due.value_or(QList<DueCommitment>())); },
                Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
}

void CommitmentReminder::ask(const QDateTime &minute, bool ok, const QList<DueCommitment> &due)
{
    // A new minute starts an empty set. For example, code 7 asked at 10:15 is skipped by another
    // scan within 10:15 but asked again at 10:16 if it is still due.
    if (minute != m_askedMinute) {
        m_askedMinute = minute;
        m_askedThisMinute.clear();
    }
    int asked = 0;
    for (const DueCommitment &commitment : due) {
        if (m_askedThisMinute.contains(commitment.codigo))
            continue;
        m_askedThisMinute.insert(commitment.codigo);
        // A commitment counts as asked before the question is shown. Answering No moves on to the
        // next commitment.
        ++asked;
        // A failure ends the scan without a word; the next scan asks again.
        if (m_dialogs.question(reminderQuestion(commitment), DefaultAnswer::No) && !Commitments(m_dados).markDone(commitment.codigo))
            break;
    }
    m_scanning = false;
    // A failed query arrives with an empty list, so asked is 0 and the signal reports -1.
    Q_EMIT scanFinished(ok ? asked : -1);
}

} // namespace quelvara
