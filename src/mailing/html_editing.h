#pragma once
// The e-mail window's HTML editor: the font chosen with "Fonte" reaches the selection as the
// editing commands a browser's editor knows ("fontname", "fontsize", "forecolor", "bold", ...),
// and the message's HTML document is built around the editor's body.
#include <QColor>
#include <QFont>
#include <QList>
#include <QString>
#include <QVariant>

class QTextDocument;
class QTextEdit;

namespace quelvara {

struct EditingCommand {
    QString name;   // "fontname", "fontsize", "forecolor", "bold", "italic", "underline"
    QVariant value; // face, size 1 to 7, colour; none for the styles
    friend bool operator==(const EditingCommand &, const EditingCommand &) = default;
};

// The commands for a font chosen in the font dialog: the face; the size as the point size divided
// by 5 (an HTML size, 1 to 7); the colour; then by the exact set of styles chosen: bold alone
// "bold", underline alone "underline", italic alone "italic", bold with italic "italic" then
// "bold", any other set no style.
QList<EditingCommand> fontCommands(const QFont &font, const QColor &color);

// The point size an HTML font size (1 to 7) shows in: 7.5, 10, 12, 13.5, 18, 24, 36.
double htmlFontSizePoints(int size);

// Runs the commands on the editor's selection (at the cursor: on what is typed next).
void execCommands(QTextEdit *editor, const QList<EditingCommand> &commands);

// What lies between <body ...> and </body> of the document's HTML.
QString bodyHtml(const QTextDocument &document);

// The message's HTML document around the editor's body: a head declaring the language pt-br and
// the type text/html, and one centred paragraph that starts with a white "´" and ends the
// document ("</p></body></html>").
QString emailHtmlDocument(const QString &editorBody);

} // namespace quelvara
