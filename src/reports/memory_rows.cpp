#include "reports/memory_rows.h"

namespace quelvara {

MemoryRows::MemoryRows(QStringList columns, QList<QVariantList> rows)
    : m_columns(std::move(columns))
    , m_rows(std::move(rows))
{
}

void MemoryRows::next()
{
    if (!eof())
        ++m_position;
}

QVariant MemoryRows::value(const QString &column) const
{
    if (eof())
        return {};
    // Column names compare as the database compares them: without regard to case.
    const QVariantList &row = m_rows.at(m_position);
    for (qsizetype i = 0; i < m_columns.size() && i < row.size(); ++i) {
        if (m_columns.at(i).compare(column, Qt::CaseInsensitive) == 0)
            return row.at(i);
    }
    return {};
}

} // namespace quelvara
