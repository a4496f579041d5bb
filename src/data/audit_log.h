#pragma once
// The audit log: one line in `log` for every save and every delete made through a logged table
// object, written by the table objects' own hooks: after a save, and in a delete's transaction
// once the row is gone (a delete that fails leaves no line).
#include "data/sql_runner.h"

#include <QString>

namespace quelvara {

class Clock;
class TableObject;
struct Session;

class AuditLog {
public:
    AuditLog(SqlRunner runner, const Session &session, const Clock &clock);

    // Appends one line for the row current in table: operation "salvar" or "exclusão",
    // reference the row's code as text. Failures are swallowed: the save or delete goes on.
    void log(TableObject &table, const QString &operation, const QString &reference);

    // Hooks the table's saves and deletes according to its declaration.
    void attach(TableObject &table);

    // The two values that identify a row to a reader: with fewer than three fields the first
    // and second, otherwise the second and third (the first is normally the code).
    static QPair<QString, QString> identifyingValues(TableObject &table);

private:
    SqlRunner m_runner;
    const Session &m_session;
    const Clock &m_clock;
};

} // namespace quelvara
