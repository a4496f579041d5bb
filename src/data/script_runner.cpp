/*
 * Splits SQL scripts into statements with a byte-level state machine and runs them one by one.
 * feed() appends bytes and scan() walks them, copying code bytes into the current statement and
 * closing it at each ";" met in the Code state. finish() flushes what follows the last ";", and
 * next() hands out the queued statements in order. A byte whose meaning depends on a byte not yet
 * fed stays in the buffer until the next feed() or finish(). splitStatements() and
 * ScriptRunner::run() use the splitter on a script held whole in memory.
 */
#include "data/script_runner.h"

namespace quelvara {

namespace {
bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

bool onlyComments(const QByteArray &statement)
{
    QByteArray rest = statement.trimmed();
    while (!rest.isEmpty()) {
        if (rest.startsWith("--") || rest.startsWith('#')) {
            const qsizetype end = rest.indexOf('\n');
            rest = end < 0 ? QByteArray() : rest.mid(end + 1).trimmed();
        } else if (rest.startsWith("/*") && !rest.startsWith("/*!")) {
            const qsizetype end = rest.indexOf("*/", 2);
            rest = end < 0 ? QByteArray() : rest.mid(end + 2).trimmed();
        } else {
            return false;
        }
    }
    return true;
}
} // namespace

void StatementSplitter::feed(QByteArrayView bytes)
{
    m_buffer.append(bytes.data(), bytes.size());
    scan();
}

void StatementSplitter::finish()
{
    m_finished = true;
    scan();
    // scan() with m_finished set never waits, so m_current now holds everything after the last
    // ";". That tail had no ";", hence m_lastEnded is false. A tail of only comments leaves
    // m_lastEnded as the last ";" set it.
    if (!onlyComments(m_current)) {
        m_ready.append({m_current.trimmed(), m_statementLine});
        m_lastEnded = false;
    }
    m_current.clear();
}

bool StatementSplitter::next(SqlStatement &statement)
{
    if (m_ready.isEmpty())
        return false;
    statement = m_ready.takeFirst();
    return true;
}

void StatementSplitter::endStatement(bool withSemicolon)
{
    if (!onlyComments(m_current)) {
        m_ready.append({m_current.trimmed(), m_statementLine});
        m_lastEnded = withSemicolon;
    }
    m_current.clear();
    // 0 means not yet known; scan() sets it at the next statement's first non-blank byte or at a
    // block comment.
    m_statementLine = 0;
}

void StatementSplitter::scan()
{
    const char *data = m_buffer.constData();
    const qsizetype n = m_buffer.size();
    qsizetype i = m_pos;
    // True when the byte at i + ahead is there, or will never come.
    const auto known = [&](qsizetype ahead) { return i + ahead < n || m_finished; };
    // Gives '\0' past the end, so a lookahead made after finish() never matches.
    const auto at = [&](qsizetype index) { return index < n ? data[index] : '\0'; };
    while (i < n) {
        const char c = data[i];
        switch (m_state) {
        case State::Code:
            if (c == ';') {
                m_current.append(data + m_segment, i - m_segment);
                m_segment = i + 1;
                endStatement(true);
                ++i;
                continue;
            }
            if (c == '-') {
                // "--" starts a comment only when a blank or the end follows, so "a--b" stays
                // code. Example: feed("x -") then feed("- y"). The lone '-' waits at the buffer's
                // end and is scanned again once the next piece arrives.
                if (!known(1) || (at(i + 1) == '-' && !known(2)))
                    goto wait;
                if (at(i + 1) == '-' && (i + 2 >= n || isSpace(data[i + 2]))) {
                    m_current.append(data + m_segment, i - m_segment);
                    m_state = State::LineComment;
                    ++i;
                    continue;
                }
            } else if (c == '#') {
                // '#' opens a line comment at once, with no lookahead.
                m_current.append(data + m_segment, i - m_segment);
                m_state = State::LineComment;
                ++i;
                continue;
            } else if (c == '/') {
                if (!known(1))
                    goto wait;
                // Block comments are not dropped. Their bytes stay between m_segment and i, so
                // they end up in the statement text, and they mark where a statement starts.
                if (at(i + 1) == '*') {
                    if (m_statementLine == 0)
                        m_statementLine = m_line;
                    m_state = State::BlockComment;
                    i += 2;
                    continue;
                }
            } else if (c == '\'') {
                m_state = State::Single;
            } else if (c == '"') {
                m_state = State::Double;
            } else if (c == '`') {
                m_state = State::Backquote;
            }
            if (m_statementLine == 0 && !isSpace(c))
                m_statementLine = m_line;
            break;
        case State::Single:
        case State::Double: {
            const char quote = m_state == State::Single ? '\'' : '"';
            // A backslash skips the next byte, even a quote or a line end. An escaped newline is
            // counted here, because continue skips the count below. Only after finish() can the
            // backslash be the last byte, and then it steps by one.
            if (c == '\\') {
                if (!known(1))
                    goto wait;
                if (at(i + 1) == '\n')
                    ++m_line;
                i += i + 1 < n ? 2 : 1;
                continue;
            }
            // A quote needs the next byte to tell a doubled quote from the end of the text.
            if (c == quote) {
                if (!known(1))
                    goto wait;
                if (at(i + 1) == quote) { // a doubled quote inside the text
                    i += 2;
                    continue;
                }
                m_state = State::Code;
            }
            break;
        }
        case State::Backquote:
            // Backquoted names have no escapes: the next backquote ends them.
            if (c == '`')
                m_state = State::Code;
            break;
        case State::LineComment: // dropped up to the line's end
            if (c == '\n') {
                m_state = State::Code;
                // The newline starts the next segment, so the comment is replaced by a line end
                // rather than joining the bytes around it.
                m_segment = i;
            }
            break;
        case State::BlockComment:
            if (c == '*') {
                if (!known(1))
                    goto wait;
                if (at(i + 1) == '/') {
                    m_state = State::Code;
                    i += 2;
                    continue;
                }
            }
            break;
        }
        if (c == '\n')
            ++m_line;
        ++i;
    }
wait:
    // Code bytes up to i join the statement, while bytes in a line comment are dropped. Removing
    // the scanned bytes leaves only a byte that waits for lookahead, so offsets restart at 0.
    if (m_state != State::LineComment)
        m_current.append(data + m_segment, i - m_segment);
    m_buffer.remove(0, i);
    m_pos = 0;
    m_segment = 0;
}

QStringList splitStatements(const QString &script)
{
    StatementSplitter splitter;
    splitter.feed(script.toUtf8());
    splitter.finish();
    QStringList statements;
    SqlStatement statement;
    while (splitter.next(statement))
        statements << QString::fromUtf8(statement.text);
    return statements;
}

ScriptRunner::Result ScriptRunner::run(const QString &script, const std::function<bool(int, int)> &progress) const
{
    Result result;
    const QStringList statements = splitStatements(script);
    for (int i = 0; i < statements.size(); ++i) {
        QString error;
        // Each statement runs on its own, with no bound values.
        if (!m_runner.run(statements[i], {}, &error)) {
            result.ok = false;
            result.failedAt = i;
            result.error = error;
            return result;
        }
        ++result.executed;
        // Stopping through progress counts as a failure, and failedAt is then the first statement
        // not run. Example: with 3 statements and a false after the first, executed is 1 and
        // failedAt is 1.
        if (progress && !progress(i + 1, statements.size())) {
            result.ok = false;
            result.failedAt = i + 1;
            result.error = QStringLiteral("interrompido");
            return result;
        }
    }
    return result;
}

} // namespace quelvara
