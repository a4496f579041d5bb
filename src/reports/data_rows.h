#pragma once
// Table and query objects of the data module as rows of a report. Walking them moves their
// current row, as printing always has.
#include "data/query_object.h"
#include "data/sql_runner.h"
#include "data/table_object.h"
#include "reports/row_source.h"

#include <QHash>
#include <QSqlQuery>
#include <optional>

namespace quelvara {

class TableRows : public RowSource {
public:
    explicit TableRows(TableObject &table)
        : m_table(table)
    {
    }
    void first() override
    {
        m_table.first();
        m_position = 0;
    }
    void next() override
    {
        m_table.next();
        ++m_position;
    }
    bool eof() const override { return m_table.eof() || !m_table.hasCurrentRow(); }
    QVariant value(const QString &column) const override { return m_table.value(column); }
    // Back among the rows the table object still holds before the current one, or on from here;
    // further back, from the first row again.
    void seek(qint64 position) override;

private:
    TableObject &m_table;
    qint64 m_position = 0;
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
    // Rows already read are gone back to directly; the rest are read on the way.
    void seek(qint64 position) override
    {
        if (position < m_query.bufferedRowCount())
            m_query.setCurrentIndex(int(position));
        else
            RowSource::seek(position);
    }

private:
    QueryObject &m_query;
};

// The rows of one statement, read once and held by the client library as the server sent them:
// going back to a row is a seek in that result, not a new statement.
class StatementRows : public RowSource {
public:
    // Runs the statement; failed() and error() tell when it could not.
    StatementRows(const SqlRunner &runner, const QString &sql, const QVariantList &binds = {});

    bool failed() const { return !m_query; }
    const QString &error() const { return m_error; }

    void first() override;
    void next() override;
    bool eof() const override { return m_eof; }
    QVariant value(const QString &column) const override;
    void seek(qint64 position) override;
    qint64 size() const override { return m_size; }

private:
    std::optional<QSqlQuery> m_query;
    QString m_error;
    qint64 m_size = 0;
    bool m_eof = true;
    mutable QHash<QString, int> m_columns; // by name as asked, to the result's column
};

} // namespace quelvara
