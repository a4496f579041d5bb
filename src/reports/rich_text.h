#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>

class QTextDocument;

// Formatted texts (clinical records, prescriptions, letters, payment instructions, ...) are kept as
// RTF in long-text columns. These functions move them between that form and QTextDocument, which
// the editors and the reports work on.
namespace quelvara::richtext {

// True when the text starts (after blanks) with an RTF group "{\rtf".
bool looksLikeRtf(QStringView text);
bool looksLikeRtf(const QByteArray &bytes);

// Replaces the document's content with the RTF. Bytes above 127 outside escapes are read in the
// document's code page (Windows-1252 unless it names another); in the QString form they are taken
// as the characters they already are. Malformed RTF (unbalanced braces, cut short) is read as far as
// it goes. Returns false, leaving the document alone, when the text is not RTF at all.
bool readRtf(const QByteArray &rtf, QTextDocument &document);
bool readRtf(const QString &rtf, QTextDocument &document);

// RTF of the whole document: font and colour tables, character formats (family, size, bold,
// italic, underline, strike, colours, raised/lowered), paragraph alignment, indents and spacing,
// tabs and line breaks. Characters outside Windows-1252 are written as \uN. Plain 7-bit ASCII.
QByteArray writeRtf(const QTextDocument &document);
inline QString toRtf(const QTextDocument &document)
{
    return QString::fromLatin1(writeRtf(document));
}

// A stored column value into the document: RTF when it is RTF, otherwise plain text (texts typed
// before formatting existed, NULL and empty values).
void load(const QVariant &stored, QTextDocument &document);

} // namespace quelvara::richtext
