#pragma once
// A table object: one table of the clinic database as the windows see it — an ordered,
// optionally filtered list of rows with a current row, edited in place.
//
// It never reads the whole table. Opening only checks that the table answers; rows come from
// the server a page at a time around the current row ("keyset" pages: the next page starts
// after the last row's order values and key), filters and look-ups become WHERE clauses with
// bound values, and picture/file columns are read only for the row that asks for them. Values of
// a page stay in the client library's result until a window asks for them (a grid shows a few
// dozen of the page's rows). Only a few pages around the current row are kept: moving on releases
// the pages at the far end, and moving back reads them again.
//
// Several stations share the rows. A save writes only the changed columns, and only where they
// still hold the values this station read: when another station changed one of them, or deleted
// the row, nothing is written, the save fails (failure() says which) and the row is shown as the
// server now has it. Each write runs in a transaction of its own, so a broken connection leaves
// its outcome known (or learned by reading the row again), and a delete's audit line is written
// in the delete's transaction — only when the row was deleted.
#include "data/filter.h"
#include "data/sql_runner.h"
#include "data/table_declaration.h"
#include "data/transaction.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QSqlQuery>
#include <QVariant>
#include <QVector>

#include <functional>
#include <memory>
#include <optional>

namespace quelvara {

struct LocateOptions {
    bool caseInsensitive = false;
    bool partialKey = false; // the field begins with the value (always ignoring case)
};

class TableObject : public QObject {
    Q_OBJECT
public:
    enum class State { Inactive, Browse, Edit, Insert };
    // Why the last post or remove failed, for what the person at the station must be told.
    enum class Failure {
        None,
        Error,            // the server refused the statement, or a hook stopped it
        ChangedElsewhere, // another station changed a column being saved: the current values are shown
        DeletedElsewhere, // another station deleted the row: it is no longer shown
        ConnectionLost,   // the connection broke: nothing was written (or whether it was cannot be told)
    };
    // A hook returns false to stop the operation silently (the row stays as it is).
    using Hook = std::function<bool(TableObject &)>;
    using Row = QVector<QVariant>;

    TableObject(const TableDeclaration &declaration, SqlRunner runner, QObject *parent = nullptr);

    // Checks that the table answers and learns its fields. No row is read.
    bool open();
    bool isOpen() const { return m_state != State::Inactive; }
    QString tableName() const { return m_declaration.table->name; }
    QString keyColumn() const { return m_declaration.table->key; }
    const TableDeclaration &declaration() const { return m_declaration; }

    // Fields: the table's columns, then its display-only fields.
    QStringList fieldNames() const { return m_fields; }
    int fieldIndex(const QString &name) const; // case-insensitive; -1 if absent
    bool isDisplayField(int field) const { return field >= m_columnCount; }
    bool isBlobField(int field) const { return m_blob.contains(field); }
    // QMetaType id of the field's values (QDate for DATE columns, QTime for TIME, double, ...).
    int fieldType(int field) const { return field >= 0 && field < m_types.size() ? m_types[field] : QMetaType::UnknownType; }
    int fieldType(const QString &field) const { return fieldType(fieldIndex(field)); }

    // Rows -----------------------------------------------------------------------------
    bool setFilter(const Filter &filter); // moves to the first row; false when the filter is not valid
    void clearFilter();
    const Filter &filter() const { return m_filter; }
    bool first();
    bool last();
    bool next();  // at the last row: stays there and eof() becomes true
    bool prior(); // at the first row: stays there and bof() becomes true
    bool eof() const { return m_eof; }
    bool bof() const { return m_bof; }
    bool isEmpty();
    qlonglong recordCount(); // one COUNT(*) with the filter
    // Makes the first row (in order, within the filter) that matches current; false and no move
    // when none does.
    bool locate(const QString &field, const QVariant &value, LocateOptions options = {});
    bool locate(const Filter &condition);
    // Reads the rows again from the server, keeping the current row where it still exists.
    bool refresh();
    // Reads the first page again from the server (rows written since included) and makes the
    // first row current.
    bool reload();

    // Order ----------------------------------------------------------------------------------
    // The fields the rows may be sorted by: the key and each column that leads an index of the
    // table, so that a sorted page costs what the index costs.
    QStringList sortableFields() const;
    bool canSortBy(const QString &field) const { return sortableFields().contains(field, Qt::CaseInsensitive); }
    // Orders the rows by the columns of the index that field leads, then the key, all ascending
    // or all descending, and moves to the first row. An empty field gives back the declared
    // order. False, and the order unchanged, for a field that leads no index.
    bool sortBy(const QString &field, Qt::SortOrder order = Qt::AscendingOrder);
    QString sortField() const { return m_sortField; } // empty: the declared order
    Qt::SortOrder sortOrder() const { return m_sortDescending ? Qt::DescendingOrder : Qt::AscendingOrder; }

    // The current row -----------------------------------------------------------------------
    bool hasCurrentRow() const { return m_current >= 0 && m_current < m_rows.size(); }
    QVariant value(const QString &field);
    QVariant value(int field);
    bool isNull(const QString &field) { return value(field).isNull(); }
    // The value as the audit log and plain texts show it: dates dd/mm/yyyy, times hh:mm:ss,
    // numbers with "," and without thousands separators.
    QString text(const QString &field);
    qlonglong key();
    // Sets a field of the row being edited or inserted (display-only fields cannot be set).
    bool setValue(const QString &field, const QVariant &value);
    bool isModified(const QString &field) const;

    State state() const { return m_state; }
    bool isEditing() const { return m_state == State::Edit || m_state == State::Insert; }
    bool edit();
    // A new, empty row before the current one (Insert) or at the end (append).
    bool insert();
    bool append();
    bool post();
    void cancel();
    bool remove();
    // Posts a pending edit or insert (what every move does first).
    bool checkBrowseMode();
    QString lastError() const { return m_error; }
    Failure failure() const { return m_failure; }
    // True when the last failure is one the person at the station must be told about (the row
    // was changed or deleted elsewhere, or the connection broke): lastError() is the message.
    bool failureConcernsUser() const
    {
        return m_failure == Failure::ChangedElsewhere || m_failure == Failure::DeletedElsewhere ||
               m_failure == Failure::ConnectionLost;
    }
    void clearFailure() { m_failure = Failure::None; }
    // Whether the row the last successful post wrote is stored as it was written, found by its
    // key and the values the post gave it: for a transaction whose commit lost its answer (once
    // the server is done with the lost connection). Nothing when that cannot be told.
    std::optional<bool> lastPostStored();

    // Hooks -------------------------------------------------------------------------------
    // Before an edit begins; before a save writes (an insert or an edit); when a save failed;
    // after a save was written; before a delete.
    int addBeforeEdit(Hook hook) { return addHook(m_beforeEdit, std::move(hook)); }
    int addBeforeSave(Hook hook) { return addHook(m_beforeSave, std::move(hook)); }
    int addSaveFailed(Hook hook) { return addHook(m_saveFailed, std::move(hook)); }
    int addAfterSave(Hook hook) { return addHook(m_afterSave, std::move(hook)); }
    int addBeforeDelete(Hook hook) { return addHook(m_beforeDelete, std::move(hook)); }
    // After the row's DELETE succeeded, in the same transaction, with the row still current;
    // returning false undoes the delete.
    int addAfterDelete(Hook hook) { return addHook(m_afterDelete, std::move(hook)); }
    void setHookEnabled(int id, bool enabled);

    // The rows read so far, for grids ----------------------------------------------------------
    int bufferedRowCount() const { return m_rows.size(); }
    int currentIndex() const { return m_current; }
    bool atStart() const { return m_atStart; }
    bool atEnd() const { return m_atEnd; }
    QVariant bufferedValue(int row, int field) const;
    bool setCurrentIndex(int row); // posts a pending edit first
    // Reads one more page after / before the rows read so far.
    bool fetchMore();
    bool fetchBefore();
    static constexpr int PageSize = 200;
    // At most this many rows are kept (the pages around the current row).
    static constexpr int MaxBufferedRows = 3 * PageSize;

Q_SIGNALS:
    // Each change of the rows read is announced before and reported after (as item models need).
    void rowsAboutToBeReset();
    void rowsReset(); // the rows read were replaced
    void rowsAboutToBeAppended(int first, int last);
    void rowsAppended(int first, int last);
    void rowsAboutToBePrepended(int count);
    void rowsPrepended(int count);
    void rowAboutToBeInserted(int row);
    void rowInserted(int row); // a pending new row
    void rowAboutToBeRemoved(int row);
    void rowRemoved(int row);
    // Rows released at the far end of what is kept (moving on reads them again).
    void rowsAboutToBeReleased(int first, int last);
    void rowsReleased(int first, int last);
    void rowChanged(int row);
    void currentChanged(int row);
    void stateChanged(TableObject::State state);

private:
    struct HookEntry {
        int id;
        bool enabled;
        Hook hook;
    };
    int addHook(QList<HookEntry> &list, Hook hook);
    bool runHooks(const QList<HookEntry> &list);

    QString selectList() const;
    QString fieldExpression(const QString &name) const; // for filters: quoted column or display expression
    QString whereClause(const Filter &extra, QVariantList &binds, bool *ok) const;
    QString orderClause(bool descending) const;
    QString keysetCondition(const Row &boundary, bool after, bool inclusive, QVariantList &binds) const;
    // The index a "contains" search reads its pages' keys from, or empty for the plain query.
    QString searchIndex() const;
    QString searchPageSql(const QString &index, const QString &where, bool descending, int limit) const;
    // Where a row read from the server keeps the values not converted yet.
    struct PageResult {
        QSqlQuery query;
        quint64 generation = 0; // of the runner's connection that read it
    };
    struct RowState {
        std::shared_ptr<PageResult> page; // null once every value is converted
        int index = -1;                   // the row's position in the page's result
        QSet<int> blobLoaded;
    };
    bool readRows(const QString &extraCondition, const QVariantList &extraBinds, bool descending, int limit, QList<Row> &rows,
                  QVector<RowState> &states);
    Row rowFromQuery(const QSqlQuery &q) const;
    // The value of a buffered row's field, converted from its page when first asked for.
    const QVariant &cell(int row, int field) const;
    // Every value of a buffered row converted.
    const Row &materialized(int row) const;
    bool anchorAt(const Row *boundary, bool fromEnd);
    std::optional<Row> readRowByKey(const QVariant &key);
    bool loadBlob(int field);
    void setCurrent(int row);
    void setState(State state);
    void fail(const QString &error, Failure kind = Failure::Error)
    {
        m_error = error;
        m_failure = kind;
    }
    // Writing: a transaction of the table object's own unless one is already open.
    bool beginWrite(std::optional<Transaction> &own);
    void failWrite(const QString &error, bool deleting, std::optional<Transaction> &own);
    // Commits the own transaction; when the commit's answer was lost, happened() reads the row
    // back to learn whether it took place.
    bool commitWrite(Transaction &own, bool deleting, const std::function<std::optional<bool>()> &happened);
    std::optional<bool> rowHolds(const QList<int> &fields, const Row &values, const QVariant &key, bool *missing);
    QString sameValue(int field, const QVariant &value, QVariantList &binds) const;
    // After a save or delete found the row changed or deleted elsewhere: the edit is dropped and
    // the row shown as the server now has it, or no longer shown.
    void showRowAsStored(Failure why);
    void dropRow(int row);
    // Keeps at most MaxBufferedRows: releases rows at the start (after reading on) or at the
    // end (after reading back).
    void releaseFront();
    void releaseBack();

    TableDeclaration m_declaration;
    SqlRunner m_runner;
    QStringList m_fields;
    QList<int> m_types;
    int m_columnCount = 0;
    int m_keyField = -1;
    QList<int> m_orderFields; // declared order (or the sort's index columns), then the key
    QString m_sortField;
    bool m_sortDescending = false;
    QSet<int> m_blob;
    QSet<int> m_float; // single-precision columns: compared as stored, not to the last bit
    Filter m_filter;
    bool m_searchIndexMissing = false; // the database lacks the index of the search shape

    mutable QList<Row> m_rows;
    mutable QVector<RowState> m_states; // per buffered row
    int m_current = -1;
    bool m_atStart = true;
    bool m_atEnd = true;
    bool m_loaded = false; // rows read since the last open/filter/refresh
    bool m_eof = true;
    bool m_bof = true;

    State m_state = State::Inactive;
    Row m_editRow;
    QSet<int> m_changed;
    int m_insertedAt = -1;
    QVariant m_lastPostKey;
    QList<int> m_lastPostFields;
    Row m_lastPostValues;
    QString m_error;
    Failure m_failure = Failure::None;

    QList<HookEntry> m_beforeEdit, m_beforeSave, m_saveFailed, m_afterSave, m_beforeDelete, m_afterDelete;
    int m_nextHookId = 1;

    bool ensureLoaded();
    QList<int> orderFieldsFor(const QString &sortField) const;
};

} // namespace quelvara
