#include "data/sql_runner.h"

#include <QDeadlineTimer>
#include <QSqlError>
#include <QThread>

namespace quelvara {

namespace {
// MySQL/MariaDB client and server error numbers.
constexpr int ErrConnectionError = 2002;   // no socket connection
constexpr int ErrConnectionRefused = 2003; // nothing answers at the host and port
constexpr int ErrUnknownHost = 2005;
constexpr int ErrServerGone = 2006; // the connection was found gone before the statement was sent
constexpr int ErrServerLost = 2013; // the connection broke while the server had the statement
constexpr int ErrServerLostExtended = 2055;
constexpr int ErrClientTimedOut = 4031; // the server closed an idle connection before reading anything
constexpr int ErrConnectionKilled = 1927;
constexpr int ErrDeadlock = 1213; // the server rolled the whole transaction back

int codeOf(const QSqlError &error)
{
    return error.nativeErrorCode().toInt();
}

bool neverSent(int code)
{
    return code == ErrConnectionError || code == ErrConnectionRefused || code == ErrUnknownHost || code == ErrServerGone ||
           code == ErrClientTimedOut;
}

bool brokeDuringStatement(int code)
{
    return code == ErrServerLost || code == ErrServerLostExtended || code == ErrConnectionKilled;
}

// Statements that change nothing stored: sending them twice is the same as sending them once.
bool safeToRepeat(const QString &sql)
{
    QStringView text = QStringView(sql).trimmed();
    while (text.startsWith(QLatin1Char('(')))
        text = text.mid(1).trimmed();
    for (const char *word : {"SELECT", "SHOW", "DESCRIBE", "DESC", "EXPLAIN", "SET", "START TRANSACTION", "BEGIN", "ROLLBACK"}) {
        const QLatin1String w(word);
        if (text.startsWith(w, Qt::CaseInsensitive) && (text.size() == w.size() || !text.at(w.size()).isLetterOrNumber()))
            return true;
    }
    return false;
}

enum class Phase { Done, Prepare, Execute };

Phase attempt(QSqlQuery &q, const QString &sql, const QVariantList &binds)
{
    if (binds.isEmpty())
        return q.exec(sql) ? Phase::Done : Phase::Execute;
    if (!q.prepare(sql))
        return Phase::Prepare;
    for (const QVariant &v : binds)
        q.addBindValue(v);
    return q.exec() ? Phase::Done : Phase::Execute;
}
} // namespace

bool isConnectionError(int nativeErrorCode)
{
    return neverSent(nativeErrorCode) || brokeDuringStatement(nativeErrorCode);
}

bool SqlRunner::reopen(QSqlDatabase &db) const
{
    // Results of the old connection must not be read any more (see generation()).
    ++m_shared->generation;
    m_shared->connectionId = 0;
    m_shared->broken = false;
    db.close();
    return db.open();
}

// An open connection for the next statement: a broken one is replaced first, outside a
// transaction (inside one, its statements fail and the transaction with them).
bool SqlRunner::ready(QSqlDatabase &db, QString *error) const
{
    const bool open = (m_shared->broken && !m_shared->inTransaction) ? reopen(db) : (db.isOpen() || db.open());
    if (open)
        return true;
    m_shared->failure = Failure::Unreachable;
    m_shared->broken = true;
    if (error)
        *error = db.lastError().text();
    return false;
}

void SqlRunner::noteFailure(const QSqlError &failure, bool repeatable) const
{
    const int code = codeOf(failure);
    m_shared->lastErrorCode = code;
    const bool connectionGone = isConnectionError(code);
    if (!connectionGone)
        m_shared->failure = Failure::Statement;
    else if (neverSent(code) || repeatable)
        m_shared->failure = Failure::Unreachable;
    else
        m_shared->failure = Failure::OutcomeUnknown;
    if (connectionGone)
        m_shared->broken = true;
    if (m_shared->inTransaction && (connectionGone || code == ErrDeadlock) && !m_shared->transactionLost) {
        m_shared->transactionLost = true;
        m_shared->transactionLostError = failure.text();
    }
}

std::optional<QSqlQuery> SqlRunner::run(const QString &sql, const QVariantList &binds, QString *error, bool forwardOnly) const
{
    if (m_shared->observer)
        m_shared->observer(sql, binds);
    m_shared->failure = Failure::None;
    m_shared->lastErrorCode = 0;
    QSqlDatabase db = m_connection();
    if (!ready(db, error))
        return std::nullopt;
    for (int tryNumber = 0;; ++tryNumber) {
        QSqlQuery q(db);
        q.setForwardOnly(forwardOnly);
        const Phase phase = attempt(q, sql, binds);
        if (phase == Phase::Done)
            return q;
        const QSqlError failure = q.lastError();
        const int code = codeOf(failure);
        // The server never had it (or had it only to prepare it), or it only reads.
        const bool repeatable = neverSent(code) || (isConnectionError(code) && (phase == Phase::Prepare || safeToRepeat(sql)));
        if (tryNumber == 0 && !m_shared->inTransaction && repeatable) {
            q = QSqlQuery();
            if (reopen(db))
                continue;
            m_shared->failure = Failure::Unreachable;
            m_shared->broken = true;
            if (error)
                *error = db.lastError().text();
            return std::nullopt;
        }
        noteFailure(failure, repeatable);
        if (error)
            *error = failure.text();
        return std::nullopt;
    }
}

bool SqlRunner::beginTransaction(QString *error) const
{
    if (m_shared->observer)
        m_shared->observer(QStringLiteral("START TRANSACTION"), {});
    m_shared->failure = Failure::None;
    QSqlDatabase db = m_connection();
    if (!ready(db, error))
        return false;
    bool started = db.transaction();
    // Starting changes nothing stored: on a connection found gone it is simply started again.
    if (!started && isConnectionError(codeOf(db.lastError())))
        started = reopen(db) && db.transaction();
    if (!started) {
        noteFailure(db.lastError(), true);
        if (error)
            *error = db.lastError().text();
        return false;
    }
    m_shared->inTransaction = true;
    m_shared->transactionLost = false;
    m_shared->transactionLostError.clear();
    if (m_shared->connectionId == 0) {
        // Asked once per connection: what settle() waits for should the commit's answer be lost.
        QSqlQuery q(db);
        if (q.exec(QStringLiteral("SELECT CONNECTION_ID()")) && q.next())
            m_shared->connectionId = q.value(0).toLongLong();
    }
    return true;
}

bool SqlRunner::commit(QString *error) const
{
    if (m_shared->observer)
        m_shared->observer(QStringLiteral("COMMIT"), {});
    QSqlDatabase db = m_connection();
    m_shared->inTransaction = false;
    m_shared->failure = Failure::None;
    if (m_shared->transactionLost) {
        // The server has already rolled it back (a deadlock), or the connection went with it.
        m_shared->failure = Failure::Statement;
        if (error)
            *error = m_shared->transactionLostError;
        db.rollback();
        return false;
    }
    if (db.commit())
        return true;
    const QSqlError failure = db.lastError();
    noteFailure(failure, false);
    if (m_shared->failure == Failure::OutcomeUnknown)
        m_shared->lostConnectionId = m_shared->connectionId;
    if (error)
        *error = failure.text();
    if (!isConnectionError(codeOf(failure)))
        db.rollback();
    return false;
}

void SqlRunner::rollback() const
{
    if (m_shared->observer)
        m_shared->observer(QStringLiteral("ROLLBACK"), {});
    m_shared->inTransaction = false;
    m_shared->transactionLost = false;
    if (!m_shared->broken)
        m_connection().rollback();
}

bool SqlRunner::settle(QString *error) const
{
    const qint64 lost = m_shared->lostConnectionId;
    m_shared->lostConnectionId = 0;
    if (lost == 0) {
        if (error)
            *error = QStringLiteral("the connection of the lost transaction is not known");
        return false;
    }
    const QDeadlineTimer deadline(10000);
    for (;;) {
        auto q = run(QStringLiteral("SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE ID = ?"), {lost}, error);
        if (!q || !q->next())
            return false;
        if (q->value(0).toInt() == 0)
            return true;
        if (deadline.hasExpired()) {
            if (error)
                *error = QStringLiteral("the server is still busy with the lost connection");
            return false;
        }
        QThread::msleep(20);
    }
}

} // namespace quelvara
