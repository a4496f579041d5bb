/*
 * Converts between Windows-1252 bytes and Qt characters. toUnicode looks up only bytes 0x80..0x9F
 * in the table and passes every other byte through as the Latin-1 character of the same value;
 * decode applies it to each byte. fromUnicode reverses the mapping, and encode writes the
 * replacement byte wherever fromUnicode gives -1.
 */
#include "reports/windows1252.h"

namespace quelvara::windows1252 {

namespace {

// 0x80..0x9F; the rest of the code page matches Latin-1.
constexpr char16_t kHighControls[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

} // namespace

QChar toUnicode(unsigned char byte)
{
    // Only this range differs from Latin-1; for example, byte 0x85 reads table entry 5.
    if (byte >= 0x80 && byte <= 0x9F)
        return QChar(kHighControls[byte - 0x80]);
    return QChar(byte);
}

QString decode(const QByteArray &bytes)
{
    QString text;
    text.reserve(bytes.size());
    for (char b : bytes)
        text.append(toUnicode(static_cast<unsigned char>(b)));
    return text;
}

int fromUnicode(QChar c)
{
    const char16_t u = c.unicode();
    // Characters below 0x80 and from 0xA0 to 0xFF keep their own value as the byte; everything
    // else, including characters 0x80..0x9F themselves, must be found in the table.
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF))
        return u;
    // Linear search of the 32 entries; a match at index i gives byte 0x80 + i.
    for (int i = 0; i < 32; ++i) {
        if (kHighControls[i] == u)
            return 0x80 + i;
    }
    return -1;
}

QByteArray encode(const QString &text, char replacement)
{
    QByteArray bytes;
    // One byte is written per UTF-16 unit, so a character outside the basic plane arrives as two
    // surrogates, has no byte, and becomes two replacement bytes.
    bytes.reserve(text.size());
    for (QChar c : text) {
        const int b = fromUnicode(c);
        bytes.append(b < 0 ? replacement : static_cast<char>(b));
    }
    return bytes;
}

} // namespace quelvara::windows1252
