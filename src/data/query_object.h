#pragma once
// A query object: a read-only statement of the data module with a fixed column list (or, for
// the general-purpose ones, a text the using window writes), to which the window adds its own
// conditions and order before opening it. Every value is bound. Rows are read as the window
// moves through them.
#include "data/filter.h"
#include "data/sql_runner.h"

#include <QHash>
#include <QObject>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVector>

namespace quelvara {

class QueryObject : public QObject {
    Q_OBJECT
public:
    struct Column {
        QString name;               // as the windows read it
        QString expression;         // SQL giving it
        bool conditionOnly = false; // usable in conditions and order, not a result column
    };

    // A query with a fixed shape: SELECT <columns> FROM <from> [WHERE base] [GROUP BY group]
    QueryObject(const QString &objectName, QList<Column> columns, QString from, SqlRunner runner, QObject *parent = nullptr,
                QString groupBy = {}, QString defaultOrder = {});
    // A general-purpose query: the using window writes the whole text (setText).
    QueryObject(const QString &objectName, SqlRunner runner, QObject *parent = nullptr);

    // Fixed-shape queries ---------------------------------------------------------------------------
    // Conditions on the named columns (a column's name or its source expression, as listed).
    bool setCondition(const Filter &condition);
    // Columns to order by, each optionally followed by " DESC"; empty: the query's default order.
    bool setOrder(const QStringList &columns);
    QString columnExpression(const QString &name) const;

    // General-purpose queries -------------------------------------------------------------------------
    void setText(const QString &sql, const QVariantList &binds = {});

    bool open();
    void close();
    bool isOpen() const { return m_open; }
    // For statements that return no rows (UPDATE, DELETE, INSERT); the number of rows changed or -1.
    int execute();

    bool first();
    bool next(); // false and eof() at the end
    bool prior();
    bool last();
    bool eof() const { return m_eof; }
    bool isEmpty();
    int rowCount(); // reads every row
    int currentIndex() const { return m_current; }
    bool setCurrentIndex(int row);

    QStringList fieldNames() const { return m_names; }
    int fieldIndex(const QString &name) const;
    QVariant value(const QString &field) const;
    QVariant value(int field) const;
    // Locates the first row whose field matches (case-insensitive prefix when partial).
    bool locate(const QString &field, const QVariant &value, bool partialIgnoringCase = false);

    int bufferedRowCount() const { return m_rows.size(); }
    bool atEnd() const { return m_exhausted; }
    QVariant bufferedValue(int row, int field) const;
    bool fetchMore();

    QString lastError() const { return m_error; }
    QString statement() const { return m_sql; }

Q_SIGNALS:
    void rowsAboutToBeReset();
    void rowsReset();
    void rowsAboutToBeAppended(int first, int last);
    void rowsAppended(int first, int last);
    void currentChanged(int row);

private:
    bool readOne(QList<QVector<QVariant>> &into);
    const QVariant &cell(int row, int field) const;
    bool positionAt(int row) const;

    QList<Column> m_columns;
    QString m_from;
    QString m_groupBy;
    QString m_defaultOrder;
    Filter m_condition;
    QStringList m_order;
    bool m_general = false;
    SqlRunner m_runner;

    QString m_sql;
    QVariantList m_binds;
    // The open statement's result. Its rows are converted when first read: a row not yet read is
    // empty, a value not yet read is invalid (a NULL read is a valid null value).
    mutable std::optional<QSqlQuery> m_query;
    mutable quint64 m_generation = 0; // the runner's connection the result belongs to
    int m_resultRows = -1;            // rows in the result; -1: unknown, rows read one by one
    QStringList m_names;
    mutable QHash<QString, int> m_indexOfName; // fieldIndex's answers for m_names
    mutable QList<QVector<QVariant>> m_rows;
    bool m_open = false;
    bool m_exhausted = true;
    bool m_eof = true;
    int m_current = -1;
    QString m_error;
};

} // namespace quelvara
