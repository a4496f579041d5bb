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

QSizeF textSize(const QString &text, const TextStyle &style)
{
    // A report measures the same texts over and over (dates, names, captions of every row): their
    // sizes are kept per thread, by font and text, a few thousand at a time.
    thread_local QHash<QString, QSizeF> known;
    const QFont font = style.font();
    const QString key = font.key() + QChar(0) + text;
    if (const auto found = known.constFind(key); found != known.constEnd())
        return *found;
    if (known.size() >= 4096)
        known.clear();
    const QFontMetricsF metrics(font, layoutDevice());
    const QSizeF size{fromLayoutUnits(metrics.horizontalAdvance(text)), fromLayoutUnits(metrics.height())};
    known.insert(key, size);
    return size;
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
