/*
 * Converts text to and from Windows-1252 bytes one character at a time, and builds form-encoded
 * request bodies on top of that conversion. toWindows1252 maps each code point through
 * windows1252Byte, and fromWindows1252 reads each byte back through the same read-only
 * HighControlRange table. formEncode percent-escapes the bytes that toWindows1252 yields, and
 * leafletSearchBody joins two such encoded values.
 */
#include "domain/form_encoding.h"

#include <QList>

#include <array>

namespace quelvara {

namespace {

// Windows-1252 bytes 0x80 to 0x9F; 0 where the code page has no character.
constexpr std::array<char16_t, 32> HighControlRange = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0, 0x017D, 0,
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0, 0x017E, 0x0178};

char windows1252Byte(char32_t code)
{
    // Code points below 0x80 and from 0xA0 to 0xFF have the same byte value in this code page, so
    // they need no table.
    if (code < 0x80 || (code >= 0xA0 && code <= 0xFF))
        return char(code);
    // The five bytes the code page leaves undefined stand for the control characters of the
    // same number (as MySQL's latin1 reads them), so every byte has a character and back.
    if (code >= 0x80 && code <= 0x9F && HighControlRange[code - 0x80] == 0)
        return char(code);
    // Any other code point is found by a linear search over the table's defined slots; if nothing
    // matches, it becomes '?'.
    for (std::size_t i = 0; i < HighControlRange.size(); ++i)
        if (HighControlRange[i] != 0 && HighControlRange[i] == code)
            return char(0x80 + i);
    return '?';
}

bool passesUnchanged(char byte)
{
    return (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9') ||
           QByteArrayView("!$'()*-.@_").contains(byte);
}

} // namespace

QByteArray toWindows1252(const QString &text)
{
    QByteArray bytes;
    bytes.reserve(text.size());
    // toUcs4 joins surrogate pairs first, so a character above U+FFFF is one code point and
    // becomes a single '?', not two.
    for (char32_t code : text.toUcs4())
        bytes.append(windows1252Byte(code));
    return bytes;
}

QString fromWindows1252(const QByteArray &bytes)
{
    QString text;
    text.reserve(bytes.size());
    for (const char byte : bytes) {
        const auto value = static_cast<unsigned char>(byte);
        // Only the defined table slots are swapped; an undefined slot, like every other byte,
        // becomes the code point of the same number, which mirrors windows1252Byte.
        if (value >= 0x80 && value <= 0x9F && HighControlRange[value - 0x80] != 0)
            text.append(QChar(HighControlRange[value - 0x80]));
        else
            text.append(QChar(value));
    }
    return text;
}

QByteArray formEncode(const QString &text)
{
    static const char hex[] = "0123456789abcdef";
    QByteArray encoded;
    // The bytes are tested as signed char, so a byte at or above 0x80 is negative, fails every
    // range test in passesUnchanged and is always escaped.
    for (char byte : toWindows1252(text)) {
        if (passesUnchanged(byte)) {
            encoded.append(byte);
        } else if (byte == ' ') {
            encoded.append('+');
        } else {
            const auto value = static_cast<unsigned char>(byte);
            // The high nibble comes before the low one: byte 0xE3 gives "%e3".
            encoded.append('%').append(hex[value >> 4]).append(hex[value & 0x0F]);
        }
    }
    return encoded;
}

QByteArray leafletSearchBody(LeafletSearchField field, const QString &text)
{
    const QByteArray key = field == LeafletSearchField::Medicamento ? "txtmedicamento=" : "txtempresa=";
    return key + formEncode(text) + "&" + "txtpagesize=" + formEncode(QStringLiteral("100"));
}

} // namespace quelvara
