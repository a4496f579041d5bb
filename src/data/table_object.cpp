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

TableObject::TableObject(const TableDeclaration &declaration, SqlRunner runner, QObject *parent)
    : QObject(parent)
    , m_declaration(declaration)
    , m_runner(std::move(runner))
{
    setObjectName(declaration.objectName());
}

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
    auto q = m_runner.run(QStringLiteral("SELECT * FROM %1 LIMIT 0").arg(quoteIdentifier(tableName())), {}, &error);
    if (!q) {
        fail(error);
        return false;
    }
    const QSqlRecord record = q->record();
    m_fields.clear();
    m_types.clear();
    m_blob.clear();
    for (int i = 0; i < record.count(); ++i) {
        m_fields << record.fieldName(i);
        m_types << record.field(i).metaType().id();
        if (record.field(i).metaType().id() == QMetaType::QByteArray)
            m_blob.insert(i);
    }
    m_columnCount = m_fields.size();
    for (const DisplayField &d : m_declaration.displayFields) {
        m_fields << d.name;
        m_types << QMetaType::QString;
    }
    m_keyField = keyColumn().isEmpty() ? -1 : fieldIndex(keyColumn());
    m_sortField.clear();
    m_sortDescending = false;
    m_orderFields = orderFieldsFor({});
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
    const int f = fieldIndex(name);
    if (f < 0)
        return {};
    if (f >= m_columnCount)
        return m_declaration.displayFields[f - m_columnCount].expression;
    return QStringLiteral("t.") + quoteIdentifier(m_fields[f]);
}

QString TableObject::selectList() const
{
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
    const auto resolve = [this](const QString &name) { return fieldExpression(name); };
    return (m_filter && extra).toSql(resolve, binds, ok);
}

QList<int> TableObject::orderFieldsFor(const QString &sortField) const
{
    QList<int> fields;
    if (m_keyField < 0)
        return fields;
    QStringList columns = m_declaration.table->order;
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
        if (f >= 0 && f < m_columnCount && f != m_keyField && !fields.contains(f))
            fields << f;
    }
    fields << m_keyField;
    return fields;
}

QStringList TableObject::sortableFields() const
{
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
    if (!field.isEmpty() && !canSortBy(field)) {
        fail(QStringLiteral("não é possível ordenar por %1").arg(field));
        return false;
    }
    if (!checkBrowseMode())
        return false;
    m_sortField = field.isEmpty() ? QString() : m_fields[fieldIndex(field)];
    m_sortDescending = !field.isEmpty() && order == Qt::DescendingOrder;
    m_orderFields = orderFieldsFor(m_sortField);
    m_loaded = false;
    return ensureLoaded();
}

// The whole order runs one way: "descending" reads it backwards (the rows before a boundary).
QString TableObject::orderClause(bool descending) const
{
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
    const std::function<QString(int)> level = [&](int i) -> QString {
        const int f = m_orderFields[i];
        const QString column = QStringLiteral("t.") + quoteIdentifier(m_fields[f]);
        const QVariant v = boundary[f];
        if (i == int(m_orderFields.size()) - 1) { // the key, never NULL
            binds << v;
            return column + (after ? (inclusive ? QStringLiteral(" >= ?") : QStringLiteral(" > ?"))
                                   : (inclusive ? QStringLiteral(" <= ?") : QStringLiteral(" < ?")));
        }
        QString beyond, equal;
        if (v.isNull()) {
            beyond = after ? column + QStringLiteral(" IS NOT NULL") : QStringLiteral("1=0");
            equal = column + QStringLiteral(" IS NULL");
        } else {
            beyond = after ? column + QStringLiteral(" > ?") : QStringLiteral("(%1 < ? OR %1 IS NULL)").arg(column);
            equal = column + QStringLiteral(" = ?");
            binds << v << v;
        }
        const QString inner = level(i + 1);
        return QStringLiteral("(%1 OR (%2 AND %3))").arg(beyond, equal, inner);
    };
    return level(0);
}

TableObject::Row TableObject::rowFromQuery(const QSqlQuery &q) const
{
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
    if (limit > 0)
        sql += QStringLiteral(" LIMIT %1").arg(limit);
    QString error;
    auto q = m_runner.run(sql, binds, &error, false);
    if (!q) {
        fail(error);
        return false;
    }
    // Only the key and the order columns are converted now: the next page starts from them.
    auto page = std::make_shared<PageResult>();
    rows.clear();
    states.clear();
    for (int index = 0; q->next(); ++index) {
        Row row(m_fields.size());
        for (int f : m_orderFields)
            row[f] = q->value(f);
        rows << row;
        states << RowState{page, index, {}};
    }
    page->query = std::move(*q);
    if (descending) {
        std::reverse(rows.begin(), rows.end());
        std::reverse(states.begin(), states.end());
    }
    if (m_keyField < 0) { // the one-row tables: nothing to gain from waiting
        for (int r = 0; r < rows.size(); ++r) {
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
    if (value.isValid() || !state.page)
        return value;
    QSqlQuery &query = state.page->query;
    if (query.at() != state.index && !query.seek(state.index)) {
        state.page.reset(); // the result is gone (the connection was opened again): the value stays empty
        return value;
    }
    value = query.value(field);
    return value;
}

const TableObject::Row &TableObject::materialized(int row) const
{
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
    if (!ok)
        return false;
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
    if (m_state == State::Inactive) {
        fail(QStringLiteral("a tabela %1 não está aberta").arg(objectName()));
        return false;
    }
    if (m_loaded)
        return true;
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
    for (int i = m_rows.size() - 1; i >= 0 && !boundary; --i)
        if (i != m_insertedAt)
            boundary = &m_rows[i];
    if (!boundary)
        return false;
    QVariantList binds;
    const QString condition = keysetCondition(*boundary, true, false, binds);
    QList<Row> page;
    QVector<RowState> states;
    if (!readRows(condition, binds, false, PageSize, page, states))
        return false;
    m_atEnd = page.size() < PageSize;
    if (page.isEmpty())
        return false;
    const int first = m_rows.size();
    Q_EMIT rowsAboutToBeAppended(first, first + page.size() - 1);
    m_rows << page;
    m_states << states;
    Q_EMIT rowsAppended(first, m_rows.size() - 1);
    return true;
}

bool TableObject::fetchBefore()
{
    if (!ensureLoaded() || m_atStart || m_keyField < 0)
        return false;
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
    if (!readRows(condition, binds, true, PageSize, page, states))
        return false;
    m_atStart = page.size() < PageSize;
    if (page.isEmpty())
        return false;
    Q_EMIT rowsAboutToBePrepended(page.size());
    m_rows = page + m_rows;
    m_states = states + m_states;
    m_current += page.size();
    if (m_insertedAt >= 0)
        m_insertedAt += page.size();
    Q_EMIT rowsPrepended(page.size());
    return true;
}

bool TableObject::isEmpty()
{
    ensureLoaded();
    return m_rows.isEmpty();
}

qlonglong TableObject::recordCount()
{
    QVariantList binds;
    bool ok = true;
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
    if (!anchorAt(&found, false))
        return false;
    m_eof = m_bof = false;
    return true;
}

bool TableObject::refresh()
{
    if (!checkBrowseMode())
        return false;
    if (!m_loaded || !hasCurrentRow() || m_keyField < 0) {
        m_loaded = false;
        return ensureLoaded();
    }
    Row boundary = materialized(m_current);
    // Where the current row now stands (another station may have changed it), if it still
    // passes the filter; else where it stood.
    QVariantList binds;
    bool ok = true;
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

// The current row -------------------------------------------------------------------------------

bool TableObject::loadBlob(int field)
{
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
    m_rows[m_current][field] = q->next() ? q->value(0) : QVariant(QMetaType(m_types[field]));
    m_states[m_current].blobLoaded.insert(field);
    if (m_state == State::Edit && !m_changed.contains(field))
        m_editRow[field] = m_rows[m_current][field];
    return true;
}

QVariant TableObject::value(int field)
{
    if (field < 0 || field >= m_fields.size())
        return {};
    if (isEditing() && !m_editRow.isEmpty()) {
        if (m_state == State::Edit && m_blob.contains(field) && !m_changed.contains(field))
            loadBlob(field);
        return m_editRow[field];
    }
    ensureLoaded();
    if (!hasCurrentRow())
        return {};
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
    return m_keyField >= 0 ? value(m_keyField).toLongLong() : 0;
}

QVariant TableObject::bufferedValue(int row, int field) const
{
    if (row < 0 || row >= m_rows.size() || field < 0 || field >= m_fields.size())
        return {};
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
    if (f >= m_columnCount) {
        fail(QStringLiteral("o campo %1 é só de exibição").arg(field));
        return false;
    }
    m_editRow[f] = value;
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
    const int id = m_nextHookId++;
    list.append({id, true, std::move(hook)});
    return id;
}

void TableObject::setHookEnabled(int id, bool enabled)
{
    for (QList<HookEntry> *list : {&m_beforeEdit, &m_beforePost, &m_postError, &m_afterPost, &m_beforeDelete})
        for (HookEntry &entry : *list)
            if (entry.id == id)
                entry.enabled = enabled;
}

bool TableObject::runHooks(const QList<HookEntry> &list)
{
    const QList<HookEntry> copy = list; // a hook may add or switch hooks
    for (const HookEntry &entry : copy)
        if (entry.enabled && !entry.hook(*this))
            return false;
    return true;
}

// Editing -------------------------------------------------------------------------------------

bool TableObject::edit()
{
    if (isEditing())
        return true;
    if (!ensureLoaded())
        return false;
    if (!hasCurrentRow())
        return insert();
    if (!runHooks(m_beforeEdit))
        return false;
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

bool TableObject::post()
{
    if (!isEditing())
        return true;
    if (!runHooks(m_beforePost) || !isEditing())
        return false;

    QStringList columns;
    QVariantList binds;
    QList<int> changed = m_changed.values();
    std::sort(changed.begin(), changed.end());
    for (int f : changed) {
        if (f >= m_columnCount || f == m_keyField)
            continue;
        columns << quoteIdentifier(m_fields[f]);
        binds << m_editRow[f];
    }
    const bool inserting = m_state == State::Insert;
    QString sql;
    if (inserting) {
        QStringList marks;
        for (int i = 0; i < columns.size(); ++i)
            marks << QStringLiteral("?");
        sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                  .arg(quoteIdentifier(tableName()), columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
    } else if (!columns.isEmpty()) {
        QStringList sets;
        for (const QString &c : columns)
            sets << c + QStringLiteral(" = ?");
        if (m_keyField >= 0) {
            sql = QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ?")
                      .arg(quoteIdentifier(tableName()), sets.join(QStringLiteral(", ")), quoteIdentifier(keyColumn()));
            binds << m_rows[m_current][m_keyField];
        } else {
            // The one-row settings tables have no key: their single row is changed.
            sql = QStringLiteral("UPDATE %1 SET %2 LIMIT 1").arg(quoteIdentifier(tableName()), sets.join(QStringLiteral(", ")));
        }
    }
    QVariant key = m_keyField >= 0 ? m_editRow[m_keyField] : QVariant();
    if (!sql.isEmpty()) {
        QString error;
        auto q = m_runner.run(sql, binds, &error);
        if (!q) {
            fail(error);
            runHooks(m_postError);
            return false;
        }
        if (inserting && m_keyField >= 0)
            key = q->lastInsertId();
    }
    Row saved = m_editRow;
    if (m_keyField >= 0) {
        if (const auto reread = readRowByKey(key))
            saved = *reread;
        else
            saved[m_keyField] = key;
    }
    m_rows[m_current] = saved;
    m_states[m_current] = RowState();
    m_editRow.clear();
    m_changed.clear();
    m_insertedAt = -1;
    setState(State::Browse);
    Q_EMIT rowChanged(m_current);
    runHooks(m_afterPost);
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
        m_current = qMin(removed, int(m_rows.size()) - 1);
        Q_EMIT stateChanged(m_state);
        Q_EMIT currentChanged(m_current);
        return;
    }
    if (m_state == State::Edit) {
        m_editRow.clear();
        m_changed.clear();
        setState(State::Browse);
        Q_EMIT rowChanged(m_current);
    }
}

bool TableObject::remove()
{
    if (m_state == State::Insert) {
        cancel();
        return true;
    }
    if (m_state == State::Edit)
        cancel();
    if (!ensureLoaded() || !hasCurrentRow())
        return false;
    if (!runHooks(m_beforeDelete))
        return false;
    QString error;
    std::optional<QSqlQuery> q;
    if (m_keyField >= 0)
        q = m_runner.run(
            QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(quoteIdentifier(tableName()), quoteIdentifier(keyColumn())),
            {m_rows[m_current][m_keyField]}, &error);
    else
        q = m_runner.run(QStringLiteral("DELETE FROM %1 LIMIT 1").arg(quoteIdentifier(tableName())), {}, &error);
    if (!q) {
        fail(error);
        return false;
    }
    const int removed = m_current;
    Q_EMIT rowAboutToBeRemoved(removed);
    m_rows.removeAt(removed);
    m_states.removeAt(removed);
    Q_EMIT rowRemoved(removed);
    if (removed >= m_rows.size() && !m_atEnd)
        fetchMore();
    m_current = qMin(removed, int(m_rows.size()) - 1);
    m_eof = m_rows.isEmpty();
    Q_EMIT currentChanged(m_current);
    return true;
}

bool TableObject::checkBrowseMode()
{
    if (m_state == State::Inactive) {
        fail(QStringLiteral("a tabela %1 não está aberta").arg(objectName()));
        return false;
    }
    return !isEditing() || post();
}

} // namespace quelvara
