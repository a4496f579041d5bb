#include "bulk_writer.h"

#include "core/connection.h"

#include <QSqlError>
#include <QSqlQuery>

namespace quelvara::seed {

namespace {
constexpr int MaximumPlaceholders = 65535;
constexpr qint64 RowsPerTransaction = 50000;
} // namespace

struct BulkWriter::Prepared {
    explicit Prepared(QSqlDatabase db) : query(db) {}
    QSqlQuery query;
};

BulkWriter::BulkWriter(QSqlDatabase db, const QString &table, const QStringList &columns, int rowsPerStatement)
    : m_db(db), m_table(table), m_columns(columns)
{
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
    if (m_values.size() == m_rowsPerStatement * m_columns.size())
        flushStatement(m_rowsPerStatement);
    return *this;
}

bool BulkWriter::flushStatement(int rowCount)
{
    if (!ok()) {
        m_values.clear();
        return false;
    }
    if (!m_inTransaction) {
        m_db.transaction();
        m_inTransaction = true;
    }
    QSqlQuery partial(m_db);
    QSqlQuery *query = &partial;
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
        m_db.rollback();
        m_inTransaction = false;
        m_values.clear();
        return false;
    }
    m_values.clear();
    m_rows += rowCount;
    m_uncommitted += rowCount;
    if (m_uncommitted >= RowsPerTransaction) {
        m_db.commit();
        m_inTransaction = false;
        m_uncommitted = 0;
    }
    return true;
}

bool BulkWriter::finish()
{
    const int pending = int(m_values.size() / qMax<qsizetype>(1, m_columns.size()));
    if (pending > 0)
        flushStatement(pending);
    m_values.clear();
    if (m_inTransaction) {
        if (!m_db.commit() && ok())
            m_error = QStringLiteral("%1: %2").arg(m_table, m_db.lastError().text());
        m_inTransaction = false;
        m_uncommitted = 0;
    }
    return ok();
}

} // namespace quelvara::seed
