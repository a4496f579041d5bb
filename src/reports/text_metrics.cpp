#include "reports/text_metrics.h"

#include "reports/units.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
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
    const QFontMetricsF metrics(style.font(), layoutDevice());
    return {fromLayoutUnits(metrics.horizontalAdvance(text)), fromLayoutUnits(metrics.height())};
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
