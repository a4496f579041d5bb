/*
 * Holds a window of one table's rows, read page by page in an order that ends with the key, and
 * edits its current row. readRows gives rows with only the order columns and key filled; cell
 * fills the rest from the page's kept query on first use. Stepping past either end reads a page by
 * a keyset condition on the boundary row and drops rows beyond MaxBufferedRows at the far end.
 * edit, insert and append fill m_editRow; post writes only changed columns, guarded against
 * changes made elsewhere, and remove deletes by key, both inside a transaction with hooks.
 */
#include "data/table_object.h"

#include "data/connection.h"
#include "domain/formats.h"

#include <QDate>
#include <QDateTime>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTime>

namespace quelvara {

// The object name is the declaration's, which findDeclaration searches by.
TableObject::TableObject(const TableDeclaration &declaration, SqlRunner runner, QObject *parent)
    : QObject(parent)
    , m_declaration(declaration)
    , m_runner(std::move(runner))
{
    setObjectName(declaration.objectName());
}

// A case-insensitive linear search over the table columns and then the display fields; it returns
// -1 when the name is absent.
int TableObject::fieldIndex(const QString &name) const
{
    for (int i = 0; i < m_fields.size(); ++i)
        if (m_fields[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

bool TableObject::open()
{
    QString error;
    // LIMIT 0 returns no rows but still carries the column names and types, which is all open
    // needs.
    auto q = m_runner.run(QStringLiteral("SELECT * FROM %1 LIMIT 0").arg(quoteIdentifier(tableName())), {}, &error);
    if (!q) {
        fail(error);
        return false;
    }
    const QSqlRecord record = q->record();
    m_fields.clear();
    m_types.clear();
    m_blob.clear();
    m_float.clear();
    constexpr int MysqlTypeFloat = 4; // the client library's number of a FLOAT column
    // m_blob marks byte-array columns, which selectList leaves out and loadBlob reads one at a
    // time. m_float marks FLOAT columns for sameValue's tolerant comparison.
    for (int i = 0; i < record.count(); ++i) {
        m_fields << record.fieldName(i);
        m_types << record.field(i).metaType().id();
        if (record.field(i).metaType().id() == QMetaType::QByteArray)
            m_blob.insert(i);
        if (record.field(i).typeID() == MysqlTypeFloat)
            m_float.insert(i);
    }
    // Display fields follow the real columns, so an index below m_columnCount is a table column
    // and one from it on is a display field, typed as a string.
    m_columnCount = m_fields.size();
    for (const DisplayField &d : m_declaration.displayFields) {
        m_fields << d.name;
        m_types << QMetaType::QString;
    }
    // A table without a key column gets -1, which turns paging off; such tables are read whole.
    m_keyField = keyColumn().isEmpty() ? -1 : fieldIndex(keyColumn());
    m_sortField.clear();
    m_sortDescending = false;
    // The default order is the catalog's row order with the key last.
    m_orderFields = orderFieldsFor({});
    // Everything read before is dropped and the filter cleared, so a reopened table reads its
    // first page lazily through ensureLoaded.
    m_rows.clear();
    m_states.clear();
    m_current = -1;
    m_loaded = false;
    m_filter = Filter();
    setState(State::Browse);
    return true;
}

// SQL -------------------------------------------------------------------------------------------

QString TableObject::fieldExpression(const QString &name) const
{
    // A filter's field name maps to a display field's subquery or to the column under the alias t
    // that every query here gives the table; an unknown name maps to empty.
    const int f = fieldIndex(name);
    if (f < 0)
        return {};
    if (f >= m_columnCount)
        return m_declaration.displayFields[f - m_columnCount].expression;
    return QStringLiteral("t.") + quoteIdentifier(m_fields[f]);
}

QString TableObject::selectList() const
{
    // One entry per field in m_fields order, so result column f is Row field f; rowFromQuery and
    // cell depend on that positional match.
    QStringList parts;
    for (int f = 0; f < m_fields.size(); ++f) {
        if (f >= m_columnCount)
            parts << m_declaration.displayFields[f - m_columnCount].expression + QStringLiteral(" AS ") +
                         quoteIdentifier(m_fields[f]);
        else if (m_blob.contains(f))
            parts << QStringLiteral("NULL AS ") + quoteIdentifier(m_fields[f]); // read on demand
        else
            parts << QStringLiteral("t.") + quoteIdentifier(m_fields[f]);
    }
    return parts.join(QStringLiteral(", "));
}

QString TableObject::whereClause(const Filter &extra, QVariantList &binds, bool *ok) const
{
    // The table's filter and the extra condition are joined before translation, so their binds
    // come out as one sequence; ok turns false when a name does not resolve.
    const auto resolve = [this](const QString &name) { return fieldExpression(name); };
    return (m_filter && extra).toSql(resolve, binds, ok);
}

QList<int> TableObject::orderFieldsFor(const QString &sortField) const
{
    // The order always ends with the key, which makes it total, so keyset paging never skips or
    // repeats rows with equal values. Sorting by Nome with an index on (Nome, Cidade) gives the
    // fields [Nome, Cidade, key].
    QList<int> fields;
    // Without a key there are no order fields, and orderClause then adds no ORDER BY.
    if (m_keyField < 0)
        return fields;
    QStringList columns = m_declaration.table->order;
    // A chosen sort field takes the whole column list of the first index that starts with it, so
    // the order matches a path the server can walk.
    if (!sortField.isEmpty()) {
        columns = QStringList{sortField};
        for (const schema::Index &index : schema::indexes())
            if (index.table.compare(tableName(), Qt::CaseInsensitive) == 0 &&
                index.columns.first().compare(sortField, Qt::CaseInsensitive) == 0) {
                columns = index.columns;
                break;
            }
    }
    for (const QString &column : columns) {
        const int f = fieldIndex(column);
        // Display fields, repeats and the key are skipped; the key is appended once after the
        // loop.
        if (f >= 0 && f < m_columnCount && f != m_keyField && !fields.contains(f))
            fields << f;
    }
    fields << m_keyField;
    return fields;
}

QStringList TableObject::sortableFields() const
{
    // The key plus the first column of each of this table's indexes, each listed once; a keyless
    // table offers none.
    QStringList fields;
    if (m_keyField < 0)
        return fields;
    fields << m_fields[m_keyField];
    for (const schema::Index &index : schema::indexes()) {
        const int f = fieldIndex(index.columns.first());
        if (index.table.compare(tableName(), Qt::CaseInsensitive) == 0 && f >= 0 && f < m_columnCount &&
            !fields.contains(m_fields[f]))
            fields << m_fields[f];
    }
    return fields;
}

bool TableObject::sortBy(const QString &field, Qt::SortOrder order)
{
    // The field is checked before checkBrowseMode, so a bad field fails without posting a pending
    // edit.
    if (!field.isEmpty() && !canSortBy(field)) {
        fail(QStringLiteral("não é possível ordenar por %1").arg(field));
        return false;
    }
    if (!checkBrowseMode())
        return false;
    // The column's own spelling is stored. An empty field returns to the catalog order, always
    // ascending.
    m_sortField = field.isEmpty() ? QString() : m_fields[fieldIndex(field)];
    m_sortDescending = !field.isEmpty() && order == Qt::DescendingOrder;
    m_orderFields = orderFieldsFor(m_sortField);
    // Marks the window stale, so ensureLoaded reads the first page in the new order.
    m_loaded = false;
    return ensureLoaded();
}

// The whole order runs one way: "descending" reads it backwards (the rows before a boundary).
QString TableObject::orderClause(bool descending) const
{
    // An exclusive-or of the two directions: a backward read of a descending sort runs ASC in SQL.
    // Every field gets the same direction, so the keyset condition can move along one line.
    descending = descending != m_sortDescending;
    QStringList parts;
    for (int f : m_orderFields)
        parts << QStringLiteral("t.") + quoteIdentifier(m_fields[f]) +
                     (descending ? QStringLiteral(" DESC") : QStringLiteral(" ASC"));
    return parts.isEmpty() ? QString() : QStringLiteral(" ORDER BY ") + parts.join(QStringLiteral(", "));
}

// Rows after (or before) the boundary in the table's order, NULLs sorting first:
//   c1 > v1 OR (c1 = v1 AND (c2 > v2 OR (c2 = v2 AND ... key > k)))
QString TableObject::keysetCondition(const Row &boundary, bool after, bool inclusive, QVariantList &binds) const
{
    after = after != m_sortDescending; // after in a descending order: before in the ascending one
    // One nesting level per order field. Binds are appended in the order their placeholders appear
    // (beyond, equal, then the inner level), which puts the key's bind last.
    const std::function<QString(int)> level = [&](int i) -> QString {
        const int f = m_orderFields[i];
        const QString column = QStringLiteral("t.") + quoteIdentifier(m_fields[f]);
        const QVariant v = boundary[f];
        // Only the key level honours inclusive: >= lets the boundary row itself head a page
        // anchored on it.
        if (i == int(m_orderFields.size()) - 1) { // the key, never NULL
            binds << v;
            return column + (after ? (inclusive ? QStringLiteral(" >= ?") : QStringLiteral(" > ?"))
                                   : (inclusive ? QStringLiteral(" <= ?") : QStringLiteral(" < ?")));
        }
        QString beyond, equal;
        // NULLs sort first going forward, so every non-NULL value lies beyond a NULL and nothing
        // precedes it going back. A NULL Nome read forward gives (t.`Nome` IS NOT NULL OR
        // (t.`Nome` IS NULL AND t.key > ?)).
        if (v.isNull()) {
            beyond = after ? column + QStringLiteral(" IS NOT NULL") : QStringLiteral("1=0");
            equal = column + QStringLiteral(" IS NULL");
        } else {
            // Going back from a value also reaches the NULLs, which sort before every value.
            beyond = after ? column + QStringLiteral(" > ?") : QStringLiteral("(%1 < ? OR %1 IS NULL)").arg(column);
            equal = column + QStringLiteral(" = ?");
            binds << v << v;
        }
        const QString inner = level(i + 1);
        return QStringLiteral("(%1 OR (%2 AND %3))").arg(beyond, equal, inner);
    };
    return level(0);
}

// A "contains" search cannot use an index range: the plain page query walks the rows in their
// order and reads each whole row until a page has matched, or every row when few match. Where an
// index holds the rows in the page's order together with every column the filter names, the
// page's keys are read from that index alone and then the page by key (on the patients' names,
// eight times faster; on the agenda, up to five).
QString TableObject::searchIndex() const
{
    // Used only for contains searches on keyed tables, and never again once the server has
    // reported the index missing.
    if (m_searchIndexMissing || m_keyField < 0 || !m_filter.searchesInside())
        return {};
    QStringList order;
    // The order columns without the key, which the chosen index must hold in this order.
    for (int f : m_orderFields)
        if (f != m_keyField)
            order << m_fields[f];
    QStringList needed;
    for (const QString &column : m_filter.columns()) {
        const int f = fieldIndex(column);
        // A filter on a display field or an unknown name cannot be answered from an index, so the
        // plain page query is used.
        if (f < 0 || isDisplayField(f))
            return {};
        needed << m_fields[f];
    }
    const schema::Index *index = schema::orderedIndex(tableName(), order, keyColumn(), needed);
    return index ? index->name : QString();
}

QString TableObject::searchPageSql(const QString &index, const QString &where, bool descending, int limit) const
{
    const QString table = quoteIdentifier(tableName());
    const QString key = quoteIdentifier(keyColumn());
    // The inner query reads only keys through the forced index, filtered, ordered and limited. The
    // outer join then reads the whole rows for those keys and orders them again, since a join does
    // not keep the inner order.
    return QStringLiteral("SELECT %1 FROM (SELECT t.%2 FROM %3 t FORCE INDEX (%4) WHERE %5%6 LIMIT %7) k "
                          "JOIN %3 t ON t.%2 = k.%2%6")
        .arg(selectList(), key, table, quoteIdentifier(index), where, orderClause(descending))
        .arg(limit);
}

TableObject::Row TableObject::rowFromQuery(const QSqlQuery &q) const
{
    // Every field is copied by position; blobs come as the NULL that selectList puts there.
    Row row(m_fields.size());
    for (int f = 0; f < m_fields.size(); ++f)
        row[f] = q.value(f);
    return row;
}

bool TableObject::readRows(const QString &extraCondition, const QVariantList &extraBinds, bool descending, int limit,
                           QList<Row> &rows, QVector<RowState> &states)
{
    QVariantList binds;
    bool ok = true;
    // The table's filter alone comes first; the keyset condition is ANDed after it, and its binds
    // are appended after the filter's, so placeholders and values stay in step.
    QString where = whereClause(Filter(), binds, &ok);
    if (!ok) {
        fail(QStringLiteral("filtro inválido"));
        return false;
    }
    if (!extraCondition.isEmpty()) {
        where = QLatin1Char('(') + where + QStringLiteral(") AND ") + extraCondition;
        binds << extraBinds;
    }
    QString sql = QStringLiteral("SELECT %1 FROM %2 t WHERE %3%4")
                      .arg(selectList(), quoteIdentifier(tableName()), where, orderClause(descending));
    // A limit of 0 means no LIMIT clause; the keyless tables are read whole this way.
    if (limit > 0)
        sql += QStringLiteral(" LIMIT %1").arg(limit);
    QString error;
    std::optional<QSqlQuery> q;
    // The index route is tried only for paged reads. If the server answers error 1176, the flag
    // keeps later pages off that route and this page falls back to the plain query. Any other
    // failure ends the read.
    if (const QString index = limit > 0 ? searchIndex() : QString(); !index.isEmpty()) {
        q = m_runner.run(searchPageSql(index, where, descending, limit), binds, &error, false);
        if (!q && m_runner.lastErrorCode() == 1176) { // the database still lacks the index
            m_searchIndexMissing = true;
            q.reset();
        } else if (!q) {
            fail(error);
            return false;
        }
    }
    if (!q)
        q = m_runner.run(sql, binds, &error, false);
    if (!q) {
        fail(error);
        return false;
    }
    // Only the key and the order columns are converted now: the next page starts from them.
    auto page = std::make_shared<PageResult>();
    // The generation records which connection the kept query belongs to; cell compares it before
    // reading from the query.
    page->generation = m_runner.generation();
    rows.clear();
    states.clear();
    // Each row keeps the shared page and its position in the query, so the remaining columns are
    // read only when first asked for.
    for (int index = 0; q->next(); ++index) {
        Row row(m_fields.size());
        for (int f : m_orderFields)
            row[f] = q->value(f);
        rows << row;
        states << RowState{page, index, {}};
    }
    // The query moves into the page after the loop, and every state of this page reaches that one
    // query.
    page->query = std::move(*q);
    // A backward read arrives nearest-first; reversing restores forward order, while each state
    // keeps its position in the query's own order.
    if (descending) {
        std::reverse(rows.begin(), rows.end());
        std::reverse(states.begin(), states.end());
    }
    if (m_keyField < 0) { // the one-row tables: nothing to gain from waiting
        for (int r = 0; r < rows.size(); ++r) {
            // Each row is read whole at once and its page dropped, so nothing depends on the query
            // afterwards.
            page->query.seek(states[r].index);
            rows[r] = rowFromQuery(page->query);
            states[r].page.reset();
        }
    }
    return true;
}

const QVariant &TableObject::cell(int row, int field) const
{
    QVariant &value = m_rows[row][field];
    RowState &state = m_states[row];
    // A valid value has already been read, and a row without a page is already complete, as after
    // locate or a reread by key.
    if (value.isValid() || !state.page)
        return value;
    QSqlQuery &query = state.page->query;
    // The page is given up when the connection has a new generation or the query cannot seek back
    // to the row's position.
    if (state.page->generation != m_runner.generation() || (query.at() != state.index && !query.seek(state.index))) {
        // The result belonged to a connection that was opened again since: the row is read
        // again by its key (the order values and the key are always at hand).
        state.page.reset();
        // cell is const but may replace the whole row. Because the key is always filled, the row
        // is read again by it; if that read fails, the row keeps only its order values.
        if (m_keyField >= 0) {
            if (const auto again = const_cast<TableObject *>(this)->readRowByKey(m_rows[row][m_keyField]))
                m_rows[row] = *again;
        }
        return m_rows[row][field];
    }
    // The value is stored in the row, so the next call returns without touching the query.
    value = query.value(field);
    return value;
}

const TableObject::Row &TableObject::materialized(int row) const
{
    // Every remaining cell is read before the page is released, so the row stays complete after
    // the query goes.
    if (m_states[row].page) {
        for (int f = 0; f < m_fields.size(); ++f)
            cell(row, f);
        m_states[row].page.reset();
    }
    return m_rows[row];
}

std::optional<TableObject::Row> TableObject::readRowByKey(const QVariant &key)
{
    QString error;
    // Uses the same select list, so blobs come back as NULL here too. The result is nullopt when
    // no row has the key or the query fails; only a failed query calls fail.
    auto q = m_runner.run(QStringLiteral("SELECT %1 FROM %2 t WHERE t.%3 = ?")
                              .arg(selectList(), quoteIdentifier(tableName()), quoteIdentifier(keyColumn())),
                          {key}, &error);
    if (!q || !q->next()) {
        if (!q)
            fail(error);
        return std::nullopt;
    }
    return rowFromQuery(*q);
}

// Replaces the rows read by a page around the boundary (or at the start/end).
bool TableObject::anchorAt(const Row *boundary, bool fromEnd)
{
    // A page from the start, from the end, or from the boundary row on; rows before a boundary
    // are read when the window moves back to them.
    QList<Row> from;
    QVector<RowState> states;
    bool ok = true;
    // A page shorter than PageSize means the read ran out. For example, 37 rows from the start
    // with a larger PageSize set both m_atStart and m_atEnd.
    if (m_keyField < 0) {
        ok = readRows({}, {}, false, 0, from, states); // the one-row tables: read whole
        m_atStart = m_atEnd = true;
    } else if (fromEnd) {
        ok = readRows({}, {}, true, PageSize, from, states);
        m_atEnd = true;
        m_atStart = from.size() < PageSize;
    } else if (!boundary) {
        ok = readRows({}, {}, false, PageSize, from, states);
        m_atStart = true;
        m_atEnd = from.size() < PageSize;
    } else {
        QVariantList afterBinds;
        // Inclusive, so the boundary row heads the new page if it still passes the filter.
        const QString after = keysetCondition(*boundary, true, true, afterBinds);
        ok = readRows(after, afterBinds, false, PageSize, from, states);
        m_atStart = false;
        m_atEnd = from.size() < PageSize;
        if (ok && from.isEmpty()) {
            // Nothing from the boundary on (another station removed those rows): the last page,
            // on its last row, rather than an empty view of a table that still has rows.
            ok = readRows({}, {}, true, PageSize, from, states);
            m_atEnd = true;
            m_atStart = from.size() < PageSize;
            fromEnd = true;
        }
    }
    // On failure the window stays as it was.
    if (!ok)
        return false;
    // The reset signals bracket the swap, so views rebuild from the new rows. m_insertedAt is
    // cleared because no inserted row is among them.
    Q_EMIT rowsAboutToBeReset();
    m_rows = from;
    m_states = states;
    m_loaded = true;
    m_insertedAt = -1;
    if (m_rows.isEmpty())
        m_current = -1;
    else if (fromEnd)
        m_current = m_rows.size() - 1;
    else if (!boundary)
        m_current = 0;
    else
        m_current = 0;
    Q_EMIT rowsReset();
    Q_EMIT currentChanged(m_current);
    return true;
}

bool TableObject::ensureLoaded()
{
    // An inactive object refuses. A loaded window is reused, so only a stale one costs a query.
    if (m_state == State::Inactive) {
        fail(QStringLiteral("a tabela %1 não está aberta").arg(objectName()));
        return false;
    }
    if (m_loaded)
        return true;
    // bof and eof end up both true when the window is empty and both false otherwise.
    m_eof = m_bof = true;
    const bool ok = anchorAt(nullptr, false);
    m_eof = m_bof = m_rows.isEmpty();
    if (!m_rows.isEmpty())
        m_eof = false;
    return ok;
}

// Navigation ------------------------------------------------------------------------------------

void TableObject::setCurrent(int row)
{
    m_current = row;
    Q_EMIT currentChanged(row);
}

bool TableObject::setFilter(const Filter &filter)
{
    // A pending edit is posted first. The filter is translated only to check it and its binds are
    // discarded, so a bad filter leaves the old one in place.
    if (!checkBrowseMode())
        return false;
    QVariantList binds;
    bool ok = true;
    filter.toSql([this](const QString &name) { return fieldExpression(name); }, binds, &ok);
    if (!ok) {
        fail(QStringLiteral("filtro inválido"));
        return false;
    }
    m_filter = filter;
    m_loaded = false;
    return ensureLoaded();
}

void TableObject::clearFilter()
{
    setFilter(Filter());
}

bool TableObject::first()
{
    if (!checkBrowseMode() || !ensureLoaded())
        return false;
    // A window that does not reach the start is replaced by the first page rather than walked back
    // page by page.
    if (!m_atStart && !anchorAt(nullptr, false))
        return false;
    if (!m_rows.isEmpty() && m_current != 0)
        setCurrent(0);
    m_bof = true;
    m_eof = m_rows.isEmpty();
    return true;
}

bool TableObject::last()
{
    if (!checkBrowseMode() || !ensureLoaded())
        return false;
    // Likewise, the last page is read directly instead of paging forward to it.
    if (!m_atEnd && !anchorAt(nullptr, true))
        return false;
    if (!m_rows.isEmpty() && m_current != m_rows.size() - 1)
        setCurrent(m_rows.size() - 1);
    m_eof = true;
    m_bof = m_rows.isEmpty();
    return true;
}

bool TableObject::next()
{
    if (!checkBrowseMode() || !ensureLoaded())
        return false;
    // At the last buffered row the next page is read first. Past the real end only eof changes,
    // and the current row stays.
    if (m_current + 1 >= m_rows.size() && !m_atEnd)
        fetchMore();
    if (m_current + 1 < m_rows.size()) {
        setCurrent(m_current + 1);
        m_eof = m_bof = false;
    } else {
        m_eof = true;
    }
    return true;
}

bool TableObject::prior()
{
    if (!checkBrowseMode() || !ensureLoaded())
        return false;
    // fetchBefore shifts m_current by the size of the page it prepends, so the step below lands on
    // the row just before.
    if (m_current <= 0 && !m_atStart)
        fetchBefore();
    if (m_current > 0) {
        setCurrent(m_current - 1);
        m_eof = m_bof = false;
    } else {
        m_bof = true;
    }
    return true;
}

bool TableObject::setCurrentIndex(int row)
{
    // Out-of-range rows are refused before any edit is posted; moving to the row that is already
    // current succeeds without posting.
    if (row < 0 || row >= m_rows.size())
        return false;
    if (row == m_current)
        return true;
    if (!checkBrowseMode())
        return false;
    if (row >= m_rows.size())
        return false;
    setCurrent(row);
    m_eof = m_bof = false;
    return true;
}

bool TableObject::fetchMore()
{
    if (!ensureLoaded() || m_atEnd || m_keyField < 0)
        return false;
    const Row *boundary = nullptr;
    // The boundary is the last row read from the server; an inserted row has no order values yet
    // and is passed over.
    for (int i = m_rows.size() - 1; i >= 0 && !boundary; --i)
        if (i != m_insertedAt)
            boundary = &m_rows[i];
    if (!boundary)
        return false;
    QVariantList binds;
    // Exclusive, so the boundary row is not read twice.
    const QString condition = keysetCondition(*boundary, true, false, binds);
    QList<Row> page;
    QVector<RowState> states;
    if (!readRows(condition, binds, false, PageSize, page, states))
        return false;
    // Only a full page means more rows may follow.
    m_atEnd = page.size() < PageSize;
    if (page.isEmpty())
        return false;
    const int first = m_rows.size();
    Q_EMIT rowsAboutToBeAppended(first, first + page.size() - 1);
    m_rows << page;
    m_states << states;
    Q_EMIT rowsAppended(first, m_rows.size() - 1);
    // Once the new rows are in, the oldest ones are dropped to keep the buffer near
    // MaxBufferedRows.
    releaseFront();
    return true;
}

bool TableObject::fetchBefore()
{
    if (!ensureLoaded() || m_atStart || m_keyField < 0)
        return false;
    // The boundary is the first row read from the server, again skipping an inserted row.
    const Row *boundary = nullptr;
    for (int i = 0; i < m_rows.size() && !boundary; ++i)
        if (i != m_insertedAt)
            boundary = &m_rows[i];
    if (!boundary)
        return false;
    QVariantList binds;
    const QString condition = keysetCondition(*boundary, false, false, binds);
    QList<Row> page;
    QVector<RowState> states;
    // Read descending, so the limit keeps the rows nearest the boundary; readRows puts them back
    // in forward order.
    if (!readRows(condition, binds, true, PageSize, page, states))
        return false;
    m_atStart = page.size() < PageSize;
    if (page.isEmpty())
        return false;
    Q_EMIT rowsAboutToBePrepended(page.size());
    m_rows = page + m_rows;
    m_states = states + m_states;
    // Positions shift by the page size, so the current row and the inserted row stay on the same
    // records.
    m_current += page.size();
    if (m_insertedAt >= 0)
        m_insertedAt += page.size();
    Q_EMIT rowsPrepended(page.size());
    releaseBack();
    return true;
}

void TableObject::releaseFront()
{
    const int count = int(m_rows.size()) - MaxBufferedRows;
    // Nothing is released while editing, since that could move or drop the row being edited.
    if (count <= 0 || isEditing())
        return;
    Q_EMIT rowsAboutToBeReleased(0, count - 1);
    m_rows.remove(0, count);
    m_states.remove(0, count);
    m_current -= count;
    // If the current row was among those dropped, it moves to row 0 and currentChanged is emitted.
    const bool moved = m_current < 0;
    if (moved)
        m_current = 0; // the row a grid scrolled away from: the nearest one kept
    // The window no longer reaches the start, so a step back from its first row reads again.
    m_atStart = false;
    Q_EMIT rowsReleased(0, count - 1);
    if (moved)
        Q_EMIT currentChanged(m_current);
}

void TableObject::releaseBack()
{
    const int count = int(m_rows.size()) - MaxBufferedRows;
    if (count <= 0 || isEditing())
        return;
    // Rows from MaxBufferedRows on are dropped; a current row among them moves to the last row
    // kept.
    const int first = MaxBufferedRows;
    Q_EMIT rowsAboutToBeReleased(first, first + count - 1);
    m_rows.remove(first, count);
    m_states.remove(first, count);
    const bool moved = m_current >= first;
    if (moved)
        m_current = first - 1;
    m_atEnd = false;
    Q_EMIT rowsReleased(first, first + count - 1);
    if (moved)
        Q_EMIT currentChanged(m_current);
}

bool TableObject::isEmpty()
{
    // Judged on the loaded window, which holds rows whenever the filtered table has any, because
    // loading always reads a page.
    ensureLoaded();
    return m_rows.isEmpty();
}

qlonglong TableObject::recordCount()
{
    QVariantList binds;
    bool ok = true;
    // Counted on the server under the current filter rather than from the buffered window. A
    // failed query reports through fail and returns 0.
    const QString where = whereClause(Filter(), binds, &ok);
    QString error;
    auto q = m_runner.run(QStringLiteral("SELECT COUNT(*) FROM %1 t WHERE %2").arg(quoteIdentifier(tableName()), where), binds,
                          &error);
    if (!q || !q->next()) {
        fail(error);
        return 0;
    }
    return q->value(0).toLongLong();
}

bool TableObject::locate(const QString &field, const QVariant &value, LocateOptions options)
{
    // The options are tried in priority order: a null value, then partialKey as a prefix match,
    // then caseInsensitive, then exact equality. partialKey wins when both options are set.
    if (fieldIndex(field) < 0) {
        fail(QStringLiteral("campo %1 não encontrado").arg(field));
        return false;
    }
    if (value.isNull())
        return locate(Filter::isNull(field));
    if (options.partialKey)
        return locate(Filter::startsWith(field, value.toString()));
    if (options.caseInsensitive)
        return locate(Filter::equalsIgnoringCase(field, value.toString()));
    return locate(Filter::equals(field, value));
}

bool TableObject::locate(const Filter &condition)
{
    if (!checkBrowseMode() || !ensureLoaded())
        return false;
    // The condition is ANDed with the table's filter, so only rows the view could show are found.
    // The view's order with LIMIT 1 picks the first of them.
    QVariantList binds;
    bool ok = true;
    const QString where = whereClause(condition, binds, &ok);
    if (!ok) {
        fail(QStringLiteral("filtro inválido"));
        return false;
    }
    QString sql = QStringLiteral("SELECT %1 FROM %2 t WHERE %3%4 LIMIT 1")
                      .arg(selectList(), quoteIdentifier(tableName()), where, orderClause(false));
    QString error;
    auto q = m_runner.run(sql, binds, &error);
    if (!q) {
        fail(error);
        return false;
    }
    if (!q->next())
        return false;
    const Row found = rowFromQuery(*q);
    // A found row already in the window replaces its buffered copy and becomes current without
    // reading a page; its state is cleared because the row is now whole.
    if (m_keyField >= 0) {
        for (int i = 0; i < m_rows.size(); ++i) {
            if (i != m_insertedAt && m_rows[i][m_keyField] == found[m_keyField]) {
                m_rows[i] = found;
                m_states[i] = RowState();
                setCurrent(i);
                m_eof = m_bof = false;
                return true;
            }
        }
    }
    // Otherwise the window is rebuilt starting at the found row.
    if (!anchorAt(&found, false))
        return false;
    m_eof = m_bof = false;
    return true;
}

bool TableObject::refresh()
{
    if (!checkBrowseMode())
        return false;
    // Without a loaded window, a current row or a key there is nothing to anchor on, so the first
    // page is read again.
    if (!m_loaded || !hasCurrentRow() || m_keyField < 0) {
        m_loaded = false;
        return ensureLoaded();
    }
    // Materialized, so the order values and key are at hand even if the page is gone.
    Row boundary = materialized(m_current);
    // Where the current row now stands (another station may have changed it), if it still
    // passes the filter; else where it stood.
    QVariantList binds;
    bool ok = true;
    // The current row is read by key under the filter. If it still passes, its new order values
    // place the window; if not, the old values do, and the window opens at the row that followed
    // it.
    const QString where = whereClause(Filter::equals(keyColumn(), boundary[m_keyField]), binds, &ok);
    QString error;
    if (auto q = m_runner.run(
            QStringLiteral("SELECT %1 FROM %2 t WHERE %3").arg(selectList(), quoteIdentifier(tableName()), where), binds, &error);
        q && q->next())
        boundary = rowFromQuery(*q);
    else if (!q) {
        fail(error);
        return false;
    }
    return anchorAt(&boundary, false);
}

bool TableObject::reload()
{
    if (!checkBrowseMode())
        return false;
    // Unlike refresh, this always returns to the first page.
    m_loaded = false;
    return ensureLoaded();
}

// The current row -------------------------------------------------------------------------------

bool TableObject::loadBlob(int field)
{
    // Nothing is read for a keyless table, an inserted row, or a blob already read for this row.
    // blobLoaded lives in the row state, so it is forgotten when the row is read again.
    if (!hasCurrentRow() || m_keyField < 0 || m_current == m_insertedAt || m_states[m_current].blobLoaded.contains(field))
        return true;
    QString error;
    auto q = m_runner.run(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
                              .arg(quoteIdentifier(m_fields[field]), quoteIdentifier(tableName()), quoteIdentifier(keyColumn())),
                          {m_rows[m_current][m_keyField]}, &error);
    if (!q) {
        fail(error);
        return false;
    }
    // If the row is gone, the field becomes a null of the column's type.
    m_rows[m_current][field] = q->next() ? q->value(0) : QVariant(QMetaType(m_types[field]));
    m_states[m_current].blobLoaded.insert(field);
    // An edit begun before the blob was read receives it too, unless that field was already set.
    if (m_state == State::Edit && !m_changed.contains(field))
        m_editRow[field] = m_rows[m_current][field];
    return true;
}

QVariant TableObject::value(int field)
{
    if (field < 0 || field >= m_fields.size())
        return {};
    // While editing, the edit buffer answers, so unsaved values are what callers see.
    if (isEditing() && !m_editRow.isEmpty()) {
        if (m_state == State::Edit && m_blob.contains(field) && !m_changed.contains(field))
            loadBlob(field);
        return m_editRow[field];
    }
    ensureLoaded();
    if (!hasCurrentRow())
        return {};
    // Blobs are NULL in every page and row read, so each is fetched by key on first access.
    if (m_blob.contains(field))
        loadBlob(field);
    return cell(m_current, field);
}

QVariant TableObject::value(const QString &field)
{
    return value(fieldIndex(field));
}

QString TableObject::text(const QString &field)
{
    return plainText(value(field));
}

qlonglong TableObject::key()
{
    // Returns 0 for tables without a key.
    return m_keyField >= 0 ? value(m_keyField).toLongLong() : 0;
}

QVariant TableObject::bufferedValue(int row, int field) const
{
    if (row < 0 || row >= m_rows.size() || field < 0 || field >= m_fields.size())
        return {};
    // Unlike value, this never loads or reads a blob. A view drawing a row sees the edit buffer
    // only for the current row.
    if (row == m_current && isEditing() && !m_editRow.isEmpty())
        return m_editRow[field];
    return cell(row, field);
}

bool TableObject::setValue(const QString &field, const QVariant &value)
{
    const int f = fieldIndex(field);
    if (f < 0) {
        fail(QStringLiteral("campo %1 não encontrado").arg(field));
        return false;
    }
    if (!isEditing()) {
        fail(QStringLiteral("%1 não está em edição").arg(objectName()));
        return false;
    }
    // Display fields come from server-side subqueries and cannot be written.
    if (f >= m_columnCount) {
        fail(QStringLiteral("o campo %1 é só de exibição").arg(field));
        return false;
    }
    m_editRow[f] = value;
    // Only fields set here go into post's statement.
    m_changed.insert(f);
    Q_EMIT rowChanged(m_current);
    return true;
}

bool TableObject::isModified(const QString &field) const
{
    return m_changed.contains(fieldIndex(field));
}

void TableObject::setState(State state)
{
    if (m_state == state)
        return;
    m_state = state;
    Q_EMIT stateChanged(state);
}

int TableObject::addHook(QList<HookEntry> &list, Hook hook)
{
    // Ids increase across all hook lists, which is why setHookEnabled searches every list for one
    // id.
    const int id = m_nextHookId++;
    list.append({id, true, std::move(hook)});
    return id;
}

void TableObject::setHookEnabled(int id, bool enabled)
{
    for (QList<HookEntry> *list : {&m_beforeEdit, &m_beforeSave, &m_saveFailed, &m_afterSave, &m_beforeDelete, &m_afterDelete})
        for (HookEntry &entry : *list)
            if (entry.id == id)
                entry.enabled = enabled;
}

bool TableObject::runHooks(const QList<HookEntry> &list)
{
    const QList<HookEntry> copy = list; // a hook may add or switch hooks
    // Disabled hooks are skipped. The first hook returning false stops the rest and refuses the
    // action that ran them.
    for (const HookEntry &entry : copy)
        if (entry.enabled && !entry.hook(*this))
            return false;
    return true;
}

// Editing -------------------------------------------------------------------------------------

bool TableObject::edit()
{
    // Being in edit or insert already counts as success; with no current row, edit becomes an
    // insert.
    if (isEditing())
        return true;
    if (!ensureLoaded())
        return false;
    if (!hasCurrentRow())
        return insert();
    if (!runHooks(m_beforeEdit))
        return false;
    // The buffer starts as the whole current row, while m_rows keeps the row as read, which post
    // compares against.
    m_editRow = materialized(m_current);
    m_changed.clear();
    setState(State::Edit);
    return true;
}

bool TableObject::insert()
{
    if (!checkBrowseMode() || !ensureLoaded())
        return false;
    m_editRow = Row(m_fields.size());
    m_changed.clear();
    // The new row goes in at the current position, or at 0 in an empty window. m_insertedAt marks
    // it, so paging and locate skip it.
    m_insertedAt = m_current >= 0 ? m_current : 0;
    Q_EMIT rowAboutToBeInserted(m_insertedAt);
    m_rows.insert(m_insertedAt, m_editRow);
    m_states.insert(m_insertedAt, RowState());
    Q_EMIT rowInserted(m_insertedAt);
    m_current = m_insertedAt;
    setState(State::Insert);
    Q_EMIT currentChanged(m_current);
    return true;
}

bool TableObject::append()
{
    if (!checkBrowseMode() || !ensureLoaded())
        return false;
    m_editRow = Row(m_fields.size());
    m_changed.clear();
    // This is the end of what is buffered, not necessarily the end of the table.
    m_insertedAt = m_rows.size();
    Q_EMIT rowAboutToBeInserted(m_insertedAt);
    m_rows.append(m_editRow);
    m_states.append(RowState());
    Q_EMIT rowInserted(m_insertedAt);
    m_current = m_insertedAt;
    setState(State::Insert);
    Q_EMIT currentChanged(m_current);
    return true;
}

// Writing --------------------------------------------------------------------------------------

namespace {
const QString ChangedElsewhereText =
    QStringLiteral("Este registro foi alterado por outra estação. Os dados atuais foram carregados; repita a alteração.");
const QString DeletedElsewhereText = QStringLiteral("Este registro foi excluído por outra estação.");
const QString NotAnsweringText = QStringLiteral("O servidor de banco de dados não responde; nada foi gravado.");
const QString OutcomeUnknownText =
    QStringLiteral("A conexão com o servidor de banco de dados caiu durante a gravação e não foi possível saber se ela foi "
                   "concluída. Atualize e confira o registro antes de repetir.");
QString notWrittenText(bool deleting)
{
    return deleting
               ? QStringLiteral("A conexão com o servidor de banco de dados caiu; o registro não foi excluído. Tente novamente.")
               : QStringLiteral("A conexão com o servidor de banco de dados caiu; o registro não foi gravado. Tente novamente.");
}
} // namespace

bool TableObject::beginWrite(std::optional<Transaction> &own)
{
    // Inside a caller's transaction the write joins it and own stays empty, so nothing here
    // commits or rolls back.
    if (m_runner.inTransaction())
        return true;
    QString error;
    own.emplace(m_runner, &error);
    if (own->isOpen())
        return true;
    own.reset();
    // An unreachable server is reported as a lost connection with a message saying nothing was
    // written.
    if (m_runner.lastFailure() == SqlRunner::Failure::Unreachable)
        fail(NotAnsweringText, Failure::ConnectionLost);
    else
        fail(error);
    return false;
}

void TableObject::failWrite(const QString &error, bool deleting, std::optional<Transaction> &own)
{
    // The failure kind is read before the rollback, so the failed statement's kind decides the
    // message.
    const SqlRunner::Failure why = m_runner.lastFailure();
    if (own)
        own->rollback();
    // In a transaction, a statement that broke with its connection was rolled back with it.
    if (why == SqlRunner::Failure::OutcomeUnknown)
        fail(notWrittenText(deleting), Failure::ConnectionLost);
    else if (why == SqlRunner::Failure::Unreachable)
        fail(NotAnsweringText, Failure::ConnectionLost);
    else
        fail(error);
}

bool TableObject::commitWrite(Transaction &own, bool deleting, const std::function<std::optional<bool>()> &happened)
{
    QString error;
    if (own.commit(&error))
        return true;
    // A failed commit is judged by its kind: a broken connection leaves the outcome open, an
    // unreachable server is reported as not written, and anything else carries the server's error.
    switch (m_runner.lastFailure()) {
    case SqlRunner::Failure::OutcomeUnknown:
        // The server had the commit when the connection broke: once it is done with that
        // connection, the row itself tells whether the commit took place.
        if (m_runner.settle()) {
            // happened reads the row: true means the write stands, false that it did not happen,
            // and nullopt leaves the outcome unknown.
            if (const auto done = happened()) {
                if (*done)
                    return true;
                fail(notWrittenText(deleting), Failure::ConnectionLost);
                return false;
            }
        }
        fail(OutcomeUnknownText, Failure::ConnectionLost);
        return false;
    case SqlRunner::Failure::Unreachable:
        fail(notWrittenText(deleting), Failure::ConnectionLost);
        return false;
    default:
        fail(error);
        return false;
    }
}

std::optional<bool> TableObject::lastPostStored()
{
    // Checks the last post again by key, fields and values. A missing row counts as not stored; a
    // keyless table or no post yet gives nothing.
    if (m_keyField < 0 || m_lastPostKey.isNull())
        return std::nullopt;
    bool missing = false;
    const auto holds = rowHolds(m_lastPostFields, m_lastPostValues, m_lastPostKey, &missing);
    return missing ? std::optional<bool>(false) : holds;
}

// Whether the row (by key; the single row of a table without key) holds the values of fields as
// they are in values: nothing when it does not exist or cannot be read.
std::optional<bool> TableObject::rowHolds(const QList<int> &fields, const Row &values, const QVariant &key, bool *missing)
{
    if (missing)
        *missing = false;
    // One comparison per field, ANDed in the select list, so the row answers 1 only when it holds
    // all of them; with no fields it answers 1 whenever the row exists. Nome and Cidade give
    // SELECT `Nome` <=> ? AND `Cidade` <=> ? FROM the table WHERE key = ?.
    QStringList same;
    QVariantList binds;
    for (int f : fields)
        same << sameValue(f, values[f], binds);
    QString sql =
        QStringLiteral("SELECT %1 FROM %2")
            .arg(same.isEmpty() ? QStringLiteral("1") : same.join(QStringLiteral(" AND ")), quoteIdentifier(tableName()));
    if (m_keyField >= 0) {
        sql += QStringLiteral(" WHERE %1 = ?").arg(quoteIdentifier(keyColumn()));
        binds << key;
    } else {
        sql += QStringLiteral(" LIMIT 1");
    }
    QString error;
    auto q = m_runner.run(sql, binds, &error);
    if (!q) {
        fail(error);
        return std::nullopt;
    }
    if (!q->next()) {
        if (missing)
            *missing = true;
        return std::nullopt;
    }
    return q->value(0).toInt() == 1;
}

// The column holds value — NULL-safe; single-precision columns keep their values rounded, so
// they are compared to the precision they keep.
QString TableObject::sameValue(int field, const QVariant &value, QVariantList &binds) const
{
    const QString column = quoteIdentifier(m_fields[field]);
    // <=> treats two NULLs as equal. The tolerance is relative: for a value of 100, a stored value
    // within 0.0001 matches. Three binds fill the three placeholders.
    if (m_float.contains(field) && !value.isNull()) {
        binds << value << value << value;
        return QStringLiteral("(%1 <=> ? OR ABS(%1 - ?) <= ABS(?) * 1e-6)").arg(column);
    }
    binds << value;
    return QStringLiteral("%1 <=> ?").arg(column);
}

void TableObject::showRowAsStored(Failure why)
{
    // The edit ends first; then the row is shown as the server has it. On a change elsewhere it is
    // read again by key, and keyless tables reload whole; a row that cannot be read is dropped
    // from the window.
    const int row = m_current;
    m_editRow.clear();
    m_changed.clear();
    m_insertedAt = -1;
    setState(State::Browse);
    std::optional<Row> stored;
    if (why == Failure::ChangedElsewhere)
        stored = m_keyField >= 0 ? readRowByKey(m_rows[row][m_keyField]) : std::nullopt;
    if (stored || (why == Failure::ChangedElsewhere && m_keyField < 0)) {
        if (stored) {
            m_rows[row] = *stored;
            m_states[row] = RowState();
        } else {
            m_loaded = false; // the one-row tables: read whole again
            ensureLoaded();
        }
        Q_EMIT rowChanged(row);
    } else {
        dropRow(row);
    }
    // A change elsewhere whose row could not be read again is reported as a delete.
    fail(why == Failure::ChangedElsewhere && (stored || m_keyField < 0) ? ChangedElsewhereText : DeletedElsewhereText,
         why == Failure::ChangedElsewhere && (stored || m_keyField < 0) ? Failure::ChangedElsewhere : Failure::DeletedElsewhere);
}

void TableObject::dropRow(int row)
{
    Q_EMIT rowAboutToBeRemoved(row);
    m_rows.removeAt(row);
    m_states.removeAt(row);
    Q_EMIT rowRemoved(row);
    // The row that followed takes its place; at the end of what was read, the next page is read.
    m_current = row;
    if (row >= m_rows.size() && !m_atEnd)
        fetchMore();
    // Clamped, so an emptied window gives -1, the value for no current row.
    m_current = qMin(m_current, int(m_rows.size()) - 1);
    m_eof = m_rows.isEmpty();
    Q_EMIT currentChanged(m_current);
}

bool TableObject::post()
{
    if (!isEditing())
        return true;
    // m_failure is reset so a hook's own failure can be told from a plain refusal. A hook that
    // ended the edit also fails the post.
    m_failure = Failure::None;
    if (!runHooks(m_beforeSave) || !isEditing()) {
        if (m_failure == Failure::None)
            m_failure = Failure::Error;
        return false;
    }

    QList<int> changed;
    // Display fields and the key are never written; sorting fixes the column order of the
    // statement and its binds.
    for (int f : std::as_const(m_changed))
        if (f < m_columnCount && f != m_keyField)
            changed << f;
    std::sort(changed.begin(), changed.end());
    const bool inserting = m_state == State::Insert;
    // An insert has no key until the server assigns one.
    QVariant key = m_keyField >= 0 && !inserting ? m_rows[m_current][m_keyField] : QVariant();

    QString sql;
    QVariantList binds;
    QStringList columns;
    for (int f : changed) {
        columns << quoteIdentifier(m_fields[f]);
        binds << m_editRow[f];
    }
    // With no changed field this becomes INSERT INTO t () VALUES (), so the server fills every
    // default.
    if (inserting) {
        sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                  .arg(quoteIdentifier(tableName()), columns.join(QStringLiteral(", ")),
                       QStringList(columns.size(), QStringLiteral("?")).join(QStringLiteral(", ")));
    } else if (!changed.isEmpty()) {
        // Written only where the columns still hold what this station read ("where changed"):
        // a column another station changed meanwhile is not overwritten unseen.
        const Row &read = m_rows[m_current];
        QStringList sets, conditions;
        for (const QString &c : columns)
            sets << c + QStringLiteral(" = ?");
        if (m_keyField >= 0) {
            conditions << quoteIdentifier(keyColumn()) + QStringLiteral(" = ?");
            binds << key;
        }
        // Each condition compares a written column with the value read before the edit, so a
        // column changed elsewhere makes the update match nothing.
        for (int f : changed)
            if (!m_blob.contains(f) || m_states[m_current].blobLoaded.contains(f)) // a picture never read is not compared
                conditions << sameValue(f, read[f], binds);
        sql = QStringLiteral("UPDATE %1 SET %2 WHERE %3")
                  .arg(quoteIdentifier(tableName()), sets.join(QStringLiteral(", ")), conditions.join(QStringLiteral(" AND ")));
        if (m_keyField < 0)
            sql += QStringLiteral(" LIMIT 1"); // the one-row settings tables have no key: their single row is changed
    }

    // An edit with no changes writes nothing but still rereads the row below.
    if (!sql.isEmpty()) {
        std::optional<Transaction> own;
        if (!beginWrite(own)) {
            runHooks(m_saveFailed);
            return false;
        }
        QString error;
        auto q = m_runner.run(sql, binds, &error);
        if (!q) {
            failWrite(error, false, own);
            runHooks(m_saveFailed);
            return false;
        }
        // lastInsertId supplies the new key.
        if (inserting && m_keyField >= 0)
            key = q->lastInsertId();
        if (!inserting && q->numRowsAffected() == 0) {
            // Nothing matched — or the row already held exactly these values: the row tells.
            bool missing = false;
            const auto holds = rowHolds(changed, m_editRow, key, &missing);
            // A row that already holds the new values counts as saved. Otherwise the write is
            // rolled back, and a row found changed or gone is shown as stored; a failed read has
            // already reported through fail.
            if (!holds || !*holds) {
                if (own)
                    own->rollback();
                if (holds || missing)
                    showRowAsStored(missing ? Failure::DeletedElsewhere : Failure::ChangedElsewhere);
                runHooks(m_saveFailed);
                return false;
            }
        }
        // After a broken commit an insert checks only that its key exists and an update that its
        // changed values are there; a keyless insert cannot be checked.
        if (own && !commitWrite(*own, false, [&]() -> std::optional<bool> {
                if (inserting && m_keyField < 0)
                    return std::nullopt;
                bool missing = false;
                const auto holds = rowHolds(inserting ? QList<int>() : changed, m_editRow, key, &missing);
                return missing ? std::optional<bool>(false) : holds;
            })) {
            runHooks(m_saveFailed);
            return false;
        }
    }
    // Kept for lastPostStored.
    m_lastPostKey = key;
    m_lastPostFields = changed;
    m_lastPostValues = m_editRow;
    Row saved = m_editRow;
    if (m_keyField >= 0) {
        // The row is read back so server defaults and display fields show. If it cannot be read,
        // the edit buffer is kept with the key set.
        if (const auto reread = readRowByKey(key)) {
            saved = *reread;
        } else if (sql.isEmpty() && !inserting && m_failure == Failure::None) {
            // Nothing to write, and the row is gone: another station deleted it.
            showRowAsStored(Failure::DeletedElsewhere);
            runHooks(m_saveFailed);
            return false;
        } else {
            saved[m_keyField] = key;
        }
    }
    // The saved row is whole, so its page state is dropped.
    m_rows[m_current] = saved;
    m_states[m_current] = RowState();
    m_editRow.clear();
    m_changed.clear();
    m_insertedAt = -1;
    m_failure = Failure::None;
    setState(State::Browse);
    Q_EMIT rowChanged(m_current);
    // After-save hooks run once the object is back in browse state; their result does not undo the
    // save.
    runHooks(m_afterSave);
    return true;
}

void TableObject::cancel()
{
    if (m_state == State::Insert && m_insertedAt >= 0) {
        const int removed = m_insertedAt;
        // The insert is given up before its row goes: whatever reacts to the removal (a grid
        // moving its current row to a neighbour) must find nothing to save.
        m_insertedAt = -1;
        m_editRow.clear();
        m_changed.clear();
        m_state = State::Browse;
        Q_EMIT rowAboutToBeRemoved(removed);
        m_rows.removeAt(removed);
        m_states.removeAt(removed);
        Q_EMIT rowRemoved(removed);
        // The row that followed takes the removed row's place; an emptied window gives -1.
        m_current = qMin(removed, int(m_rows.size()) - 1);
        Q_EMIT stateChanged(m_state);
        Q_EMIT currentChanged(m_current);
        return;
    }
    // An edit leaves m_rows untouched, so dropping the buffer restores the row as read.
    if (m_state == State::Edit) {
        m_editRow.clear();
        m_changed.clear();
        setState(State::Browse);
        Q_EMIT rowChanged(m_current);
    }
}

bool TableObject::remove()
{
    // Removing a row being inserted only cancels it, and a pending edit is discarded rather than
    // posted.
    if (m_state == State::Insert) {
        cancel();
        return true;
    }
    if (m_state == State::Edit)
        cancel();
    if (!ensureLoaded() || !hasCurrentRow())
        return false;
    m_failure = Failure::None;
    if (!runHooks(m_beforeDelete)) {
        if (m_failure == Failure::None)
            m_failure = Failure::Error;
        return false;
    }
    const QVariant key = m_keyField >= 0 ? m_rows[m_current][m_keyField] : QVariant();
    std::optional<Transaction> own;
    if (!beginWrite(own))
        return false;
    QString error;
    std::optional<QSqlQuery> q;
    if (m_keyField >= 0)
        q = m_runner.run(
            QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(quoteIdentifier(tableName()), quoteIdentifier(keyColumn())), {key},
            &error);
    else
        q = m_runner.run(QStringLiteral("DELETE FROM %1 LIMIT 1").arg(quoteIdentifier(tableName())), {}, &error);
    if (!q) {
        failWrite(error, true, own);
        return false;
    }
    // No row was deleted, so another station removed it first.
    if (q->numRowsAffected() == 0) {
        if (own)
            own->rollback();
        showRowAsStored(Failure::DeletedElsewhere);
        return false;
    }
    // The delete's own lines (the audit log) are written in its transaction: only when it
    // deleted, and never without it.
    if (!runHooks(m_afterDelete)) {
        if (own)
            own->rollback();
        if (m_failure == Failure::None)
            fail(QStringLiteral("a exclusão foi desfeita"));
        return false;
    }
    // After a broken commit, a missing row means the delete happened, a present one that it did
    // not, and a failed read leaves it unknown.
    if (own && !commitWrite(*own, true, [&]() -> std::optional<bool> {
            bool missing = false;
            const auto holds = rowHolds({}, {}, key, &missing);
            return missing ? std::optional<bool>(true) : (holds ? std::optional<bool>(false) : std::nullopt);
        }))
        return false;
    dropRow(m_current);
    return true;
}

bool TableObject::checkBrowseMode()
{
    if (m_state == State::Inactive) {
        fail(QStringLiteral("a tabela %1 não está aberta").arg(objectName()));
        return false;
    }
    // A pending edit is posted before any browse action, and the action is refused when that post
    // fails.
    return !isEditing() || post();
}

} // namespace quelvara
