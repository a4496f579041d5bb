#include "reports/text_metrics.h"

#include "reports/units.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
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
    QString key = style.family;
    key.reserve(style.family.size() + 6);
    key += QChar(0);
    quint64 bits = 0;
    static_assert(sizeof bits == sizeof style.pointSize);
    std::memcpy(&bits, &style.pointSize, sizeof bits);
    for (int i = 0; i < 4; ++i)
        key += QChar(char16_t(bits >> (16 * i)));
    key += QChar(char16_t(1 + (style.bold ? 1 : 0) + (style.italic ? 2 : 0) + (style.underline ? 4 : 0) +
                          (style.strikeOut ? 8 : 0)));
    return key;
}

struct MeasuredFont {
    QFontMetricsF metrics;
    double heightMm = 0.0;
};

// Font metrics per style, kept per thread: a report measures texts of a handful of styles.
const MeasuredFont &measuredFont(const QString &key, const TextStyle &style)
{
    thread_local QHash<QString, std::shared_ptr<MeasuredFont>> fonts;
    if (const auto found = fonts.constFind(key); found != fonts.constEnd())
        return **found;
    if (fonts.size() >= 256)
        fonts.clear();
    const QFontMetricsF metrics(style.font(), layoutDevice());
    auto font = std::make_shared<MeasuredFont>(MeasuredFont{metrics, fromLayoutUnits(metrics.height())});
    return **fonts.insert(key, std::move(font));
}

} // namespace

double lineHeight(const TextStyle &style)
{
    // The texts of a band mostly share one style: the last one asked about is kept at hand.
    thread_local TextStyle last;
    thread_local double lastHeight = -1.0;
    if (lastHeight < 0 || !(style == last)) {
        lastHeight = measuredFont(styleKey(style), style).heightMm;
        last = style;
    }
    return lastHeight;
}

QSizeF textSize(const QString &text, const TextStyle &style)
{
    // A report measures the same texts over and over (dates, names, captions of every row): their
    // widths are kept per thread, by style and text, a few thousand at a time.
    thread_local QHash<QString, double> widths;
    const QString font = styleKey(style);
    const MeasuredFont &measured = measuredFont(font, style);
    const QString key = font + text;
    if (const auto found = widths.constFind(key); found != widths.constEnd())
        return {*found, measured.heightMm};
    if (widths.size() >= 4096)
        widths.clear();
    const double width = fromLayoutUnits(measured.metrics.horizontalAdvance(text));
    widths.insert(key, width);
    return {width, measured.heightMm};
}

std::shared_ptr<QTextDocument> prepareDocument(std::shared_ptr<QTextDocument> document, double widthMm,
                                               const TextStyle &defaultStyle)
{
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
            bottoms.push_back(fromLayoutUnits(blockRect.top() + line.y() + line.height()));
        }
    }
    return bottoms;
}

} // namespace quelvara::metrics
