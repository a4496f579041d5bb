#pragma once
// Table and query objects of the data module as rows of a report. Walking them moves their
// current row, as printing always has.
#include "data/query_object.h"
#include "data/table_object.h"
#include "reports/row_source.h"

namespace quelvara {

class TableRows : public RowSource {
public:
    explicit TableRows(TableObject &table)
        : m_table(table)
    {
    }
    void first() override { m_table.first(); }
    void next() override { m_table.next(); }
    bool eof() const override { return m_table.eof() || !m_table.hasCurrentRow(); }
    QVariant value(const QString &column) const override { return m_table.value(column); }

private:
    TableObject &m_table;
};

class QueryRows : public RowSource {
public:
    explicit QueryRows(QueryObject &query)
        : m_query(query)
    {
    }
    void first() override { m_query.first(); }
    void next() override { m_query.next(); }
    bool eof() const override { return m_query.eof(); }
    QVariant value(const QString &column) const override { return m_query.value(column); }

private:
    QueryObject &m_query;
};

} // namespace quelvara
