/*
 * Paints and writes the laid-out items of a page, which are `LayoutItem` variants measured in
 * millimetres, by one of two paths. The first path is the QPainter `draw` overloads, which convert
 * to layout units and are reached through `paintPage` and `paintPages` for printers and the
 * preview. The second path is the `PdfPage` visitor, which turns the same items into PDF operators
 * in points and is reached through `writePage`. Both paths share `imageTarget` and `barcodeShape`,
 * so pictures and barcodes land in the same place on either output. Rich text is drawn line by
 * line, and only the lines whose middle falls in the item's slice of the document are drawn.
 */
#include "reports/report_renderer.h"

#include "reports/pdf_file.h"
#include "reports/text_metrics.h"
#include "reports/units.h"

#include <QPagedPaintDevice>
#include <QPainter>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>

namespace quelvara::renderer {

namespace {

using metrics::toLayoutUnits;

// Converts each edge of a millimetre rectangle on its own into layout units, the units the painter
// is scaled for in `paintPage`.
QRectF layoutRect(const QRectF &mm)
{
    return {toLayoutUnits(mm.left()), toLayoutUnits(mm.top()), toLayoutUnits(mm.width()), toLayoutUnits(mm.height())};
}

QPen penOf(const Pen &pen)
{
    // The flat cap ends a line exactly at its end points, and the miter join keeps box corners
    // square, so strokes match the lengths given in the layout.
    QPen qpen(pen.color, toLayoutUnits(pen.widthMm), pen.style, Qt::FlatCap, Qt::MiterJoin);
    return qpen;
}

// One line of text in the rect, shaped with the layout's fonts so it lands where it was laid out.
void drawLine(QPainter &painter, const QString &text, const TextStyle &style, const QRectF &mmRect,
              std::shared_ptr<const metrics::ShapedLine> shaped = {})
{
    // The background is filled before the empty-text check, so a styled box with no text still
    // shows its colour.
    const QRectF rect = layoutRect(mmRect);
    if (style.background.isValid())
        painter.fillRect(rect, style.background);
    shaped = metrics::shapedHere(std::move(shaped), text, style);
    if (shaped->runs.isEmpty())
        return;
    // The glyph runs come already placed, so they only need the alignment origin inside the
    // rectangle.
    painter.setPen(style.color);
    const QPointF origin = metrics::lineOrigin(*shaped, style.alignment, rect);
    for (const QGlyphRun &run : shaped->runs)
        painter.drawGlyphRun(origin, run);
}

// `setClipRect` is called without a `save` here because `paintPage` wraps each item in
// `save`/`restore`, so the clip ends with this item.
void draw(QPainter &painter, const TextItem &item)
{
    // A text box cuts off what runs past its sides, as a label of fixed width does.
    const QRectF rect = layoutRect(item.rect);
    const double slack = toLayoutUnits(0.5);
    // The clip widens the box by 0.5 mm on the left and right and spans from one box height above
    // it to two heights below it, so it only cuts text sideways. For example, a 5 mm tall box
    // clips vertically from 5 mm above its top to 10 mm below it.
    painter.setClipRect(QRectF(rect.left() - slack, rect.top() - rect.height(), rect.width() + 2 * slack, 3 * rect.height()));
    drawLine(painter, item.text, item.style, item.rect, item.shaped);
}

void draw(QPainter &painter, const RichTextItem &item)
{
    if (!item.document)
        return;
    const QRectF rect = layoutRect(item.rect);
    const double sliceTop = toLayoutUnits(item.sliceTop);
    const QRectF slice(0, sliceTop, rect.width(), rect.height());
    painter.save();
    // The translation makes document coordinates map so that `sliceTop` lands on the item's top
    // edge, which lets slices of one document continue on later pages.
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
            // A line belongs to the slice holding its vertical middle, and the slice is half-open.
            // With a slice from 100 to 150, a line at y 95 with height 10 has its middle at 100
            // and is drawn here, while a line at 145 with height 10 has its middle at 150 and is
            // left to the next slice.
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
    // The fill goes first and the outline is stroked with no brush, so the border sits on top and
    // the fill is not painted twice.
    const QRectF rect = layoutRect(item.rect);
    if (item.fill.isValid())
        painter.fillRect(rect, item.fill);
    if (item.pen) {
        painter.setPen(penOf(*item.pen));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(rect);
    }
}

// Where a picture lands in its box: the whole box, or centred in it with its own proportions.
QRectF imageTarget(const ImageItem &item, const QRectF &box)
{
    if (!item.keepAspectRatio)
        return box;
    // Scales the image's own size to fit the box. For example, a 200×100 image in a 50×50 box
    // gives 50×25, centred with a top offset of 12.5.
    const QSizeF fitted = QSizeF(item.image.size()).scaled(box.size(), Qt::KeepAspectRatio);
    return QRectF(box.topLeft() + QPointF((box.width() - fitted.width()) / 2, (box.height() - fitted.height()) / 2), fitted);
}

// A barcode's bars and the line of digits under them (when shown), in millimetres.
struct BarcodeShape {
    QList<QRectF> bars;
    QRectF textRect; // empty when the digits are not shown
    TextStyle textStyle;
};

// Bar x positions and widths are in modules, multiplied by `moduleWidthMm`. With 0.33 mm modules,
// a bar at x 11 and width 2 starts 3.63 mm from the left and is 0.66 mm wide.
BarcodeShape barcodeShape(const BarcodeItem &item)
{
    BarcodeShape shape;
    const Barcode &barcode = *item.barcode;
    double barsHeight = item.rect.height();
    const double textHeight = metrics::textSize(barcode.text, item.textStyle).height();
    if (item.showText)
        barsHeight = std::max(0.0, barsHeight - textHeight);
    for (const BarcodeBar &bar : barcode.bars)
        shape.bars.append(
            QRectF(item.rect.left() + bar.x * item.moduleWidthMm, item.rect.top(), bar.width * item.moduleWidthMm, barsHeight));
    if (item.showText) {
        shape.textStyle = item.textStyle;
        shape.textStyle.alignment = Qt::AlignHCenter | Qt::AlignTop;
        // `textRect` stays a default, empty rectangle when the digits are hidden, and both draw
        // paths use that emptiness to skip the text.
        shape.textRect = QRectF(item.rect.left(), item.rect.top() + barsHeight, item.rect.width(), textHeight);
    }
    return shape;
}

void draw(QPainter &painter, const ImageItem &item)
{
    painter.drawImage(imageTarget(item, layoutRect(item.rect)), item.image);
}

void draw(QPainter &painter, const BarcodeItem &item)
{
    // A missing or invalid barcode draws nothing at all, neither bars nor digits.
    if (!item.barcode || !item.barcode->isValid())
        return;
    const BarcodeShape shape = barcodeShape(item);
    painter.setPen(Qt::NoPen);
    for (const QRectF &bar : shape.bars)
        painter.fillRect(layoutRect(bar), Qt::black);
    if (!shape.textRect.isEmpty())
        drawLine(painter, item.barcode->text, shape.textStyle, shape.textRect);
}

// The same items as PDF drawing operators, in points from the paper's top-left corner.
struct PdfPage {
    PdfFile &pdf;

    // The unit constants are defined in `units`.
    static double points(double mm) { return mm * units::kPointsPerInch / units::kMillimetresPerInch; }
    static QRectF points(const QRectF &mm)
    {
        return {points(mm.left()), points(mm.top()), points(mm.width()), points(mm.height())};
    }
    // Layout units (where texts are shaped) to points.
    static constexpr double kFromLayout = units::kPointsPerInch / metrics::kLayoutDotsPerInch;

    void line(const QString &text, const TextStyle &style, const QRectF &mmRect, bool clipToBox,
              std::shared_ptr<const metrics::ShapedLine> shaped = {})
    {
        if (style.background.isValid())
            pdf.fillRect(points(mmRect), style.background);
        shaped = metrics::shapedHere(std::move(shaped), text, style);
        if (shaped->runs.isEmpty())
            return;
        const QRectF rect = layoutRect(mmRect);
        const QPointF origin = metrics::lineOrigin(*shaped, style.alignment, rect);
        // A text box cuts off what runs past its sides, as a label of fixed width does; most texts fit.
        const double slack = toLayoutUnits(0.5);
        const QRectF clip(rect.left() - slack, rect.top() - rect.height(), rect.width() + 2 * slack, 3 * rect.height());
        // The clip is pushed only when the shaped text reaches outside the widened box, so most
        // texts add no clip operators to the PDF.
        const bool clipped = clipToBox && !clip.contains(QRectF(origin, QSizeF(shaped->width, shaped->height)));
        if (clipped)
            pdf.pushClip(QRectF(clip.topLeft() * kFromLayout, clip.size() * kFromLayout));
        // The source text goes along only when a single run draws the whole line, so the text
        // given always matches those glyphs. With several runs an empty string is passed.
        const bool single = shaped->runs.size() == 1;
        for (const QGlyphRun &run : shaped->runs)
            pdf.drawGlyphs(run, origin * kFromLayout, kFromLayout, style.color, single ? text : QString());
        if (clipped)
            pdf.popClip();
    }

    // Text items clip to their box, while barcode digits pass `false` and never clip.
    void operator()(const TextItem &item) { line(item.text, item.style, item.rect, true, item.shaped); }

    void operator()(const RichTextItem &item)
    {
        if (!item.document)
            return;
        const QRectF rect = layoutRect(item.rect);
        const double sliceTop = toLayoutUnits(item.sliceTop);
        const QPointF shift(rect.left(), rect.top() - sliceTop);
        // Unlike the painter path, the clip here is the item rectangle in points. Lines are still
        // picked by their middle, so text outside the slice is not written at all.
        pdf.pushClip(points(item.rect));
        for (QTextBlock block = item.document->begin(); block.isValid(); block = block.next()) {
            const QTextLayout *lines = block.layout();
            if (!lines)
                continue;
            const QString blockText = block.text();
            for (int i = 0; i < lines->lineCount(); ++i) {
                const QTextLine line = lines->lineAt(i);
                const double middle = lines->position().y() + line.y() + line.height() / 2;
                if (middle < sliceTop || middle >= sliceTop + rect.height())
                    continue;
                const QPointF origin = (shift + lines->position()) * kFromLayout;
                for (auto it = block.begin(); !it.atEnd(); ++it) {
                    const QTextFragment fragment = it.fragment();
                    // Intersects the fragment's block-relative range with the line's range. A
                    // fragment at 10–25 on a line covering 0–18 gives `from` 10 and `to` 18, so 8
                    // characters are drawn.
                    const int from = std::max(fragment.position() - block.position(), line.textStart());
                    const int to = std::min(fragment.position() - block.position() + fragment.length(),
                                            line.textStart() + line.textLength());
                    if (to <= from)
                        continue;
                    const QTextCharFormat format = fragment.charFormat();
                    const QColor colour =
                        format.foreground().style() == Qt::NoBrush ? QColor(Qt::black) : format.foreground().color();
                    const QList<QGlyphRun> runs = line.glyphRuns(from, to - from);
                    // The text is taken from the block only when one glyph run covers the piece,
                    // for the same reason as in `line`.
                    const QString text = runs.size() == 1 ? blockText.mid(from, to - from) : QString();
                    for (const QGlyphRun &run : runs)
                        pdf.drawGlyphs(run, origin, kFromLayout, colour, text);
                }
            }
        }
        pdf.popClip();
    }

    void operator()(const LineItem &item)
    {
        pdf.drawLine(QLineF(points(item.line.x1()), points(item.line.y1()), points(item.line.x2()), points(item.line.y2())),
                     item.pen.color, points(item.pen.widthMm), item.pen.style);
    }

    void operator()(const BoxItem &item)
    {
        const QRectF rect = points(item.rect);
        if (item.fill.isValid())
            pdf.fillRect(rect, item.fill);
        if (item.pen)
            pdf.strokeRect(rect, item.pen->color, points(item.pen->widthMm), item.pen->style);
    }

    // The item rectangle is still in millimetres when `imageTarget` fits the picture, and the
    // result is converted to points afterwards.
    void operator()(const ImageItem &item) { pdf.drawImage(points(imageTarget(item, item.rect)), item.image); }

    void operator()(const BarcodeItem &item)
    {
        if (!item.barcode || !item.barcode->isValid())
            return;
        const BarcodeShape shape = barcodeShape(item);
        for (const QRectF &bar : shape.bars)
            pdf.fillRect(points(bar), Qt::black);
        if (!shape.textRect.isEmpty())
            line(item.barcode->text, shape.textStyle, shape.textRect, false);
    }
};

} // namespace

// `beginPage` must come before any item is written and `endPage` after all of them. Items are
// written in list order, so later items cover earlier ones.
void writePage(PdfFile &pdf, const LayoutPage &page, const QSizeF &paperMm)
{
    pdf.beginPage(QSizeF(PdfPage::points(paperMm.width()), PdfPage::points(paperMm.height())));
    PdfPage out{pdf};
    for (const LayoutItem &item : page.items)
        std::visit(out, item);
    pdf.endPage();
}

void paintPage(QPainter &painter, const ReportLayout &layout, int page)
{
    // A page number outside the layout draws nothing.
    if (page >= 0 && page < layout.pageCount())
        paintPage(painter, layout.pages[size_t(page)]);
}

void paintPage(QPainter &painter, const LayoutPage &page)
{
    // The outer `save`/`restore` pair puts the render hints and the scale back for the caller.
    QPaintDevice *device = painter.device();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // Everything is drawn in the layout's units; the device's resolution scales them to paper.
    painter.scale(device->logicalDpiX() / metrics::kLayoutDotsPerInch, device->logicalDpiY() / metrics::kLayoutDotsPerInch);
    for (const LayoutItem &item : page.items) {
        // Each item gets its own `save`/`restore`, so a pen, brush or clip set by one item does
        // not reach the next.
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
        // Ranges are numbered from 1 and indices from 0. With ranges 2–3 in a five-page layout,
        // indices 1 and 2 are painted.
        if (!ranges.isEmpty() && !ranges.contains(page + 1))
            continue;
        // A new device page starts only between painted pages, so the first painted page uses the
        // page the device already has open.
        if (!first)
            device.newPage();
        first = false;
        paintPage(painter, layout, page);
    }
}

} // namespace quelvara::renderer
