/*
 * Reads campos.properties-style text into a flat list of "name=value" entries and answers look-ups
 * on it. readJoinedText loads the file, decodes it and strips the line breaks. readEntries splits
 * the joined text, and the TPropertyFile base keeps the path and entries for names() and value().
 * TPropertyFileReadOnly::open chains the two readers and returns either the object or the error
 * message, while fromText skips the file; the read-only subclass refuses every setValue.
 */
#include "widgets/property_file.h"

#include "domain/form_encoding.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

namespace quelvara {

namespace {

// Control characters and the blank separate entries outside quotes.
bool isBlank(QChar c)
{
    // Any code unit up to U+0020 counts, so a tab separates entries too, as does a line break in
    // text given straight to readEntries.
    return c.unicode() <= u' ';
}

QString decoded(const QByteArray &bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8.decode(bytes);
    // hasError is checked once after the whole buffer is decoded, so one invalid UTF-8 sequence
    // anywhere sends the entire file to fromWindows1252 rather than mixing the two readings.
    if (utf8.hasError())
        text = fromWindows1252(bytes); // a file written by an editor of the old stations
    return text;
}

} // namespace

// A single pass, with the index i shared by the lambda and both entry branches. Examples: 'a,,b'
// gives "a", "" and "b", because the second comma stops the unquoted branch at once; 'a b' gives
// two entries without any comma; 'x=1,' gives "x=1" and a trailing empty entry.
QStringList TPropertyFile::readEntries(const QString &text)
{
    QStringList entries;
    const qsizetype n = text.size();
    qsizetype i = 0;
    const auto skipBlanks = [&] {
        while (i < n && isBlank(text[i]))
            ++i;
    };
    skipBlanks();
    while (i < n) {
        QString entry;
        if (text[i] == u'"') {
            // Quoted as a whole; "" stands for one quote. An unclosed quote runs to the end.
            ++i;
            while (i < n) {
                if (text[i] == u'"') {
                    if (i + 1 < n && text[i + 1] == u'"') {
                        entry += u'"';
                        i += 2;
                        continue;
                    }
                    // After the closing quote, anything that is not a blank or comma starts the
                    // next entry: '"a"b' gives "a" and "b".
                    ++i;
                    break;
                }
                entry += text[i++];
            }
        } else {
            const qsizetype start = i;
            // An unquoted entry ends at a blank or a comma; a quote inside it is kept as an
            // ordinary character.
            while (i < n && !isBlank(text[i]) && text[i] != u',')
                ++i;
            entry = text.mid(start, i - start);
        }
        entries << entry;
        skipBlanks();
        if (i < n && text[i] == u',') {
            if (i + 1 == n)
                entries << QString(); // a comma at the very end still separates an (empty) entry
            ++i;
            skipBlanks();
        }
    }
    return entries;
}

std::optional<QString> TPropertyFile::readJoinedText(const QString &path, QString *error)
{
    const QFileInfo info(path);
    // An empty path and a missing file share the "não encontrado" message; a directory passes the
    // exists test and gets the "não pôde ser lido" one below.
    if (path.isEmpty() || !info.exists()) {
        if (error)
            *error = QStringLiteral("Arquivo: '%1'não encontrado").arg(path);
        return std::nullopt;
    }
    QFile file(path);
    if (info.isDir() || !file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("Arquivo: '%1' não pôde ser lido").arg(path);
        return std::nullopt;
    }
    QString text = decoded(file.readAll());
    // Line breaks are deleted, not turned into separators: "cpf=NIF\r\nnome=Nome" becomes
    // "cpf=NIFnome=Nome", one entry named cpf, so entries on separate lines still need a comma or
    // blank between them.
    text.remove(u'\r');
    text.remove(u'\n');
    return text;
}

QStringList TPropertyFile::names() const
{
    QStringList out;
    out.reserve(m_entries.size());
    for (const QString &entry : m_entries) {
        // Only the first '=' splits, so in "a=b=c" the name is "a"; an entry without '=' keeps its
        // place with an empty name, so positions line up with entries().
        const qsizetype equals = entry.indexOf(u'=');
        out << (equals < 0 ? QString() : entry.left(equals));
    }
    return out;
}

QString TPropertyFile::value(const QString &name) const
{
    for (const QString &entry : m_entries) {
        const qsizetype equals = entry.indexOf(u'=');
        // The first match in file order wins, so a later entry with the same name is never
        // returned; the value is everything after the first '=' and may contain further '=' signs.
        if (equals >= 0 && QStringView(entry).left(equals).compare(name, Qt::CaseInsensitive) == 0)
            return entry.mid(equals + 1);
    }
    return {};
}

std::variant<TPropertyFileReadOnly, QString> TPropertyFileReadOnly::open(const QString &path)
{
    QString error;
    // A failed read becomes the QString alternative of the variant, carrying the message
    // readJoinedText wrote.
    const std::optional<QString> text = readJoinedText(path, &error);
    if (!text)
        return error;
    return TPropertyFileReadOnly(path, readEntries(*text));
}

TPropertyFileReadOnly TPropertyFileReadOnly::fromText(const QString &text, const QString &path)
{
    return TPropertyFileReadOnly(path, readEntries(text));
}

bool TPropertyFileReadOnly::setValue(const QString &, const QString &, QString *error)
{
    if (error)
        *error = QStringLiteral("Arquivo de propriedade é Read Only ");
    return false;
}

} // namespace quelvara
