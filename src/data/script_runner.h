#pragma once
// BackupRestore: runs a script of SQL statements separated by ";" on the data module's
// connection, one statement at a time, stopping at the first failure.
#include "data/sql_runner.h"

#include <QStringList>
#include <functional>

namespace quelvara {

// The statements of a script, split at the ";" that end them — never at a ";" inside quotes,
// backquotes or comments. Comments standing alone and empty statements are dropped.
QStringList splitStatements(const QString &script);

class ScriptRunner {
public:
    explicit ScriptRunner(SqlRunner runner)
        : m_runner(std::move(runner))
    {
    }

    struct Result {
        bool ok = true;
        int executed = 0;  // statements run successfully
        int failedAt = -1; // index of the failing statement
        QString error;
    };
    // progress(done, total) after each statement; returning false stops the run.
    Result run(const QString &script, const std::function<bool(int, int)> &progress = {}) const;

private:
    SqlRunner m_runner;
};

} // namespace quelvara
