/*
 * Writes and reads the one-line insert statements of record exchange files. writeRecordLine joins
 * each RecordValue::literal into a line and leaves out the codigo column. parseRecordLine reads a
 * line back with LineReader, a cursor over the text that skips blanks before each token. It
 * refuses, with a Portuguese message, anything beyond a single insert of plain names and literal
 * values. The caller binds those values itself rather than running the text.
 */
#include "domain/record_line.h"

#include <charconv>
#include <cmath>

namespace quelvara {

namespace {

bool isIdentifierStart(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_';
}

bool isIdentifierPart(QChar c)
{
    return isIdentifierStart(c) || (c >= u'0' && c <= u'9');
}

bool isHexDigit(QChar c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

// A small reader over one line.
class LineReader {
public:
    explicit LineReader(QStringView text)
        : m_text(text)
    {
    }

    // A position past the end also counts as the end, so each reading step checks atEnd before it
    // indexes m_text.
    bool atEnd() const { return m_position >= m_text.size(); }
    qsizetype position() const { return m_position; }

    void skipBlanks()
    {
        while (!atEnd() && (m_text[m_position] == u' ' || m_text[m_position] == u'\t'))
            ++m_position;
    }

    // Blanks before the character are skipped and consumed even when the character does not match.
    bool take(QChar c)
    {
        skipBlanks();
        if (atEnd() || m_text[m_position] != c)
            return false;
        ++m_position;
        return true;
    }

    // A keyword, any letter case, not followed by a name character.
    bool takeKeyword(QStringView keyword)
    {
        skipBlanks();
        if (m_text.size() - m_position < keyword.size() ||
            m_text.mid(m_position, keyword.size()).compare(keyword, Qt::CaseInsensitive) != 0)
            return false;
        const qsizetype after = m_position + keyword.size();
        if (after < m_text.size() && isIdentifierPart(m_text[after]))
            return false;
        m_position = after;
        return true;
    }

    // Names are ASCII letters, digits and '_', not starting with a digit; any other character ends
    // the name.
    std::optional<QString> identifier()
    {
        skipBlanks();
        if (atEnd() || !isIdentifierStart(m_text[m_position]))
            return std::nullopt;
        const qsizetype start = m_position;
        while (!atEnd() && isIdentifierPart(m_text[m_position]))
            ++m_position;
        return m_text.mid(start, m_position - start).toString();
    }

    // The first character picks the reader: a quote, then X' for bytes, then a sign, '.' or digit
    // for a number. Only after these come null, true and false in any letter case. A bare x not
    // followed by a quote falls through to the keywords and is refused.
    std::optional<RecordValue> value(QString &error)
    {
        skipBlanks();
        if (atEnd()) {
            error = QStringLiteral("valor ausente");
            return std::nullopt;
        }
        const QChar c = m_text[m_position];
        if (c == u'\'')
            return quotedText(error);
        if ((c == u'X' || c == u'x') && m_position + 1 < m_text.size() && m_text[m_position + 1] == u'\'')
            return hexBytes(error);
        if (c == u'-' || c == u'+' || c == u'.' || (c >= u'0' && c <= u'9'))
            return number(error);
        if (takeKeyword(u"null"))
            return RecordValue();
        if (takeKeyword(u"true"))
            return RecordValue::boolean(true);
        if (takeKeyword(u"false"))
            return RecordValue::boolean(false);
        error = QStringLiteral("valor inválido na posição %1").arg(m_position + 1);
        return std::nullopt;
    }

private:
    std::optional<RecordValue> quotedText(QString &error)
    {
        ++m_position; // opening quote
        QString text;
        while (!atEnd()) {
            const QChar c = m_text[m_position++];
            // A doubled quote stands for one quote; a single quote ends the text. "'D''Ávila'"
            // reads as D'Ávila.
            if (c == u'\'') {
                if (!atEnd() && m_text[m_position] == u'\'') {
                    text += u'\'';
                    ++m_position;
                    continue;
                }
                return RecordValue::text(text);
            }
            if (c != u'\\') {
                text += c;
                continue;
            }
            // A backslash as the last character leaves the text unclosed, so it ends with the same
            // error as a missing quote.
            if (atEnd())
                break;
            // MySQL's escapes; \% and \_ keep their backslash, any other character stands for itself.
            const QChar escaped = m_text[m_position++];
            switch (escaped.unicode()) {
            case u'0':
                text += QChar(u'\0');
                break;
            case u'b':
                text += QChar(u'\b');
                break;
            case u'n':
                text += QChar(u'\n');
                break;
            case u'r':
                text += QChar(u'\r');
                break;
            case u't':
                text += QChar(u'\t');
                break;
            case u'Z':
                text += QChar(0x1A);
                break;
            case u'%':
                text += u"\\%";
                break;
            case u'_':
                text += u"\\_";
                break;
            default:
                text += escaped;
            }
        }
        error = QStringLiteral("texto sem aspa final");
        return std::nullopt;
    }

    std::optional<RecordValue> hexBytes(QString &error)
    {
        m_position += 2; // X'
        const qsizetype start = m_position;
        while (!atEnd() && isHexDigit(m_text[m_position]))
            ++m_position;
        const QStringView digits = m_text.mid(start, m_position - start);
        // An odd count of digits, or a non-hex character before the closing quote, is refused. X''
        // has zero digits and reads as empty bytes.
        if (atEnd() || m_text[m_position] != u'\'' || digits.size() % 2 != 0) {
            error = QStringLiteral("bytes inválidos");
            return std::nullopt;
        }
        ++m_position;
        return RecordValue::bytes(QByteArray::fromHex(digits.toLatin1()));
    }

    std::optional<RecordValue> number(QString &error)
    {
        const qsizetype start = m_position;
        if (m_text[m_position] == u'-' || m_text[m_position] == u'+')
            ++m_position;
        bool whole = true;
        // Counts digits both before and after the point, so "5.", ".5" and "-.5" pass and only a
        // lone sign or point fails.
        qsizetype digits = 0;
        auto readDigits = [&] {
            while (!atEnd() && m_text[m_position] >= u'0' && m_text[m_position] <= u'9') {
                ++m_position;
                ++digits;
            }
        };
        readDigits();
        if (!atEnd() && m_text[m_position] == u'.') {
            whole = false;
            ++m_position;
            readDigits();
        }
        if (digits == 0) {
            error = QStringLiteral("número inválido na posição %1").arg(start + 1);
            return std::nullopt;
        }
        if (!atEnd() && (m_text[m_position] == u'e' || m_text[m_position] == u'E')) {
            whole = false;
            ++m_position;
            if (!atEnd() && (m_text[m_position] == u'-' || m_text[m_position] == u'+'))
                ++m_position;
            // The exponent needs its own digits, so "1e" and "1e+" are refused even though the
            // mantissa had some.
            digits = 0;
            readDigits();
            if (digits == 0) {
                error = QStringLiteral("número inválido na posição %1").arg(start + 1);
                return std::nullopt;
            }
        }
        QByteArray latin = m_text.mid(start, m_position - start).toLatin1();
        // std::from_chars does not accept a leading '+', so it is dropped before converting.
        if (latin.startsWith('+'))
            latin.remove(0, 1);
        const char *first = latin.constData();
        const char *last = first + latin.size();
        if (whole) {
            qint64 integer = 0;
            const auto read = std::from_chars(first, last, integer);
            // An integer that overflows qint64 falls through to the double reading below;
            // "9223372036854775808" becomes a real.
            if (read.ec == std::errc() && read.ptr == last)
                return RecordValue::integer(integer);
        }
        double real = 0;
        const auto read = std::from_chars(first, last, real);
        // A double out of range makes from_chars report an error, and a non-finite result is
        // refused as well, matching RecordValue::real, which never holds one.
        if (read.ec != std::errc() || read.ptr != last || !std::isfinite(real)) {
            error = QStringLiteral("número inválido na posição %1").arg(start + 1);
            return std::nullopt;
        }
        return RecordValue::real(real);
    }

    QStringView m_text;
    qsizetype m_position = 0;
};

} // namespace

// This list is also what isRecordFileTable checks against, and the match is case-sensitive.
const QStringList &recordFileTables()
{
    static const QStringList tables = {
        QStringLiteral("agenda"),     QStringLiteral("convenios"), QStringLiteral("dados"),     QStringLiteral("especialistas"),
        QStringLiteral("financeiro"), QStringLiteral("indices"),   QStringLiteral("odonto"),    QStringLiteral("odontograma"),
        QStringLiteral("pac_conv"),   QStringLiteral("pac_esp"),   QStringLiteral("pacientes"), QStringLiteral("prontuario"),
        QStringLiteral("servicos")};
    return tables;
}

bool isRecordFileTable(const QString &table)
{
    return recordFileTables().contains(table);
}

QString recordExportFileName(const QDate &day)
{
    // 4 November 2015 gives "exportação 04.11.2015.cli".
    return u"exportação " + day.toString(QStringLiteral("dd.MM.yyyy")) + u".cli";
}

QString writeRecordLine(const RecordRow &row)
{
    if (row.table.isEmpty() || row.columns.size() != row.values.size())
        return QString();
    QStringList columns;
    QStringList values;
    for (qsizetype i = 0; i < row.columns.size(); ++i) {
        // Any letter case of codigo is skipped together with its value, so the two lists stay
        // paired.
        if (row.columns.at(i).compare(u"codigo", Qt::CaseInsensitive) == 0)
            continue;
        columns.append(row.columns.at(i));
        values.append(row.values.at(i).literal());
    }
    return u"insert into " + row.table + u" (" + columns.join(u',') + u") values (" + values.join(u',') + u");";
}

ParsedRecordLine parseRecordLine(QStringView line)
{
    ParsedRecordLine parsed;
    // Only trailing CR and LF are cut; the check below then refuses any line break left inside the
    // statement.
    while (line.endsWith(u'\n') || line.endsWith(u'\r'))
        line.chop(1);
    LineReader reader(line);

    // Clears the partly filled row so a failed parse never returns a table or columns. An error
    // text is always set, so ok() is false.
    auto fail = [&](const QString &error) {
        parsed.row = RecordRow();
        parsed.error = error;
        return parsed;
    };

    if (line.contains(u'\n') || line.contains(u'\r'))
        return fail(QStringLiteral("quebra de linha dentro do comando"));
    if (!reader.takeKeyword(u"insert") || !reader.takeKeyword(u"into"))
        return fail(QStringLiteral("a linha não começa com insert into"));
    const auto table = reader.identifier();
    if (!table)
        return fail(QStringLiteral("nome de tabela inválido"));
    parsed.row.table = *table;

    if (!reader.take(u'('))
        return fail(QStringLiteral("lista de colunas ausente"));
    do {
        const auto column = reader.identifier();
        if (!column)
            return fail(QStringLiteral("nome de coluna inválido"));
        // Repeats are compared without letter case, so "Nome,nome" is refused.
        for (const QString &seen : std::as_const(parsed.row.columns))
            if (seen.compare(*column, Qt::CaseInsensitive) == 0)
                return fail(QStringLiteral("coluna repetida: %1").arg(*column));
        parsed.row.columns.append(*column);
    } while (reader.take(u','));
    if (!reader.take(u')'))
        return fail(QStringLiteral("lista de colunas sem fim"));

    if (!reader.takeKeyword(u"values") || !reader.take(u'('))
        return fail(QStringLiteral("lista de valores ausente"));
    do {
        QString error;
        const auto value = reader.value(error);
        if (!value)
            return fail(error);
        parsed.row.values.append(*value);
    } while (reader.take(u','));
    if (!reader.take(u')'))
        return fail(QStringLiteral("lista de valores sem fim"));
    // The closing ';' is optional, and trailing blanks are allowed after it.
    reader.take(u';');
    reader.skipBlanks();
    if (!reader.atEnd())
        return fail(QStringLiteral("texto após o fim do comando"));
    // Three columns with two values gives the error "3 colunas e 2 valores".
    if (parsed.row.columns.size() != parsed.row.values.size())
        return fail(QStringLiteral("%1 colunas e %2 valores").arg(parsed.row.columns.size()).arg(parsed.row.values.size()));
    return parsed;
}

} // namespace quelvara
