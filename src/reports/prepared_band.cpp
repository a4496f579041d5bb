/*
 * Turns a band's elements into items for one printing, then lets a page be filled with it. prepare
 * visits each element with ElementVisitor, which resolves its content through the BandContext and
 * sizes texts, pictures and barcodes. Texts that grow are set aside as Growing, and applyGrowth
 * then pushes everything below them down. split cuts a prepared band at a page's remaining height,
 * only between lines of its flows unless forced. placeItems finally turns the band into absolute
 * items, with its frame and one RichTextItem slice per flow.
 */
#include "reports/prepared_band.h"

#include "domain/formats.h"
#include "reports/rich_text.h"
#include "reports/text_metrics.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <cmath>

namespace quelvara::bands {

namespace {

// Tolerance for comparing millimetre positions and widths, so that rounding in layout does not
// count as overlap or overflow.
constexpr double kEpsilon = 1e-6;
// How much smaller a text that is too long for its box may be set before it wraps instead.
constexpr double kSmallestShrink = 0.8;

// A growing text before it is placed: its design box and the height its content needs.
struct Growing {
    // The document, its line bottoms and the part of it shown; it is moved into the PreparedBand's
    // flows.
    Flow flow;
    QRectF designBox;
    // How much taller than its design box the document is, never negative.
    double growth = 0.0;
    // How far the texts above push this one down, set by applyGrowth.
    double shift = 0.0;
};

// Fixed items and growing texts of one band, kept apart until applyGrowth merges them.
struct Collected {
    std::vector<LayoutItem> items;
    std::vector<Growing> growing;
};

// Sets the horizontal alignment on every block and merges it, so the blocks' other formatting
// stays as loaded.
void setAlignment(QTextDocument &document, Qt::Alignment alignment)
{
    QTextCursor cursor(&document);
    cursor.select(QTextCursor::Document);
    QTextBlockFormat format;
    format.setAlignment(alignment & Qt::AlignHorizontal_Mask);
    cursor.mergeBlockFormat(format);
}

// Accepts either a QImage or encoded image bytes; empty or undecodable bytes give a null image,
// which the image element then skips.
QImage imageOf(const QVariant &value)
{
    if (value.typeId() == QMetaType::QImage)
        return value.value<QImage>();
    const QByteArray bytes = value.toByteArray();
    return bytes.isEmpty() ? QImage() : QImage::fromData(bytes);
}

// A text as a document, for wrapped, justified and growing texts. The document is made ready while
// it is empty and the text goes in last, in one edit with its colour and alignment: it is laid out
// once, not again for each setting.
std::shared_ptr<QTextDocument> plainDocument(const QString &text, const TextStyle &style, double widthMm)
{
    auto document = metrics::prepareDocument(std::make_shared<QTextDocument>(), widthMm, style);
    QTextCursor cursor(document.get());
    QTextBlockFormat alignment;
    alignment.setAlignment(style.alignment & Qt::AlignHorizontal_Mask);
    cursor.setBlockFormat(alignment);
    QTextCharFormat colour;
    colour.setForeground(style.color);
    cursor.insertText(text, colour);
    return document;
}

// A text that does not grow is shown at its design height, or at its whole document's height when
// the box has none; the 0.0 is the document offset it starts from. A growing one becomes a flow
// spanning the whole document (docStart 0 to docEnd height).
void addDocument(Collected &out, QRectF box, std::shared_ptr<QTextDocument> document, bool grows)
{
    const double height = metrics::documentHeight(*document);
    if (!grows) {
        const double shown = box.height() > 0 ? box.height() : height;
        out.items.emplace_back(RichTextItem{QRectF(box.topLeft(), QSizeF(box.width(), shown)), std::move(document), 0.0});
        return;
    }
    Growing growing;
    growing.designBox = box;
    growing.growth = std::max(0.0, height - box.height());
    growing.flow.box = QRectF(box.topLeft(), QSizeF(box.width(), height));
    growing.flow.lineBottoms = metrics::lineBottoms(*document);
    growing.flow.docEnd = height;
    growing.flow.document = std::move(document);
    out.growing.push_back(std::move(growing));
}

struct ElementVisitor {
    Collected &out;
    const BandContext &context;
    double bandWidth;

    // A box without width runs to the band's right edge, at least 1 mm: on a 190 mm band, left 150
    // gives 40, left 195 gives 1.
    QRectF withWidth(QRectF box) const
    {
        if (box.width() <= 0)
            box.setWidth(std::max(1.0, bandWidth - box.left()));
        return box;
    }

    QVariant valueOf(const Content &content) const { return content ? content(context) : QVariant(); }

    // Plain texts are shaped as one line; only wrapped texts, or ones too long even when shrunk,
    // become documents.
    void operator()(const TextElement &element) const
    {
        const QVariant value = valueOf(element.content);
        const QString text = element.format ? element.format(value) : plainText(value);
        if (element.wordWrap) {
            const QRectF box = withWidth(element.box);
            addDocument(out, box, plainDocument(text, element.style, box.width()), element.grows);
            return;
        }
        QRectF rect = element.box;
        TextStyle style = element.style;
        std::shared_ptr<const metrics::ShapedLine> shaped = metrics::shapedLine(text, style);
        const double needed = metrics::fromLayoutUnits(shaped->width);
        if (rect.width() <= 0)
            rect.setWidth(needed);
        // Texts with line breaks are left out of the shrinking and wrapping below.
        if (needed > rect.width() + kEpsilon && !text.contains(u'\n')) {
            // A text never loses its end at the box's side: a little too long, it is set a little
            // smaller; much too long, it wraps onto more lines and the band grows with it.
            const double smaller = style.pointSize * rect.width() / needed;
            // Example: 10 pt needing 45 mm in a 40 mm box gives 8.89 pt, above the 8 pt floor, so
            // it is shrunk; needing 60 mm gives 6.67 pt, and the text wraps at its own size.
            if (smaller >= style.pointSize * kSmallestShrink) {
                // Widths do not scale quite in proportion (glyph sizes round): step down until it fits.
                const double smallest = style.pointSize * kSmallestShrink;
                // Starts at the proportional size rounded down to a tenth (8.8 in the example),
                // then lowers by tenths, never below the floor.
                style.pointSize = std::floor(smaller * 10.0) / 10.0;
                while (style.pointSize - 0.1 >= smallest && metrics::textSize(text, style).width() > rect.width() + kEpsilon)
                    style.pointSize -= 0.1;
                shaped = metrics::shapedLine(text, style);
            }
            // Also catches the case where no shrinking was tried, since the style is then
            // unchanged.
            if (metrics::textSize(text, style).width() > rect.width() + kEpsilon) {
                // The wrapped text keeps its designed size and starts one line high; addDocument's
                // growth then makes room for the extra lines.
                style = element.style;
                QRectF box = rect;
                box.setHeight(metrics::lineHeight(style));
                addDocument(out, box, plainDocument(text, style, rect.width()), true);
                return;
            }
        }
        if (rect.height() <= 0)
            rect.setHeight(metrics::lineHeight(element.style));
        out.items.emplace_back(TextItem{rect, text, style, std::move(shaped)});
    }

    void operator()(const RichTextElement &element) const
    {
        const QRectF box = withWidth(element.box);
        // A designed document is laid out once per width and shared across printings; a width
        // change lays it out again.
        if (element.document && element.laidOut && element.laidOutWidthMm == box.width()) {
            addDocument(out, box, element.laidOut, element.grows);
            return;
        }
        std::shared_ptr<QTextDocument> document;
        if (element.document) {
            // Cloned so that preparing and aligning do not change the designed document itself.
            document.reset(element.document->clone());
        } else {
            document = std::make_shared<QTextDocument>();
            richtext::load(valueOf(element.content), *document);
        }
        metrics::prepareDocument(document, box.width(), element.defaultStyle);
        if (element.justified)
            setAlignment(*document, Qt::AlignJustify);
        // Only designed documents are cached; one loaded from content changes with each record.
        if (element.document) {
            element.laidOut = document;
            element.laidOutWidthMm = box.width();
        }
        addDocument(out, box, std::move(document), element.grows);
    }

    void operator()(const LineElement &element) const { out.items.emplace_back(LineItem{element.line, element.pen}); }

    void operator()(const BoxElement &element) const { out.items.emplace_back(BoxItem{element.box, element.pen, element.fill}); }

    void operator()(const ImageElement &element) const
    {
        const QImage image = imageOf(valueOf(element.content));
        if (!image.isNull())
            out.items.emplace_back(ImageItem{element.box, image, element.keepAspectRatio});
    }

    void operator()(const BarcodeElement &element) const
    {
        // Blank data draws nothing, not even the empty box.
        const QString data = plainText(valueOf(element.content)).trimmed();
        if (data.isEmpty())
            return;
        BarcodeItem item;
        const auto barcode = std::make_shared<const Barcode>(encodeBarcode(element.symbology, data));
        item.barcode = barcode;
        item.showText = element.showText;
        item.textStyle = element.textStyle;
        item.rect = element.box;
        // The width becomes a whole number of modules: a 50 mm box and 95 modules give about 0.526
        // mm each; a set module width of 0.33 mm gives 31.35 mm instead. An invalid barcode keeps
        // its design box.
        if (barcode->isValid()) {
            item.moduleWidthMm = element.moduleWidthMm > 0 ? element.moduleWidthMm : element.box.width() / barcode->modules;
            item.rect.setWidth(item.moduleWidthMm * barcode->modules);
        }
        out.items.emplace_back(std::move(item));
    }
};

// Moves everything that lies below a growing text down by as much as that text grew.
void applyGrowth(Collected &collected, PreparedBand &band, double designHeight)
{
    auto &growing = collected.growing;
    // Sorted by top, so every text that can push another down comes before it and has its own
    // shift already known when shiftAt reads it.
    std::sort(growing.begin(), growing.end(),
              [](const Growing &a, const Growing &b) { return a.designBox.top() < b.designBox.top(); });
    // The shift at a height is the largest shift plus growth among the first `before` texts that
    // end at or above it; texts beside it do not move it.
    auto shiftAt = [&growing](double top, size_t before) {
        double shift = 0.0;
        for (size_t i = 0; i < before; ++i) {
            if (growing[i].designBox.bottom() <= top + kEpsilon)
                shift = std::max(shift, growing[i].shift + growing[i].growth);
        }
        return shift;
    };
    double extra = 0.0;
    // Example: a text at 10–20 mm growing 15 mm moves one at 25 mm by 15; if that one grows 5 mm,
    // things below both move 20 mm and the band grows 20 mm.
    for (size_t i = 0; i < growing.size(); ++i) {
        growing[i].shift = shiftAt(growing[i].designBox.top(), i);
        extra = std::max(extra, growing[i].shift + growing[i].growth);
    }
    for (LayoutItem &item : collected.items) {
        // Items are shifted by every growing text, whatever their order in the band.
        const double shift = shiftAt(boundsOf(item).top(), growing.size());
        if (shift > 0)
            translate(item, QPointF(0, shift));
    }
    band.items = std::move(collected.items);
    for (Growing &g : growing) {
        g.flow.box.translate(0, g.shift);
        band.flows.push_back(std::move(g.flow));
    }
    band.height = std::max(0.0, designHeight + extra);
}

// A view of the document from `from` to `to`, drawn with its top at `top`; shared, not copied.
RichTextItem sliceOf(const Flow &flow, double from, double to, double top)
{
    return RichTextItem{QRectF(flow.box.left(), top, flow.box.width(), to - from), flow.document, from};
}

} // namespace

PreparedBand prepare(const Band &band, const BandContext &context, double bandWidthMm)
{
    PreparedBand prepared;
    prepared.kind = band.kind();
    prepared.name = band.name();
    prepared.frame = band.frame();
    Collected collected;
    collected.items.reserve(band.elements().size());
    ElementVisitor visitor{collected, context, bandWidthMm};
    for (const BandElement &element : band.elements())
        std::visit(visitor, element);
    applyGrowth(collected, prepared, band.height());
    return prepared;
}

// The cut moves only upward; each move can newly cross an item or a flow, so the checks repeat
// until nothing changes.
std::optional<std::pair<PreparedBand, PreparedBand>> split(const PreparedBand &band, double available, bool force)
{
    double cut = std::min(available, band.height);
    std::vector<double> flowCuts(band.flows.size(), -1.0); // where each crossing text is cut, in its document
    for (bool changed = true; changed && cut > kEpsilon;) {
        changed = false;
        if (!force) {
            for (const LayoutItem &item : band.items) {
                const QRectF r = boundsOf(item);
                // An item crossing the cut lifts it to that item's top; with force, crossing items
                // stay whole in the first part.
                if (r.top() < cut - kEpsilon && r.bottom() > cut + kEpsilon) {
                    cut = r.top();
                    changed = true;
                }
            }
        }
        for (size_t i = 0; i < band.flows.size(); ++i) {
            const Flow &flow = band.flows[i];
            flowCuts[i] = -1.0;
            if (!(flow.box.top() < cut - kEpsilon && flow.box.bottom() > cut + kEpsilon))
                continue;
            // The document position at the cut; the cut goes after the last line that ends below
            // docStart and at or above it. Example: top 20, docStart 0, cut 50, lines ending 12,
            // 24, 36 gives 24.
            const double limit = flow.docStart + (cut - flow.box.top());
            double best = -1.0;
            for (double bottom : flow.lineBottoms) {
                if (bottom > flow.docStart + kEpsilon && bottom <= limit + kEpsilon)
                    best = bottom;
            }
            // Forced, a flow without a whole line above the cut is cut mid-line at the limit.
            if (best < 0 && force)
                best = limit;
            if (best < 0) {
                // No line fits: the whole text goes to the next part, and the cut is checked again
                // from the text's top.
                cut = flow.box.top();
                changed = true;
                break;
            }
            flowCuts[i] = best;
        }
    }
    // Nothing fits above the cut: the band must start on a new page.
    if (cut <= kEpsilon)
        return std::nullopt;

    PreparedBand first = band;
    PreparedBand rest = band;
    first.items.clear();
    first.flows.clear();
    rest.items.clear();
    rest.flows.clear();
    first.height = cut;

    // The highest line cut among the flows: in the example, 20 + 24 = 44. Everything going to the
    // rest moves up by it, so the text below keeps its distance to that line.
    double restTop = cut; // the part below this line moves to the next page
    for (size_t i = 0; i < band.flows.size(); ++i) {
        if (flowCuts[i] >= 0)
            restTop = std::min(restTop, band.flows[i].box.top() + (flowCuts[i] - band.flows[i].docStart));
    }
    const QPointF up(0, -restTop);
    for (const LayoutItem &item : band.items) {
        if (boundsOf(item).top() < cut - kEpsilon)
            first.items.push_back(item);
        else
            rest.items.push_back(translated(item, up));
    }
    for (size_t i = 0; i < band.flows.size(); ++i) {
        const Flow &flow = band.flows[i];
        if (flowCuts[i] >= 0) {
            Flow head = flow;
            head.docEnd = flowCuts[i];
            head.box.setHeight(head.docEnd - head.docStart);
            first.flows.push_back(head);
            Flow tail = flow;
            tail.docStart = flowCuts[i];
            // Starts where the head's last line ended, shifted by restTop; in the example it
            // starts at 0.
            tail.box = QRectF(flow.box.left(), head.box.bottom() - restTop, flow.box.width(), flow.docEnd - tail.docStart);
            rest.flows.push_back(tail);
        } else if (flow.box.top() < cut - kEpsilon) {
            first.flows.push_back(flow);
        } else {
            Flow moved = flow;
            moved.box.translate(up);
            rest.flows.push_back(moved);
        }
    }
    // A cut above all content would leave an empty first part, which gives no value too.
    if (first.isEmpty())
        return std::nullopt;
    // The rest keeps the band's height below restTop, so the band's total height is unchanged by
    // the cut.
    rest.height = std::max(0.0, band.height - restTop);
    return std::make_pair(std::move(first), std::move(rest));
}

// The frame spans the whole band height at `origin`, and its lines come before the band's items in
// `items`. The band is consumed: its items are moved out.
void placeItems(PreparedBand &&band, QPointF origin, double widthMm, std::vector<LayoutItem> &items)
{
    const QRectF frame(origin, QSizeF(widthMm, band.height));
    const int sides = band.frame.sides;
    if (sides & FrameTop)
        items.emplace_back(LineItem{QLineF(frame.topLeft(), frame.topRight()), band.frame.pen});
    if (sides & FrameBottom)
        items.emplace_back(LineItem{QLineF(frame.bottomLeft(), frame.bottomRight()), band.frame.pen});
    if (sides & FrameLeft)
        items.emplace_back(LineItem{QLineF(frame.topLeft(), frame.bottomLeft()), band.frame.pen});
    if (sides & FrameRight)
        items.emplace_back(LineItem{QLineF(frame.topRight(), frame.bottomRight()), band.frame.pen});
    for (LayoutItem &item : band.items) {
        translate(item, origin);
        items.push_back(std::move(item));
    }
    for (const Flow &flow : band.flows)
        items.emplace_back(translated(sliceOf(flow, flow.docStart, flow.docEnd, flow.box.top()), origin));
}

} // namespace quelvara::bands
