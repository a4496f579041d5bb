#pragma once
// The numbered steps that bring a clinic database forward, and the first rows a database must
// hold (the one-row settings tables and one access level per module).
#include <QList>
#include <QPair>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <functional>

namespace quelvara::schema {

struct Migration {
    int version;
    QString description;
    // Runs after the tables and columns of this program exist; nullptr for a step that only
    // records the structure. Returns false and sets error on failure.
    std::function<bool(QSqlDatabase &, QString &error)> apply;
};

// In ascending version order; the last one is the current version.
const QList<Migration> &migrations();

// Module names guarded by access levels, with the level a new database gives them.
const QList<QPair<QString, int>> &defaultAccessLevels();

// Inserts the first row of every one-row table that has none, and an access level for every
// module name that has no row in niveis (matched without case). Existing rows are never
// changed. Appends one line per insert to changes.
bool fillMissingRows(QSqlDatabase &db, QStringList &changes, QString &error);

} // namespace quelvara::schema
