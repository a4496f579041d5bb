/*
 * Measures and shapes single lines and lays out rich-text documents at one fixed resolution,
 * returning sizes in millimetres. measuredFont caches each style's metrics and raw font per
 * thread, keyed by styleKey. shapedLine caches shaped lines by that key plus the text. It tries
 * shapeSimply, which builds glyphs straight from the raw font, and falls back to QTextLayout.
 * lineHeight keeps the last style it saw, and textSize reuses the cached shaped line so measured
 * widths equal drawn ones. Each cache is cleared in one go when it reaches its size limit.
 */
#include "reports/text_metrics.h"

#include "reports/units.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QRawFont>
#include <QHash>
#include <QImage>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>

#include <cmath>
#include <cstring>

namespace quelvara::metrics {

double toLayoutUnits(double millimetres)
{
    return units::toDevicePixels(millimetres, kLayoutDotsPerInch);
}
double fromLayoutUnits(double units)
{
    return units::fromDevicePixels(units, kLayoutDotsPerInch);
}

QPaintDevice *layoutDevice()
{
    // Only its resolution is ever read; nothing paints on it.
    static QImage device = [] {
        QImage image(1, 1, QImage::Format_RGB32);
        // 1200 dots per inch divided by 0.0254 m per inch gives 47244.09, stored as 47244 dots per
        // metre.
        const int dotsPerMetre = static_cast<int>(std::lround(kLayoutDotsPerInch / 0.0254));
        image.setDotsPerMeterX(dotsPerMetre);
        image.setDotsPerMeterY(dotsPerMetre);
        return image;
    }();
    return &device;
}

namespace {

// What of a style decides the size of its texts, as a short key (the family, the point size's bits,
// the four switches); cheaper to build than the font's own key.
QString styleKey(const TextStyle &style)
{
    // Colour, background and alignment are left out of the key because they do not change a text's
    // size.
    QString key = style.family;
    key.reserve(style.family.size() + 6);
    // The NUL separator keeps a family name from running into the size characters that follow.
    key += QChar(0);
    quint64 bits = 0;
    static_assert(sizeof bits == sizeof style.pointSize);
    std::memcpy(&bits, &style.pointSize, sizeof bits);
    // The double's 64 bits become four 16-bit characters, lowest first.
    for (int i = 0; i < 4; ++i)
        key += QChar(char16_t(bits >> (16 * i)));
    // The flags are offset by 1 so this character is never NUL; bold plus underline gives 1+1+4 =
    // 6.
    key += QChar(char16_t(1 + (style.bold ? 1 : 0) + (style.italic ? 2 : 0) + (style.underline ? 4 : 0) +
                          (style.strikeOut ? 8 : 0)));
    return key;
}

struct MeasuredFont {
    QFontMetricsF metrics;
    double heightMm = 0.0;
    QRawFont raw; // the style's face at the layout's size
};

// Font metrics per style, kept per thread: a report measures texts of a handful of styles.
const MeasuredFont &measuredFont(const QString &key, const TextStyle &style)
{
    // Entries are held by shared_ptr, so a cached MeasuredFont does not move when the hash grows.
    thread_local QHash<QString, std::shared_ptr<MeasuredFont>> fonts;
    if (const auto found = fonts.constFind(key); found != fonts.constEnd())
        return **found;
    if (fonts.size() >= 256)
        fonts.clear();
    // Binding the font to the layout device makes the metrics come out at 1200 per inch.
    const QFont font(style.font(), layoutDevice());
    const QFontMetricsF metrics(font);
    QRawFont raw = QRawFont::fromFont(font);
    if (raw.isValid())
        raw.setPixelSize(style.pointSize * kLayoutDotsPerInch / 72.0);
    auto measured = std::make_shared<MeasuredFont>(MeasuredFont{metrics, fromLayoutUnits(metrics.height()), raw});
    return **fonts.insert(key, std::move(measured));
}

} // namespace

double lineHeight(const TextStyle &style)
{
    // The texts of a band mostly share one style: the last one asked about is kept at hand.
    thread_local TextStyle last;
    thread_local double lastHeight = -1.0;
    // The comparison uses the full operator==, so a change of colour alone also triggers a lookup.
    // lastHeight starts at -1 to mean nothing is cached yet.
    if (lastHeight < 0 || !(style == last)) {
        lastHeight = measuredFont(styleKey(style), style).heightMm;
        last = style;
    }
    return lastHeight;
}

QSizeF textSize(const QString &text, const TextStyle &style)
{
    // Measured as it is drawn: the shaped line is kept for drawing it.
    return {fromLayoutUnits(shapedLine(text, style)->width), lineHeight(style)};
}

namespace {

// The common case, without a text layout: every character has its glyph in the style's face, set
// one after the other with the face's (kerned) advances.
bool shapeSimply(const QString &text, const TextStyle &style, const MeasuredFont &font, ShapedLine &shaped)
{
    if (!font.raw.isValid() || text.isEmpty())
        return false;
    // Characters from U+0300 upward begin with the combining marks, and surrogates are half
    // characters; both need real shaping.
    for (const QChar c : text)
        if (c.unicode() < 32 || c.isSurrogate() || c.unicode() >= 0x0300)
            return false; // controls, marks and other scripts take the text layout
    QList<quint32> glyphs = font.raw.glyphIndexesForString(text);
    // Glyph 0 is the missing glyph. A count mismatch or a missing glyph sends the text to
    // QTextLayout, which can pick fallback fonts.
    if (glyphs.size() != text.size() || glyphs.contains(0u))
        return false;
    const QList<QPointF> advances =
        font.raw.advancesForGlyphIndexes(glyphs, QRawFont::KernedAdvances | QRawFont::UseDesignMetrics);
    QList<QPointF> positions;
    positions.reserve(glyphs.size());
    const double ascent = font.metrics.ascent();
    double x = 0;
    for (const QPointF &advance : advances) {
        // Every glyph sits on the baseline at ascent, so a run drawn from (0, 0) lines up with a
        // layout line drawn there.
        positions.append(QPointF(x, ascent));
        x += advance.x();
    }
    QGlyphRun run;
    run.setRawFont(font.raw);
    run.setGlyphIndexes(glyphs);
    run.setPositions(positions);
    run.setUnderline(style.underline);
    run.setStrikeOut(style.strikeOut);
    shaped.runs = {run};
    shaped.width = x;
    shaped.height = font.metrics.height();
    return true;
}

} // namespace

std::shared_ptr<const ShapedLine> shapedLine(const QString &text, const TextStyle &style)
{
    thread_local QHash<QString, std::shared_ptr<const ShapedLine>> lines;
    const QString font = styleKey(style);
    const QString key = font + text;
    if (const auto found = lines.constFind(key); found != lines.constEnd())
        return *found;
    // Past 16384 lines the whole cache is dropped, not just the oldest entries.
    if (lines.size() >= 16384)
        lines.clear();
    auto simple = std::make_shared<ShapedLine>();
    if (shapeSimply(text, style, measuredFont(font, style), *simple)) {
        lines.insert(key, simple);
        return simple;
    }
    // Reached only when the fast path fails. NoWrap and a width of 1e7 keep everything on one
    // line. If no line can be created, an empty ShapedLine with zero width is cached.
    QTextLayout layout(text, QFont(style.font(), layoutDevice()), layoutDevice());
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    auto shaped = std::make_shared<ShapedLine>();
    if (line.isValid()) {
        line.setLineWidth(1e7);
        layout.endLayout();
        shaped->runs = line.glyphRuns();
        shaped->width = line.naturalTextWidth();
        shaped->height = line.height();
    } else {
        layout.endLayout();
    }
    lines.insert(key, shaped);
    return shaped;
}

std::shared_ptr<const ShapedLine> shapedHere(std::shared_ptr<const ShapedLine> measured, const QString &text,
                                             const TextStyle &style)
{
    // Glyph runs carry fonts that belong to the thread that shaped them, so a line from another
    // thread is shaped again here.
    if (measured && measured->thread == std::this_thread::get_id())
        return measured;
    return shapedLine(text, style);
}

QPointF lineOrigin(const ShapedLine &line, Qt::Alignment alignment, const QRectF &rect)
{
    // Right is checked before centre. Centring a 40-wide line in a rect at 0 that is 100 wide
    // gives x = 30.
    double x = rect.left();
    if (alignment & Qt::AlignRight)
        x = rect.right() - line.width;
    else if (alignment & Qt::AlignHCenter)
        x = rect.left() + (rect.width() - line.width) / 2;
    double y = rect.top();
    if (alignment & Qt::AlignBottom)
        y = rect.bottom() - line.height;
    else if (alignment & Qt::AlignVCenter)
        y = rect.top() + (rect.height() - line.height) / 2;
    return {x, y};
}

std::shared_ptr<QTextDocument> prepareDocument(std::shared_ptr<QTextDocument> document, double widthMm,
                                               const TextStyle &defaultStyle)
{
    // The paint device is set before the text width, so the layout is done at layout resolution.
    document->documentLayout()->setPaintDevice(layoutDevice());
    document->setDefaultFont(defaultStyle.font());
    document->setDocumentMargin(0);
    document->setTextWidth(toLayoutUnits(widthMm));
    // Text without a colour of its own takes the style's.
    std::vector<std::pair<int, int>> uncoloured;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (fragment.isValid() && !fragment.charFormat().hasProperty(QTextFormat::ForegroundBrush))
                uncoloured.emplace_back(fragment.position(), fragment.length());
        }
    }
    QTextCharFormat colour;
    colour.setForeground(defaultStyle.color);
    for (const auto &[position, length] : uncoloured) {
        QTextCursor part(document.get());
        part.setPosition(position);
        part.setPosition(position + length, QTextCursor::KeepAnchor);
        part.mergeCharFormat(colour);
    }
    return document;
}

double documentHeight(const QTextDocument &document)
{
    return fromLayoutUnits(document.documentLayout()->documentSize().height());
}

std::vector<double> lineBottoms(const QTextDocument &document)
{
    std::vector<double> bottoms;
    const QAbstractTextDocumentLayout *layout = document.documentLayout();
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const QRectF blockRect = layout->blockBoundingRect(block);
        const QTextLayout *lines = block.layout();
        if (!lines)
            continue;
        for (int i = 0; i < lines->lineCount(); ++i) {
            const QTextLine line = lines->lineAt(i);
            // line.y() is relative to its block, so the block's top is added. A block at 0 with a
            // line at y 150 and height 100 gives 250 units.
            bottoms.push_back(fromLayoutUnits(blockRect.top() + line.y() + line.height()));
        }
    }
    return bottoms;
}

} // namespace quelvara::metrics
