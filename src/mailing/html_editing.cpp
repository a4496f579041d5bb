/*
 * Maps a chosen font to browser-style editing commands, replays those commands onto a QTextEdit as
 * a character format, and wraps the editor's body HTML in the e-mail's document. fontCommands and
 * execCommands work as a pair: execCommands acts on the command names fontCommands produces. The
 * size travels as an HTML size, which htmlFontSizePoints turns back into points, so a size is
 * rounded on the way: a 12 pt font becomes size 2 and comes back as 10 pt.
 */
#include "mailing/html_editing.h"

#include <QRegularExpression>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

namespace quelvara {

QList<EditingCommand> fontCommands(const QFont &font, const QColor &color)
{
    QList<EditingCommand> commands{
        {QStringLiteral("fontname"), font.family()},
        {QStringLiteral("fontsize"), qBound(1, int(font.pointSizeF()) / 5, 7)},
        {QStringLiteral("forecolor"), color.name()},
    };
    const bool bold = font.bold();
    const bool italic = font.italic();
    const bool underline = font.underline();
    const bool strikeOut = font.strikeOut();
    // Matches only an exact set of styles with no strike-out, so bold with underline, or any
    // strike-out, adds no style command.
    const auto only = [&](bool b, bool i, bool u) { return bold == b && italic == i && underline == u && !strikeOut; };
    if (only(true, false, false))
        commands.append({QStringLiteral("bold"), {}});
    else if (only(false, false, true))
        commands.append({QStringLiteral("underline"), {}});
    else if (only(false, true, false))
        commands.append({QStringLiteral("italic"), {}});
    else if (only(true, true, false))
        commands << EditingCommand{QStringLiteral("italic"), {}} << EditingCommand{QStringLiteral("bold"), {}};
    return commands;
}

double htmlFontSizePoints(int size)
{
    static constexpr double points[] = {7.5, 10, 12, 13.5, 18, 24, 36};
    // Out-of-range sizes clamp before indexing: 0 gives 7.5 and 9 gives 36.
    return points[qBound(1, size, 7) - 1];
}

void execCommands(QTextEdit *editor, const QList<EditingCommand> &commands)
{
    // Only the properties named by a command are set, so merging leaves the rest of the text's
    // formatting as it was, including bold or italic already there.
    QTextCharFormat format;
    for (const EditingCommand &c : commands) {
        if (c.name == QLatin1String("fontname"))
            format.setFontFamilies({c.value.toString()});
        else if (c.name == QLatin1String("fontsize"))
            format.setFontPointSize(htmlFontSizePoints(c.value.toInt()));
        else if (c.name == QLatin1String("forecolor"))
            format.setForeground(QColor(c.value.toString()));
        else if (c.name == QLatin1String("bold"))
            format.setFontWeight(QFont::Bold);
        else if (c.name == QLatin1String("italic"))
            format.setFontItalic(true);
        else if (c.name == QLatin1String("underline"))
            format.setFontUnderline(true);
    }
    QTextCursor cursor = editor->textCursor();
    // The cursor's merge formats the selected text; mergeCurrentCharFormat also sets the format
    // for what is typed next when nothing is selected.
    cursor.mergeCharFormat(format);
    editor->mergeCurrentCharFormat(format);
}

QString bodyHtml(const QTextDocument &document)
{
    const QString html = document.toHtml();
    // The greedy ".*", with the dot matching newlines, runs to the last "</body>"; when nothing
    // matches, the whole HTML is returned.
    static const QRegularExpression body(QStringLiteral("<body[^>]*>(.*)</body>"),
                                         QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch match = body.match(html);
    return match.hasMatch() ? match.captured(1) : html;
}

QString emailHtmlDocument(const QString &editorBody)
{
    return QStringLiteral("<html><head>"
                          "<meta http-equiv=\"Content-Language\" content=\"pt-br\">"
                          "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">"
                          "</head><body><p align=\"center\"><font color=\"#ffffff\">´</font>") +
           editorBody + QStringLiteral("</p></body></html>");
}

} // namespace quelvara
