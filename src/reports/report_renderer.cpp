#include "reports/report_renderer.h"

#include "reports/text_metrics.h"

#include <QPagedPaintDevice>
#include <QPainter>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

namespace quelvara::renderer {

namespace {

using metrics::toLayoutUnits;

QRectF layoutRect(const QRectF &mm)
{
    return {toLayoutUnits(mm.left()), toLayoutUnits(mm.top()), toLayoutUnits(mm.width()), toLayoutUnits(mm.height())};
}

QPen penOf(const Pen &pen)
{
    QPen qpen(pen.color, toLayoutUnits(pen.widthMm), pen.style, Qt::FlatCap, Qt::MiterJoin);
    return qpen;
}

// One line of text in the rect, measured with the layout's fonts so it lands where it was laid out.
void drawLine(QPainter &painter, const QString &text, const TextStyle &style, const QRectF &mmRect)
{
    const QRectF rect = layoutRect(mmRect);
    if (style.background.isValid())
        painter.fillRect(rect, style.background);
    QTextLayout layout(text, QFont(style.font(), metrics::layoutDevice()), metrics::layoutDevice());
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    if (!line.isValid()) {
        layout.endLayout();
        return;
    }
    line.setLineWidth(1e7);
    layout.endLayout();
    const double width = line.naturalTextWidth();
    double x = rect.left();
    if (style.alignment & Qt::AlignRight)
        x = rect.right() - width;
    else if (style.alignment & Qt::AlignHCenter)
        x = rect.left() + (rect.width() - width) / 2;
    double y = rect.top();
    if (style.alignment & Qt::AlignBottom)
        y = rect.bottom() - line.height();
    else if (style.alignment & Qt::AlignVCenter)
        y = rect.top() + (rect.height() - line.height()) / 2;
    painter.setPen(style.color);
    layout.draw(&painter, QPointF(x, y));
}

void draw(QPainter &painter, const TextItem &item)
{
    // A text box cuts off what runs past its sides, as a label of fixed width does.
    const QRectF rect = layoutRect(item.rect);
    const double slack = toLayoutUnits(0.5);
    painter.setClipRect(QRectF(rect.left() - slack, rect.top() - rect.height(), rect.width() + 2 * slack, 3 * rect.height()));
    drawLine(painter, item.text, item.style, item.rect);
}

void draw(QPainter &painter, const RichTextItem &item)
{
    if (!item.document)
        return;
    const QRectF rect = layoutRect(item.rect);
    const double sliceTop = toLayoutUnits(item.sliceTop);
    const QRectF slice(0, sliceTop, rect.width(), rect.height());
    painter.save();
    painter.translate(rect.left(), rect.top() - sliceTop);
    painter.setClipRect(slice);
    // Only the lines of the slice are drawn (those that have most of their height in it): the
    // lines next to it are left out rather than hidden under the clip, since a PDF keeps hidden text.
    for (QTextBlock block = item.document->begin(); block.isValid(); block = block.next()) {
        const QTextLayout *lines = block.layout();
        if (!lines)
            continue;
        for (int i = 0; i < lines->lineCount(); ++i) {
            const QTextLine line = lines->lineAt(i);
            const double middle = lines->position().y() + line.y() + line.height() / 2;
            if (middle >= slice.top() && middle < slice.bottom())
                line.draw(&painter, lines->position());
        }
    }
    painter.restore();
}

void draw(QPainter &painter, const LineItem &item)
{
    painter.setPen(penOf(item.pen));
    painter.drawLine(QLineF(toLayoutUnits(item.line.x1()), toLayoutUnits(item.line.y1()), toLayoutUnits(item.line.x2()),
                            toLayoutUnits(item.line.y2())));
}

void draw(QPainter &painter, const BoxItem &item)
{
    const QRectF rect = layoutRect(item.rect);
    if (item.fill.isValid())
        painter.fillRect(rect, item.fill);
    if (item.pen) {
        painter.setPen(penOf(*item.pen));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(rect);
    }
}

void draw(QPainter &painter, const ImageItem &item)
{
    QRectF target = layoutRect(item.rect);
    if (item.keepAspectRatio) {
        const QSizeF fitted = QSizeF(item.image.size()).scaled(target.size(), Qt::KeepAspectRatio);
        target = QRectF(
            target.topLeft() + QPointF((target.width() - fitted.width()) / 2, (target.height() - fitted.height()) / 2), fitted);
    }
    painter.drawImage(target, item.image);
}

void draw(QPainter &painter, const BarcodeItem &item)
{
    if (!item.barcode || !item.barcode->isValid())
        return;
    const Barcode &barcode = *item.barcode;
    double barsHeight = item.rect.height();
    const double textHeight = metrics::textSize(barcode.text, item.textStyle).height();
    if (item.showText)
        barsHeight = std::max(0.0, barsHeight - textHeight);
    painter.setPen(Qt::NoPen);
    for (const BarcodeBar &bar : barcode.bars) {
        const QRectF mm(item.rect.left() + bar.x * item.moduleWidthMm, item.rect.top(), bar.width * item.moduleWidthMm,
                        barsHeight);
        painter.fillRect(layoutRect(mm), Qt::black);
    }
    if (item.showText) {
        TextStyle style = item.textStyle;
        style.alignment = Qt::AlignHCenter | Qt::AlignTop;
        drawLine(painter, barcode.text, style,
                 QRectF(item.rect.left(), item.rect.top() + barsHeight, item.rect.width(), textHeight));
    }
}

} // namespace

void paintPage(QPainter &painter, const ReportLayout &layout, int page)
{
    if (page >= 0 && page < layout.pageCount())
        paintPage(painter, layout.pages[size_t(page)]);
}

void paintPage(QPainter &painter, const LayoutPage &page)
{
    QPaintDevice *device = painter.device();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // Everything is drawn in the layout's units; the device's resolution scales them to paper.
    painter.scale(device->logicalDpiX() / metrics::kLayoutDotsPerInch, device->logicalDpiY() / metrics::kLayoutDotsPerInch);
    for (const LayoutItem &item : page.items) {
        painter.save();
        std::visit([&painter](const auto &concrete) { draw(painter, concrete); }, item);
        painter.restore();
    }
    painter.restore();
}

void paintPages(QPainter &painter, QPagedPaintDevice &device, const ReportLayout &layout, const QPageRanges &ranges)
{
    bool first = true;
    for (int page = 0; page < layout.pageCount(); ++page) {
        if (!ranges.isEmpty() && !ranges.contains(page + 1))
            continue;
        if (!first)
            device.newPage();
        first = false;
        paintPage(painter, layout, page);
    }
}

} // namespace quelvara::renderer
