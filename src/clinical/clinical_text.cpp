/*
 * Builds the record stamp and edits formatted texts: appending a stamp at the end, resizing all
 * characters, and putting a font's attributes on a cursor.
 */
#include "clinical/clinical_text.h"

#include "domain/formats.h"

#include <QFont>
#include <QTextCursor>
#include <QTextDocument>

namespace quelvara {

QString recordStamp(const QDateTime &now, const QString &user)
{
    return dateText(now.date()) + QStringLiteral(" - ") + timeText(now.time()) + QStringLiteral(" - ") + user +
           QStringLiteral(": ");
}

void appendStamp(QTextDocument &document, const QString &stamp)
{
    QTextCursor cursor(&document);
    cursor.movePosition(QTextCursor::End);
    // Emptiness is checked before any edit, so the first stamp goes on the first line with no
    // blank paragraph above it.
    const bool empty = document.isEmpty();
    // One edit block, so a single undo removes the new paragraph and the stamp together.
    cursor.beginEditBlock();
    if (!empty)
        cursor.insertBlock();
    cursor.insertText(stamp);
    cursor.endEditBlock();
}

void setWholeTextSize(QTextDocument &document, int points)
{
    QTextCursor cursor(&document);
    cursor.select(QTextCursor::Document);
    QTextCharFormat size;
    size.setFontPointSize(points);
    cursor.mergeCharFormat(size);
    // The default font is resized as well, so characters that carry no explicit size also take the
    // new size.
    QFont font = document.defaultFont();
    font.setPointSize(points);
    document.setDefaultFont(font);
}

void applyFont(QTextCursor &cursor, const QFont &font)
{
    QTextCharFormat format;
    format.setFontFamilies({font.family()});
    // A font sized in pixels has no point size (pointSizeF is -1), so the selection keeps its
    // size.
    if (font.pointSizeF() > 0)
        format.setFontPointSize(font.pointSizeF());
    format.setFontWeight(font.bold() ? QFont::Bold : QFont::Normal);
    format.setFontItalic(font.italic());
    format.setFontUnderline(font.underline());
    format.setFontStrikeOut(font.strikeOut());
    cursor.mergeCharFormat(format);
}

} // namespace quelvara
