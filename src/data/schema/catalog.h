#pragma once
// What the clinic database holds: every table with its columns and MySQL types, in the order in
// which the data module declares (and opens) its table objects, plus the secondary indexes.
#include <QList>
#include <QString>
#include <QStringList>

namespace quelvara::schema {

struct Column {
    QString name;
    QString type; // MySQL column type, e.g. "VARCHAR(200)", "DOUBLE", "LONGBLOB"

    int textLength() const; // n of VARCHAR(n): the characters the column holds; 0 for other types
};

struct Table {
    QString name;       // database table, e.g. "pacientes"
    QString objectName; // table object of the data module, e.g. "TblPacientes"
    QString key;        // server-numbered key column; empty for the key-less one-row tables
    QStringList order;  // columns the table object orders its rows by (may be empty)
    QList<Column> columns;

    const Column *column(const QString &columnName) const; // case-insensitive; nullptr if absent
};

struct Index {
    QString table;
    QString name;
    QStringList columns;
};

// All tables, in declared order.
const QList<Table> &tables();
// The table with this database name (case-insensitive), or nullptr.
const Table *findTable(const QString &name);
// The table whose object is called objectName (e.g. "TblTiss"), or nullptr.
const Table *findObject(const QString &objectName);
// Secondary indexes on what the windows filter, join and order on.
const QList<Index> &indexes();

// An index of table whose entries come in the given order followed by the key (so a page in
// that order can be read from it alone) and that holds every needed column; nullptr if none.
const Index *orderedIndex(const QString &table, const QStringList &order, const QString &key, const QStringList &needed);

// Tables that hold exactly one row, created with it.
const QStringList &singleRowTables();

} // namespace quelvara::schema
