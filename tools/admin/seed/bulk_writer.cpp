/*
 * Buffers values row by row and sends them as multi-row INSERT statements with ? placeholders,
 * committed in transactions shared by every writer on the same connection. When the buffer holds a
 * whole batch, operator<< has flushStatement bind and run the full-size statement, which is
 * prepared once and reused. finish() sends the remaining rows with a statement sized to their
 * count, then commits the connection's transaction at once. begin, commit and rollback keep that
 * transaction's state in a thread-local map keyed by connection name, so all writers on a
 * connection add to one row count and one commit.
 */
#include "bulk_writer.h"

#include "data/connection.h"

#include <QHash>
#include <QSqlError>
#include <QSqlQuery>

namespace quelvara::seed {

namespace {
// The most placeholders one statement may carry; together with the column count, it caps the rows
// per statement.
constexpr int MaximumPlaceholders = 65535;
// The uncommitted row count at which a flush commits the shared transaction.
constexpr qint64 RowsPerTransaction = 50000;

// Several writers may fill tables through one connection at once (a table and its detail
// table); they share its transaction. A connection belongs to one thread, so its state is kept
// per thread, by connection name.
struct OpenTransaction {
    bool open = false;
    qint64 uncommitted = 0;
};
// thread_local, because a connection belongs to one thread. Keyed by name, so writers built from
// copies of the same connection find the same entry.
thread_local QHash<QString, OpenTransaction> transactions;

// Opens a transaction only when none is open on this connection. If transaction() fails, open
// stays false; later commits then do nothing and rows go in outside a transaction.
void begin(QSqlDatabase &db)
{
    OpenTransaction &t = transactions[db.connectionName()];
    if (!t.open)
        t.open = db.transaction();
}

// Commits when the open transaction has grown large enough, or always when `now`.
bool commit(QSqlDatabase &db, qint64 rows, bool now)
{
    // Rows count even while no transaction is open. Example: batches of 1,000 rows leave 49,000
    // after 49 flushes, and the 50th reaches 50,000 and commits.
    OpenTransaction &t = transactions[db.connectionName()];
    t.uncommitted += rows;
    if (!t.open || (!now && t.uncommitted < RowsPerTransaction))
        return true;
    t.open = false;
    t.uncommitted = 0;
    return db.commit();
}

// Rolls back every writer's uncommitted rows on this connection, not only this writer's, and
// clears the count even when nothing was open.
void rollback(QSqlDatabase &db)
{
    OpenTransaction &t = transactions[db.connectionName()];
    if (t.open)
        db.rollback();
    t = {};
}
} // namespace

struct BulkWriter::Prepared {
    explicit Prepared(QSqlDatabase db)
        : query(db)
    {
    }
    QSqlQuery query;
};

BulkWriter::BulkWriter(QSqlDatabase db, const QString &table, const QStringList &columns, int rowsPerStatement)
    : m_db(db)
    , m_table(table)
    , m_columns(columns)
{
    // Example: 12 columns and a request for 10,000 rows give 65535/12 = 5461. A request of 0 gives
    // 1, and an empty column list counts as one column so the division stays valid.
    m_rowsPerStatement = qBound(1, rowsPerStatement, MaximumPlaceholders / int(qMax<qsizetype>(1, columns.size())));
    m_values.reserve(m_rowsPerStatement * columns.size());
}

BulkWriter::~BulkWriter()
{
    finish();
    delete m_full;
}

QString BulkWriter::statementText(int rowCount) const
{
    QStringList quoted;
    for (const QString &c : m_columns)
        quoted << quoteIdentifier(c);
    // One row's group of placeholders; 3 columns give (?,?,?), repeated rowCount times with
    // commas.
    const QString one = u'(' + QStringList(m_columns.size(), QStringLiteral("?")).join(u',') + u')';
    QString text = QStringLiteral("INSERT INTO %1 (%2) VALUES ").arg(quoteIdentifier(m_table), quoted.join(u','));
    text.reserve(text.size() + rowCount * (one.size() + 1));
    for (int i = 0; i < rowCount; ++i) {
        if (i)
            text += u',';
        text += one;
    }
    return text;
}

BulkWriter &BulkWriter::operator<<(const QVariant &value)
{
    m_values.append(value);
    // The flush fires exactly when a whole batch is buffered, so the buffer never holds more than
    // one batch.
    if (m_values.size() == m_rowsPerStatement * m_columns.size())
        flushStatement(m_rowsPerStatement);
    return *this;
}

bool BulkWriter::flushStatement(int rowCount)
{
    // Once an error is recorded, every later flush drops its values, and the writer stays failed.
    if (!ok()) {
        m_values.clear();
        return false;
    }
    begin(m_db);
    QSqlQuery partial(m_db);
    QSqlQuery *query = &partial;
    // Only full batches reuse the statement prepared on first use; the smaller count left at
    // finish() gets a one-off statement.
    if (rowCount == m_rowsPerStatement) {
        if (!m_full) {
            m_full = new Prepared(m_db);
            if (!m_full->query.prepare(statementText(rowCount))) {
                m_error = QStringLiteral("%1: %2").arg(m_table, m_full->query.lastError().text());
                return false;
            }
        }
        query = &m_full->query;
    } else if (!partial.prepare(statementText(rowCount))) {
        m_error = QStringLiteral("%1: %2").arg(m_table, partial.lastError().text());
        return false;
    }
    for (int i = 0; i < m_values.size(); ++i)
        query->bindValue(i, m_values[i]);
    if (!query->exec()) {
        m_error = QStringLiteral("%1: %2").arg(m_table, query->lastError().text());
        // A failed statement rolls back the whole shared transaction; m_rows is not increased for
        // it.
        rollback(m_db);
        m_values.clear();
        return false;
    }
    m_values.clear();
    m_rows += rowCount;
    if (!commit(m_db, rowCount, false))
        m_error = QStringLiteral("%1: %2").arg(m_table, m_db.lastError().text());
    return ok();
}

bool BulkWriter::finish()
{
    // Counts only whole rows. Example: 3 columns with 7 buffered values give 2 pending rows.
    const int pending = int(m_values.size() / qMax<qsizetype>(1, m_columns.size()));
    if (pending > 0)
        flushStatement(pending);
    m_values.clear();
    // now = true commits below the threshold too, including other writers' rows on this
    // connection. The destructor also reaches this through finish().
    if (ok() && !commit(m_db, 0, true))
        m_error = QStringLiteral("%1: %2").arg(m_table, m_db.lastError().text());
    return ok();
}

} // namespace quelvara::seed
