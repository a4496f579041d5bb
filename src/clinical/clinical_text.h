#pragma once
// What the clinical windows do to a formatted text besides typing: the record's date-time-user
// stamp, the whole text's size, a chosen font on a selection.
#include <QDateTime>
#include <QString>

class QFont;
class QTextCursor;
class QTextDocument;

namespace quelvara {

// The stamp F11 adds to a clinical record: "dd/mm/yyyy - hh:mm - <user>: ".
QString recordStamp(const QDateTime &now, const QString &user);

// The stamp after the existing text, which keeps its formatting: on a line of its own when the
// text is not empty, in the format of the text's end.
void appendStamp(QTextDocument &document, const QString &stamp);

// Every character of the document in this size (points); fonts, styles and colours stay.
void setWholeTextSize(QTextDocument &document, int points);

// The font's family, size and style (bold, italic, underline, strike-out) on the cursor's
// selection, or on what is typed next at the cursor when nothing is selected.
void applyFont(QTextCursor &cursor, const QFont &font);

} // namespace quelvara
