#pragma once
// The audit log: one line in `log` for every save and every delete made through a logged table
// object, written by the table objects' own hooks: after a save, and in a delete's transaction
// once the row is gone (a delete that fails leaves no line).
#include "data/sql_runner.h"

#include <QDateTime>
#include <QString>
#include <QVariantList>

#include <optional>

namespace quelvara {

class Clock;
class TableObject;
struct Session;

// The lines the save hooks of a table object write, for a whole set of rows at once: one
// INSERT … SELECT, in the caller's transaction, with the same user, date, time, table, operation,
// reference and two values as the row-by-row hooks give each row. Made on the thread that owns
// the table object; written on any connection.
class AuditLines {
public:
    // Nothing when the table object is not open or one of its logged values has no exact text
    // in SQL (numbers with decimals, binary values), or when its declaration logs no saves.
    static std::optional<AuditLines> saves(const TableObject &table, const QString &user);

    // One line per row of the table aliased t that rows names, in its order: the FROM clause
    // with its conditions (e.g. "FROM `campanhas` t WHERE t.`Codigo` > ? ORDER BY t.`Codigo`"),
    // its values in binds. written (when given) gets the number of lines.
    bool write(const SqlRunner &runner, const QDateTime &now, const QString &rows, const QVariantList &binds,
               QString *error = nullptr, int *written = nullptr) const;

    const QString &tableObject() const { return m_tableObject; }

private:
    QString m_insert;
    QString m_user;
    QString m_tableObject;
    QString m_operation;
};

class AuditLog {
public:
    AuditLog(SqlRunner runner, const Session &session, const Clock &clock);

    // Appends one line for the row current in table: operation "salvar" or "exclusão",
    // reference the row's code as text. Failures are swallowed: the save or delete goes on.
    void log(TableObject &table, const QString &operation, const QString &reference);

    // Hooks the table's saves and deletes according to its declaration.
    void attach(TableObject &table);

    // The save lines of table for a set of rows (AuditLines), by this station's user.
    std::optional<AuditLines> saveLines(const TableObject &table) const;

    // The two values that identify a row to a reader: with fewer than three fields the first
    // and second, otherwise the second and third (the first is normally the code).
    static QPair<QString, QString> identifyingValues(TableObject &table);
    static QPair<QString, QString> identifyingFields(const TableObject &table);
    // The field whose text is a line's reference: the key (for the chart of accounts, its
    // account number). Empty for the key-less one-row tables, which are never logged.
    static QString referenceField(const TableObject &table);

    // The same lines for a whole set of rows in one statement: "INSERT INTO log (…) SELECT ?, ?,
    // ?, ?, ?, <reference>, <first value>, <second value>" over the rows of table aliased t, to
    // be followed by the FROM clause that names them (e.g. "FROM changed c JOIN pacientes t ON
    // t.Codigo = c.Codigo ORDER BY t.Codigo"); the values are the plain texts log() writes, cut
    // to 255 characters. lineBinds() gives the five bound values. Nothing when the table is not
    // open or a value's text has no exact SQL form (numbers with decimals, binary values).
    static std::optional<QString> insertLinesSelect(const TableObject &table);
    static QVariantList lineBinds(const QString &user, const QDateTime &now, const QString &tableObject,
                                  const QString &operation);

private:
    SqlRunner m_runner;
    const Session &m_session;
    const Clock &m_clock;
};

} // namespace quelvara
