#include "data/script_runner.h"

namespace quelvara {

namespace {
bool onlyComments(const QString &statement)
{
    QString rest = statement.trimmed();
    while (!rest.isEmpty()) {
        if (rest.startsWith(QLatin1String("--")) || rest.startsWith(QLatin1Char('#'))) {
            const qsizetype end = rest.indexOf(QLatin1Char('\n'));
            rest = end < 0 ? QString() : rest.mid(end + 1).trimmed();
        } else if (rest.startsWith(QLatin1String("/*")) && !rest.startsWith(QLatin1String("/*!"))) {
            const qsizetype end = rest.indexOf(QLatin1String("*/"));
            rest = end < 0 ? QString() : rest.mid(end + 2).trimmed();
        } else {
            return false;
        }
    }
    return true;
}
} // namespace

QStringList splitStatements(const QString &script)
{
    QStringList statements;
    QString current;
    enum class In { Code, Single, Double, Backquote, LineComment, BlockComment } in = In::Code;
    const qsizetype n = script.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = script[i];
        const QChar nextChar = i + 1 < n ? script[i + 1] : QChar();
        switch (in) {
        case In::Code:
            if (c == QLatin1Char(';')) {
                if (!onlyComments(current))
                    statements << current.trimmed();
                current.clear();
                continue;
            }
            if (c == QLatin1Char('\''))
                in = In::Single;
            else if (c == QLatin1Char('"'))
                in = In::Double;
            else if (c == QLatin1Char('`'))
                in = In::Backquote;
            else if (c == QLatin1Char('#') ||
                     (c == QLatin1Char('-') && nextChar == QLatin1Char('-') && (i + 2 >= n || script[i + 2].isSpace()))) {
                in = In::LineComment;
                continue;
            } else if (c == QLatin1Char('/') && nextChar == QLatin1Char('*'))
                in = In::BlockComment;
            break;
        case In::Single:
        case In::Double:
            if (c == QLatin1Char('\\') && i + 1 < n) {
                current += c;
                current += script[++i];
                continue;
            }
            if ((in == In::Single && c == QLatin1Char('\'')) || (in == In::Double && c == QLatin1Char('"'))) {
                if (nextChar == c) { // doubled quote inside the text
                    current += c;
                    current += script[++i];
                    continue;
                }
                in = In::Code;
            }
            break;
        case In::Backquote:
            if (c == QLatin1Char('`'))
                in = In::Code;
            break;
        case In::LineComment: // dropped: it ends at the line's end
            if (c == QLatin1Char('\n'))
                in = In::Code;
            else
                continue;
            break;
        case In::BlockComment:
            if (c == QLatin1Char('*') && nextChar == QLatin1Char('/')) {
                current += c;
                current += script[++i];
                in = In::Code;
                continue;
            }
            break;
        }
        current += c;
    }
    if (!onlyComments(current))
        statements << current.trimmed();
    return statements;
}

ScriptRunner::Result ScriptRunner::run(const QString &script, const std::function<bool(int, int)> &progress) const
{
    Result result;
    const QStringList statements = splitStatements(script);
    for (int i = 0; i < statements.size(); ++i) {
        QString error;
        if (!m_runner.run(statements[i], {}, &error)) {
            result.ok = false;
            result.failedAt = i;
            result.error = error;
            return result;
        }
        ++result.executed;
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
