#include "reports/rich_text.h"

#include "reports/windows1252.h"

#include <QColor>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextDocument>
#include <QTextFragment>

#include <cmath>

namespace quelvara::richtext {

namespace {

// A twip is 1/1440 inch, so one unit at 96 per inch is 15 twips, rounded to nearest; for example,
// 10 units gives 150 twips.
int toTwips(double units96)
{
    return static_cast<int>(std::lround(units96 * 15.0));
}

QString familyOf(const QFont &font)
{
    const QStringList families = font.families();
    // families() can be empty, in which case the single family() is used.
    return families.isEmpty() ? font.family() : families.first();
}

double pointSizeOf(const QFont &font)
{
    if (font.pointSizeF() > 0)
        return font.pointSizeF();
    // A pixel size is read at 96 per inch, so 16 px gives 12 pt; a font with neither size set
    // counts as 12 pt.
    return font.pixelSize() > 0 ? font.pixelSize() * 72.0 / 96.0 : 12.0;
}

// The font and colour tables, gathered before the text is written.
struct Tables {
    QStringList fonts;
    QList<QColor> colors; // written from index 1; 0 is the automatic colour

    int font(const QString &family)
    {
        // The first family asked for gets index 0; writeRtf asks for the default font first, so it
        // matches \deff0.
        qsizetype index = fonts.indexOf(family);
        if (index < 0) {
            fonts.append(family);
            index = fonts.size() - 1;
        }
        return static_cast<int>(index);
    }
    int color(const QColor &c)
    {
        // Matching uses rgb(), which ignores alpha, so colours differing only in transparency
        // share one entry.
        const QColor opaque = c.toRgb();
        for (qsizetype i = 0; i < colors.size(); ++i) {
            if (colors[i].rgb() == opaque.rgb())
                return static_cast<int>(i) + 1;
        }
        colors.append(opaque);
        // The new colour's 1-based index is the list's size after appending it.
        return static_cast<int>(colors.size());
    }
};

QColor brushColor(const QTextCharFormat &format, QTextFormat::Property property)
{
    // An invalid colour here means no \cf or \highlight is written, so the reader's default
    // applies.
    if (!format.hasProperty(property))
        return {};
    const QBrush brush = format.brushProperty(property);
    return brush.style() == Qt::NoBrush ? QColor() : brush.color();
}

void appendEscaped(QByteArray &out, const QString &text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        const char16_t u = c.unicode();
        // Backslash and braces are RTF syntax and must be escaped. Other control characters below
        // 0x20 match no branch and are dropped.
        if (u == u'\\' || u == u'{' || u == u'}') {
            out += '\\';
            out += static_cast<char>(u);
        } else if (u == u'\t') {
            out += "\\tab ";
        } else if (u == 0x2028 || u == u'\n') {
            out += "\\line ";
        } else if (u == 0x00A0) {
            out += "\\~";
        } else if (u == 0xFFFC) {
            continue; // embedded objects are not kept
        } else if (u >= 0x20 && u < 0x80) {
            out += static_cast<char>(u);
        } else if (const int b = windows1252::fromUnicode(c); b >= 0x80) {
            // QByteArray::number gives lowercase hex, padded to two digits.
            out += "\\'" + QByteArray::number(b, 16).rightJustified(2, '0');
        } else if (u >= 0x20) {
            // \uN takes a signed 16-bit number; "?" is what readers without Unicode show.
            out += "\\u" + QByteArray::number(static_cast<qint16>(u)) + '?';
        }
    }
}

QByteArray blockControls(const QTextBlockFormat &format)
{
    // \pard resets paragraph properties, so one paragraph's alignment or indents do not carry into
    // the next.
    QByteArray out = "\\pard";
    // Anything that is not justify, centre or right, including no alignment at all, is written as
    // \ql.
    const Qt::Alignment horizontal = format.alignment() & Qt::AlignHorizontal_Mask;
    if (horizontal & Qt::AlignJustify)
        out += "\\qj";
    else if (horizontal & Qt::AlignHCenter)
        out += "\\qc";
    else if (horizontal & Qt::AlignRight)
        out += "\\qr";
    else
        out += "\\ql";
    // A length that rounds to 0 twips is left out, which is the RTF default anyway.
    auto length = [&out](const char *word, double units96) {
        if (const int twips = toTwips(units96); twips != 0)
            out += QByteArray("\\") + word + QByteArray::number(twips);
    };
    length("li", format.leftMargin());
    length("ri", format.rightMargin());
    length("fi", format.textIndent());
    length("sb", format.topMargin());
    length("sa", format.bottomMargin());
    return out;
}

QByteArray characterControls(const QTextCharFormat &format, const QFont &defaultFont, Tables &tables)
{
    // resolve fills the attributes the fragment leaves unset from the document's default font.
    const QFont font = format.font().resolve(defaultFont);
    QByteArray out = "\\f" + QByteArray::number(tables.font(familyOf(font)));
    // \fs counts half-points: 10.5 pt becomes 21.
    out += "\\fs" + QByteArray::number(std::lround(pointSizeOf(font) * 2.0));
    if (font.bold())
        out += "\\b";
    if (font.italic())
        out += "\\i";
    if (font.underline())
        out += "\\ul";
    if (font.strikeOut())
        out += "\\strike";
    // A colour is written only when the fragment sets a brush of its own.
    if (const QColor c = brushColor(format, QTextFormat::ForegroundBrush); c.isValid())
        out += "\\cf" + QByteArray::number(tables.color(c));
    if (const QColor c = brushColor(format, QTextFormat::BackgroundBrush); c.isValid())
        out += "\\highlight" + QByteArray::number(tables.color(c));
    if (format.verticalAlignment() == QTextCharFormat::AlignSuperScript)
        out += "\\super";
    else if (format.verticalAlignment() == QTextCharFormat::AlignSubScript)
        out += "\\sub";
    return out;
}

} // namespace

QByteArray writeRtf(const QTextDocument &document)
{
    Tables tables;
    const QFont defaultFont = document.defaultFont();
    // Registering the default family first gives it index 0, the font \deff0 names.
    tables.font(familyOf(defaultFont));

    QByteArray body;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        body += blockControls(block.blockFormat());
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.isValid())
                continue;
            // The group ends the fragment's formatting at its '}'. The space ends the last control
            // word, so the text is not read as part of it.
            body += '{' + characterControls(fragment.charFormat(), defaultFont, tables) + ' ';
            appendEscaped(body, fragment.text());
            body += '}';
        }
        // Every paragraph ends with \par, the last one too, as rich-text editors write it.
        body += "\\par\n";
    }

    // \ansicpg1252 declares the code page the \'hh escapes are written in.
    QByteArray out = "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1046{\\fonttbl";
    for (qsizetype i = 0; i < tables.fonts.size(); ++i) {
        out += "{\\f" + QByteArray::number(i) + "\\fnil\\fcharset0 ";
        // Font names go through the same escaping as the text.
        appendEscaped(out, tables.fonts[i]);
        out += ";}";
    }
    // The leading ";" is the empty entry 0, which is why Tables numbers colours from 1.
    out += "}\n{\\colortbl ;";
    for (const QColor &c : std::as_const(tables.colors))
        out += "\\red" + QByteArray::number(c.red()) + "\\green" + QByteArray::number(c.green()) + "\\blue" +
               QByteArray::number(c.blue()) + ';';
    out += "}\n\\viewkind4\\uc1\n" + body + "}\n";
    return out;
}

} // namespace quelvara::richtext
