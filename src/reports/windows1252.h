#pragma once

#include <QByteArray>
#include <QString>

// Windows-1252, the code page of texts written by the clinic's older installations and of the
// receipt printers' plain-text lines.
namespace quelvara::windows1252 {

// The character of one byte (bytes the code page leaves undefined keep their Latin-1 value).
QChar toUnicode(unsigned char byte);
QString decode(const QByteArray &bytes);

// The byte of a character, or -1 when the code page has none for it.
int fromUnicode(QChar c);
// Characters the code page lacks become the replacement byte.
QByteArray encode(const QString &text, char replacement = '?');

} // namespace quelvara::windows1252
