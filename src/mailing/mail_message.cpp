#include "mailing/mail_message.h"

#include <QRandomGenerator>
#include <QRegularExpression>

#include <algorithm>

namespace quelvara {

namespace {

constexpr qsizetype EncodedWordBytes = 45;   // 60 characters of base64: each word stays within 75
constexpr qsizetype MaxEncodedWordLine = 76; // a line that carries an encoded word
constexpr int QuotedPrintableLine = 76;

bool isPrintableAscii(const QString &text)
{
    for (const QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() > 0x7e)
            return false;
    return true;
}

QString oneLine(const QString &text)
{
    QString line = text;
    for (QChar &c : line)
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n') || c == QLatin1Char('\t'))
            c = QLatin1Char(' ');
    return line;
}

// Encoded words of at most EncodedWordBytes bytes each, one per line: the first after column
// characters already on the header's line, each other on a folded line of its own. No line that
// carries one is longer than 76 characters. A word ends after a blank where one is at hand, so
// that a reader that keeps the folding blank between two words still shows whole words.
QByteArray encodedWords(const QString &text, qsizetype column)
{
    const auto budget = [](qsizetype used) {
        // "=?UTF-8?B?" and "?=" around four characters of base64 for every three bytes.
        const qsizetype base64 = (MaxEncodedWordLine - used - 12) / 4 * 4;
        return std::clamp<qsizetype>(base64 / 4 * 3, 4, EncodedWordBytes);
    };
    const auto bytes = [](const QString &part) { return part.toUtf8().size(); };
    QStringList words;
    QString part;
    qsizetype room = budget(column);
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A character outside the basic plane is two QChars: they go into the same word.
        const QString character = text.mid(i, text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1);
        i += character.size() - 1;
        if (!part.isEmpty() && bytes(part) + bytes(character) > room) {
            const qsizetype blank = part.lastIndexOf(QLatin1Char(' '));
            QString rest;
            if (blank > 0 && blank + 1 < part.size()) {
                rest = part.mid(blank + 1);
                part.truncate(blank + 1);
            }
            words << part;
            part = rest;
            room = budget(1); // a folded line starts with one blank
            if (!part.isEmpty() && bytes(part) + bytes(character) > room) {
                words << part;
                part.clear();
            }
        }
        part += character;
    }
    if (!part.isEmpty())
        words << part;
    QList<QByteArray> encoded;
    for (const QString &word : std::as_const(words))
        encoded << "=?UTF-8?B?" + word.toUtf8().toBase64() + "?=";
    return encoded.join("\r\n ");
}

QByteArray randomHex(int bytes)
{
    QByteArray raw(bytes, '\0');
    for (char &b : raw)
        b = char(QRandomGenerator::system()->bounded(256));
    return raw.toHex();
}

} // namespace

bool isSendableAddress(const QString &address)
{
    static const QRegularExpression shape(
        QStringLiteral("^[A-Za-z0-9.!#$%&'*+/"
                       "=?^_`{|}~-]+@[A-Za-z0-9](?:[A-Za-z0-9-]*[A-Za-z0-9])?(?:\\.[A-Za-z0-9](?:[A-Za-z0-9-]*[A-Za-z0-9])?)*$"));
    return address.size() <= 254 && shape.match(address).hasMatch();
}

QByteArray encodedHeaderText(const QString &text, qsizetype column)
{
    const QString line = oneLine(text);
    if (isPrintableAscii(line) && !line.contains(QLatin1String("=?")))
        return line.toLatin1();
    return encodedWords(line, column);
}

QByteArray mailbox(const QString &name, const QString &address, qsizetype column)
{
    const QString shown = oneLine(name).trimmed();
    if (shown.isEmpty())
        return address.toLatin1();
    QByteArray phrase;
    if (!isPrintableAscii(shown) || shown.contains(QLatin1String("=?"))) {
        phrase = encodedWords(shown, column);
        // The address goes on a folded line of its own when the last word's line has no room.
        const qsizetype fold = phrase.lastIndexOf("\r\n");
        const qsizetype lastLine = fold < 0 ? column + phrase.size() : phrase.size() - fold - 2;
        if (lastLine + 3 + address.size() > MaxEncodedWordLine)
            return phrase + "\r\n <" + address.toLatin1() + '>';
    } else if (shown.contains(QRegularExpression(QStringLiteral("[()<>\\[\\]:;@\\\\,.\"]")))) {
        QString quoted = shown;
        quoted.replace(QLatin1Char('\\'), QLatin1String("\\\\")).replace(QLatin1Char('"'), QLatin1String("\\\""));
        phrase = '"' + quoted.toLatin1() + '"';
    } else {
        phrase = shown.toLatin1();
    }
    return phrase + " <" + address.toLatin1() + '>';
}

QByteArray rfc5322Date(const QDateTime &when)
{
    static const char *const days[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
    static const char *const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const QDate d = when.date();
    const QTime t = when.time();
    const int offset = when.offsetFromUtc() / 60;
    const int absolute = offset < 0 ? -offset : offset;
    return QStringLiteral("%1, %2 %3 %4 %5:%6:%7 %8%9%10")
        .arg(QLatin1String(days[d.dayOfWeek() - 1]))
        .arg(d.day(), 2, 10, QLatin1Char('0'))
        .arg(QLatin1String(months[d.month() - 1]))
        .arg(d.year(), 4, 10, QLatin1Char('0'))
        .arg(t.hour(), 2, 10, QLatin1Char('0'))
        .arg(t.minute(), 2, 10, QLatin1Char('0'))
        .arg(t.second(), 2, 10, QLatin1Char('0'))
        .arg(offset < 0 ? QLatin1Char('-') : QLatin1Char('+'))
        .arg(absolute / 60, 2, 10, QLatin1Char('0'))
        .arg(absolute % 60, 2, 10, QLatin1Char('0'))
        .toLatin1();
}

QByteArray newMessageId(const QString &fromAddress, const QDateTime &when)
{
    const QString domain = isSendableAddress(fromAddress) ? fromAddress.section(QLatin1Char('@'), 1) : QString();
    return '<' + randomHex(12) + '.' + QByteArray::number(when.toMSecsSinceEpoch(), 36) + '@' +
           (domain.isEmpty() ? QByteArray("quelvara.localdomain") : domain.toLatin1()) + '>';
}

QByteArray quotedPrintable(const QString &text)
{
    QString normalized = text;
    normalized.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QByteArray out;
    const QList<QByteArray> lines = normalized.toUtf8().split('\n');
    for (qsizetype n = 0; n < lines.size(); ++n) {
        const QByteArray &line = lines[n];
        int column = 0;
        for (qsizetype i = 0; i < line.size(); ++i) {
            const auto b = static_cast<unsigned char>(line[i]);
            const bool last = i == line.size() - 1;
            const bool blank = b == ' ' || b == '\t';
            // A line starting with "." is written as "=2E": no SMTP server or client can mistake it.
            const bool literal = ((b >= 33 && b <= 126 && b != '=') || (blank && !last)) && !(b == '.' && column == 0);
            const QByteArray token =
                literal ? QByteArray(1, char(b)) : '=' + QByteArray::number(b, 16).toUpper().rightJustified(2, '0');
            // Room for the token and, unless it ends the line, a soft break "=".
            if (column + token.size() > QuotedPrintableLine - (last ? 0 : 1)) {
                out += "=\r\n";
                column = 0;
            }
            out += token;
            column += int(token.size());
        }
        if (n + 1 < lines.size())
            out += "\r\n";
    }
    return out;
}

QByteArray composeMessage(const MailMessage &message, const QDateTime &when)
{
    const QByteArray boundary = "=_quelvara_" + randomHex(12);
    QByteArray m;
    m += "Date: " + rfc5322Date(when) + "\r\n";
    m += "From: " + mailbox(message.fromName, message.fromAddress, 6) + "\r\n";
    m += "To: " + mailbox({}, message.toAddress, 4) + "\r\n";
    m += "Subject: " + encodedHeaderText(message.subject, 9) + "\r\n";
    m += "Message-ID: " + newMessageId(message.fromAddress, when) + "\r\n";
    m += "MIME-Version: 1.0\r\n";
    m += "Content-Type: multipart/alternative; boundary=\"" + boundary + "\"\r\n";
    m += "\r\n";
    const auto part = [&](const char *type, const QString &body) {
        m += "--" + boundary + "\r\n";
        m += QByteArray("Content-Type: ") + type + "; charset=UTF-8\r\n";
        m += "Content-Transfer-Encoding: quoted-printable\r\n\r\n";
        m += quotedPrintable(body) + "\r\n";
    };
    part("text/plain", message.plainText);
    part("text/html", message.html);
    m += "--" + boundary + "--\r\n";
    return m;
}

} // namespace quelvara
