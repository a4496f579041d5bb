#pragma once
// Creating a clinic database and bringing an existing one forward to the tables, columns,
// indexes and first rows this version of the program expects. Nothing here drops a table, a
// column or a row: an upgrade only creates, adds and widens.
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

namespace quelvara::schema {

// Version of the database structure this program writes. Each step above 1 is a migration in
// schema_migrations.cpp.
int currentVersion();

struct Outcome {
    bool ok = true;
    QString error;       // first failure, in one line
    QStringList changes; // what was done, one line each (empty when nothing was needed)
};

// CREATE DATABASE IF NOT EXISTS name (utf8mb4) on a connection opened without a database.
Outcome createDatabase(QSqlDatabase &server, const QString &name);

// Brings the database of db to currentVersion(): missing tables and columns are created, too
// narrow columns widened (keeping their NOT NULL, default and character set), missing indexes added, the one-row tables and the
// access-level rows filled where they are missing, then the numbered migrations run. Safe to run any number of times and from
// several stations at once (a named server lock serialises them).
Outcome upgrade(QSqlDatabase &db);

// What this database lacks: missing tables, columns and indexes, columns too narrow, one-row
// tables without exactly one row, an older structure version. Empty when the database is
// complete.
QStringList check(QSqlDatabase &db);

// The version recorded in the database, 0 when it has none (a database from before versions).
int storedVersion(QSqlDatabase &db);

// True when especialistas holds a login of level 10.
bool hasAdministrator(QSqlDatabase &db);
// Adds the first administrator — a level-10 user (not a specialist) with this login and the
// Argon2id hash of password — unless the database has one: checked and written under the lock
// of the structure, so that stations creating the database at once add one administrator.
// added tells whether this call added it.
Outcome addAdministrator(QSqlDatabase &db, const QString &login, const QString &password, bool *added = nullptr);

// The statement that creates table t as this program declares it.
QString createTableStatement(const QString &tableName);

} // namespace quelvara::schema
