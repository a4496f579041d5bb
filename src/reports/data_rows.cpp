/*
 * Adapts the data module's table and query objects, and single SQL statements, to the RowSource
 * walk used by reports. TableRows counts its own position, since the table object only tracks a
 * current index. StatementRows keeps an end flag over a QSqlQuery and caches column indexes by
 * name.
 */
#include "reports/data_rows.h"

#include <QSqlRecord>

namespace quelvara {

void TableRows::seek(qint64 position)
{
    // At the end the table object stays on its last row while the count went one past it.
    const qint64 standing = eof() ? m_position - 1 : m_position;
    const qint64 back = standing - position;
    // Example: standing at 10 and asked for 7 with current index 5, back is 3 and the index
    // becomes 2.
    if (back > 0 && back <= m_table.currentIndex() && m_table.hasCurrentRow()) {
        m_table.setCurrentIndex(int(m_table.currentIndex() - back));
        m_position = position;
        return;
    }
    // Behind and out of reach, the walk restarts from the first row; it then steps forward,
    // stopping early at the end.
    if (position < m_position)
        first();
    while (m_position < position && !eof())
        next();
}

StatementRows::StatementRows(const SqlRunner &runner, const QString &sql, const QVariantList &binds)
    : m_query(runner.run(sql, binds, &m_error, false))
{
    // QSqlQuery::size is -1 when the driver cannot tell, which becomes 0.
    if (m_query)
        m_size = std::max(0, m_query->size());
    first();
}

void StatementRows::first()
{
    m_eof = !m_query || !m_query->first();
}

void StatementRows::next()
{
    if (!m_eof)
        m_eof = !m_query->next();
}

void StatementRows::seek(qint64 position)
{
    m_eof = !m_query || !m_query->seek(int(position));
}

QVariant StatementRows::value(const QString &column) const
{
    if (m_eof)
        return {};
    auto known = m_columns.constFind(column);
    if (known == m_columns.constEnd())
        known = m_columns.insert(column, m_query->record().indexOf(column));
    return *known < 0 ? QVariant() : m_query->value(*known);
}

} // namespace quelvara
