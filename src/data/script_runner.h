#pragma once
// BackupRestore: runs a script of SQL statements separated by ";" on the data module's
// connection, one statement at a time, stopping at the first failure. StatementSplitter finds
// the statements of a script of any size as it is read, a piece at a time.
#include "data/sql_runner.h"

#include <QByteArray>
#include <QList>
#include <QStringList>
#include <functional>

namespace quelvara {

struct SqlStatement {
    QByteArray text; // without its ";", trimmed; line comments removed, block comments kept
    qint64 line = 0; // line of the script where the statement starts (1 = first)
};

// Splits a script at the ";" that end its statements — never at a ";" inside quotes,
// backquotes or comments. Comments standing alone and empty statements are dropped. Works on
// the script's bytes (UTF-8 or any charset that keeps ASCII as it is), fed in pieces of any
// size, so a dump of gigabytes is read with a few megabytes of memory.
class StatementSplitter {
public:
    void feed(QByteArrayView bytes);
    // The end of the script: what follows the last ";" becomes the last statement.
    void finish();
    // Takes the next complete statement; false when none is ready.
    bool next(SqlStatement &statement);

    // After finish(): the script ended outside quotes and comments ...
    bool endedInCode() const { return m_state == State::Code || m_state == State::LineComment; }
    // ... and its last statement had its ";".
    bool lastStatementEnded() const { return m_lastEnded; }

private:
    enum class State { Code, Single, Double, Backquote, LineComment, BlockComment };
    void scan();
    void endStatement(bool withSemicolon);

    QByteArray m_buffer;     // bytes fed and not yet moved into m_current
    qsizetype m_pos = 0;     // next byte of m_buffer to scan
    qsizetype m_segment = 0; // start of the bytes of m_buffer that belong to the statement
    QByteArray m_current;    // the statement so far
    State m_state = State::Code;
    bool m_finished = false;
    bool m_lastEnded = true;
    qint64 m_line = 1;
    qint64 m_statementLine = 0;
    QList<SqlStatement> m_ready;
    qsizetype m_readyTaken = 0;
};

// The statements of a whole script held in memory.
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
