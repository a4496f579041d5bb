/*
 * Builds a bound SQL statement, runs it through the SqlRunner and buffers its result rows for a
 * grid or report. A fixed-shape query composes its text in open() from its column list plus the
 * window's condition and order, while a general one runs the text given to setText. After open(),
 * first() pulls a page, fetchMore() appends pages of up to 200 rows, and cell() fills single
 * values on demand by seeking the live result. Every change of condition, order or text goes
 * through close(), which drops the result and the buffer and signals a reset; navigation moves
 * m_current and emits currentChanged.
 */
#include "data/query_object.h"

#include "data/connection.h"

#include <QSqlError>

namespace quelvara {

QueryObject::QueryObject(const QString &objectName, QList<Column> columns, QString from, SqlRunner runner, QObject *parent,
                         QString groupBy, QString defaultOrder)
    : QObject(parent)
    , m_columns(std::move(columns))
    , m_from(std::move(from))
    , m_groupBy(std::move(groupBy))
    , m_defaultOrder(std::move(defaultOrder))
    , m_runner(std::move(runner))
{
    // Only result columns get a field name: conditionOnly columns stay out of m_names, so a field
    // index matches its position in the SELECT list open() builds.
    setObjectName(objectName);
    for (const Column &c : m_columns)
        if (!c.conditionOnly)
            m_names << c.name;
}

// No column list: field names come from the result's record on each open(), and columnExpression
// finds nothing, so setOrder refuses any named column.
QueryObject::QueryObject(const QString &objectName, SqlRunner runner, QObject *parent)
    : QObject(parent)
    , m_general(true)
    , m_runner(std::move(runner))
{
    setObjectName(objectName);
}

// A column may be named by its name or by its SQL expression, ignoring case; the expression is
// returned in both cases. An empty string means no match, which setOrder treats as invalid.
QString QueryObject::columnExpression(const QString &name) const
{
    for (const Column &c : m_columns)
        if (c.name.compare(name, Qt::CaseInsensitive) == 0 || c.expression.compare(name, Qt::CaseInsensitive) == 0)
            return c.expression;
    return {};
}

bool QueryObject::setCondition(const Filter &condition)
{
    QVariantList binds;
    bool ok = true;
    // The SQL and binds produced here are discarded: toSql runs only to check that every named
    // column resolves, and open() rebuilds both.
    condition.toSql([this](const QString &n) { return columnExpression(n); }, binds, &ok);
    if (!ok) {
        m_error = QStringLiteral("condição inválida");
        return false;
    }
    // The open result is closed only once the condition is accepted; a refused condition leaves
    // the result open and sets m_error.
    close();
    m_condition = condition;
    return true;
}

bool QueryObject::setOrder(const QStringList &columns)
{
    for (const QString &c : columns)
        if (columnExpression(c.section(QLatin1Char(' '), 0, 0)).isEmpty()) {
            m_error = QStringLiteral("coluna de ordenação inválida: %1").arg(c);
            return false;
        }
    close();
    m_order = columns;
    return true;
}

void QueryObject::setText(const QString &sql, const QVariantList &binds)
{
    // For a fixed-shape query open() overwrites m_sql and m_binds, so this text lasts only until
    // the next open() (execute() uses it as it stands).
    close();
    m_sql = sql;
    m_binds = binds;
}

void QueryObject::close()
{
    // Closing what is closed already changes nothing a grid shows: no reset is announced.
    const bool shown = m_open || !m_rows.isEmpty();
    if (shown)
        Q_EMIT rowsAboutToBeReset();
    m_query.reset();
    m_resultRows = -1;
    m_rows.clear();
    m_open = false;
    m_exhausted = true;
    m_eof = true;
    m_current = -1;
    // General queries drop their names and cached indexes because the next open may return other
    // columns; fixed ones keep the names set by the constructor.
    if (m_general) {
        m_names.clear();
        m_indexOfName.clear();
    }
    if (shown)
        Q_EMIT rowsReset();
}

bool QueryObject::open()
{
    close();
    if (!m_general) {
        QStringList select;
        for (const Column &c : m_columns)
            if (!c.conditionOnly)
                select << c.expression + QStringLiteral(" AS ") + quoteIdentifier(c.name);
        // The binds are rebuilt in the order in which toSql writes their placeholders into the
        // WHERE text.
        m_binds.clear();
        bool ok = true;
        const QString where = m_condition.toSql([this](const QString &n) { return columnExpression(n); }, m_binds, &ok);
        // WHERE is always written, so whatever toSql returns for the condition, even an empty one,
        // goes there; GROUP BY sits between WHERE and ORDER BY.
        m_sql = QStringLiteral("SELECT %1 FROM %2 WHERE %3").arg(select.join(QStringLiteral(", ")), m_from, where);
        if (!m_groupBy.isEmpty())
            m_sql += QStringLiteral(" GROUP BY ") + m_groupBy;
        QStringList order;
        for (const QString &o : m_order) {
            // Example: "data desc" becomes the expression of "data" followed by " DESC"; any other
            // suffix is dropped and the column sorts ascending.
            const bool descending = o.endsWith(QLatin1String(" DESC"), Qt::CaseInsensitive);
            order << columnExpression(o.section(QLatin1Char(' '), 0, 0)) + (descending ? QStringLiteral(" DESC") : QString());
        }
        if (!order.isEmpty())
            m_sql += QStringLiteral(" ORDER BY ") + order.join(QStringLiteral(", "));
        else if (!m_defaultOrder.isEmpty())
            m_sql += QStringLiteral(" ORDER BY ") + m_defaultOrder;
    }
    // The result stays with the client library; values are converted as they are read (a grid
    // reads a few dozen rows, a report a few of the columns).
    m_query = m_runner.run(m_sql, m_binds, &m_error, false);
    if (!m_query)
        return false;
    m_generation = m_runner.generation();
    // size() is -1 when the driver cannot tell, which makes fetchMore read and convert rows one by
    // one; a non-SELECT counts as zero rows.
    m_resultRows = m_query->isSelect() ? m_query->size() : 0;
    if (m_general) {
        const QSqlRecord record = m_query->record();
        for (int i = 0; i < record.count(); ++i)
            m_names << record.fieldName(i);
    }
    // The reset is announced after the names are known, so a view that rebuilds its columns on
    // rowsReset sees the new ones.
    Q_EMIT rowsAboutToBeReset();
    m_open = true;
    // A statement without rows is exhausted at once, so fetchMore adds nothing.
    m_exhausted = !m_query->isSelect();
    Q_EMIT rowsReset();
    // The result is first()'s, which is true for any open query, even one with no rows; eof()
    // tells the empty case apart.
    return first();
}

// Runs the current text and binds and keeps no result. close() comes first so no earlier rows stay
// shown. Returns -1 when the runner returns no query, having been handed m_error.
int QueryObject::execute()
{
    close();
    auto q = m_runner.run(m_sql, m_binds, &m_error);
    if (!q)
        return -1;
    return q->numRowsAffected();
}

// Converts a whole row at once; when the cursor runs out the result is released, so cell() can no
// longer reach it (rows read this way are already complete).
bool QueryObject::readOne(QList<QVector<QVariant>> &into)
{
    if (m_exhausted || !m_query)
        return false;
    if (!m_query->next()) {
        m_exhausted = true;
        m_query.reset();
        return false;
    }
    QVector<QVariant> row(m_names.size());
    for (int f = 0; f < m_names.size(); ++f)
        row[f] = m_query->value(f);
    into << row;
    return true;
}

bool QueryObject::fetchMore()
{
    QList<QVector<QVariant>> page;
    if (m_resultRows >= 0) {
        // The number of rows is known: the next ones are made room for, each converted when read.
        const int count = std::min(200, m_resultRows - int(m_rows.size()));
        if (!m_exhausted && count > 0)
            page.resize(count);
        m_exhausted = m_exhausted || int(m_rows.size() + page.size()) >= m_resultRows;
    } else {
        // Size unknown: up to 200 rows are read and converted now, stopping early at the end of
        // the result.
        for (int i = 0; i < 200 && readOne(page); ++i) {
        }
    }
    if (page.isEmpty())
        return false;
    const int first = m_rows.size();
    Q_EMIT rowsAboutToBeAppended(first, first + page.size() - 1);
    m_rows << page;
    Q_EMIT rowsAppended(first, m_rows.size() - 1);
    return true;
}

// m_rows is mutable so a const read can fill it: a row fetchMore added empty is sized on first
// touch, and an invalid value is read from the live result and kept. With no result or a failed
// positioning, the invalid value is returned as it is.
const QVariant &QueryObject::cell(int row, int field) const
{
    QVector<QVariant> &values = m_rows[row];
    if (values.isEmpty())
        values.resize(m_names.size());
    QVariant &value = values[field];
    if (value.isValid() || !m_query || !positionAt(row))
        return value;
    value = m_query->value(field);
    return value;
}

bool QueryObject::positionAt(int row) const
{
    if (m_generation != m_runner.generation()) {
        // The connection was opened again since the statement ran: its result is not read any
        // more; the statement runs again on the new connection.
        m_query = m_runner.run(m_sql, m_binds, nullptr, false);
        m_generation = m_runner.generation();
        if (!m_query)
            return false;
    }
    // Reading the fields of one row in turn stays on one position, so only the first field read
    // seeks.
    return m_query->at() == row || m_query->seek(row);
}

// currentChanged is emitted even with no rows, with -1.
bool QueryObject::first()
{
    if (!m_open)
        return false;
    if (m_rows.isEmpty())
        fetchMore();
    m_current = m_rows.isEmpty() ? -1 : 0;
    m_eof = m_rows.isEmpty();
    Q_EMIT currentChanged(m_current);
    return true;
}

bool QueryObject::next()
{
    if (!m_open)
        return false;
    // A further page is fetched only when the cursor stands on the last buffered row.
    if (m_current + 1 >= m_rows.size())
        fetchMore();
    if (m_current + 1 < m_rows.size()) {
        ++m_current;
        m_eof = false;
        Q_EMIT currentChanged(m_current);
        return true;
    }
    m_eof = true;
    return false;
}

bool QueryObject::prior()
{
    // After close() m_current is -1, so this returns false without checking m_open.
    if (m_current <= 0)
        return false;
    --m_current;
    m_eof = false;
    Q_EMIT currentChanged(m_current);
    return true;
}

bool QueryObject::last()
{
    // Every remaining row is buffered first; unlike next(), eof() is set while standing on the
    // last row, and with no rows m_current becomes -1.
    while (fetchMore()) {
    }
    m_current = m_rows.size() - 1;
    m_eof = true;
    Q_EMIT currentChanged(m_current);
    return true;
}

bool QueryObject::isEmpty()
{
    // At most one page is fetched to answer.
    if (m_rows.isEmpty())
        fetchMore();
    return m_rows.isEmpty();
}

int QueryObject::rowCount()
{
    while (fetchMore()) {
    }
    return m_rows.size();
}

bool QueryObject::setCurrentIndex(int row)
{
    if (row < 0 || row >= m_rows.size())
        return false;
    m_current = row;
    m_eof = false;
    Q_EMIT currentChanged(row);
    return true;
}

int QueryObject::fieldIndex(const QString &name) const
{
    // Reports ask for the same few names on every row: each answer is kept until the names change.
    if (const auto known = m_indexOfName.constFind(name); known != m_indexOfName.constEnd())
        return *known;
    int index = -1;
    for (int i = 0; i < m_names.size() && index < 0; ++i)
        if (m_names[i].compare(name, Qt::CaseInsensitive) == 0)
            index = i;
    // Misses are cached too, as -1, so an unknown name is not searched again.
    m_indexOfName.insert(name, index);
    return index;
}

QVariant QueryObject::value(int field) const
{
    if (m_current < 0 || m_current >= m_rows.size() || field < 0 || field >= m_names.size())
        return {};
    return cell(m_current, field);
}

QVariant QueryObject::value(const QString &field) const
{
    return value(fieldIndex(field));
}

QVariant QueryObject::bufferedValue(int row, int field) const
{
    if (row < 0 || row >= m_rows.size() || field < 0 || field >= m_names.size())
        return {};
    return cell(row, field);
}

// Rows are compared in buffer order, fetching pages as needed, so a late match reads every row
// before it. Partial matching compares the string forms as a case-insensitive prefix; otherwise
// QVariant equality decides.
bool QueryObject::locate(const QString &field, const QVariant &wanted, bool partialIgnoringCase)
{
    const int f = fieldIndex(field);
    if (f < 0 || !m_open)
        return false;
    for (int row = 0;; ++row) {
        if (row >= m_rows.size() && !fetchMore())
            return false;
        const QVariant &v = cell(row, f);
        const bool match = partialIgnoringCase ? v.toString().startsWith(wanted.toString(), Qt::CaseInsensitive) : v == wanted;
        if (match)
            return setCurrentIndex(row);
    }
}

} // namespace quelvara
