#pragma once

#include "reports/barcode.h"
#include "reports/page_setup.h"
#include "reports/text_style.h"

#include <QImage>
#include <QLineF>
#include <QRectF>
#include <QString>

#include <memory>
#include <optional>
#include <variant>
#include <vector>

class QTextDocument;

namespace quelvara {

namespace metrics {
struct ShapedLine;
}

// A laid-out report: pages of items placed in millimetres from the paper's top-left corner. It is
// what the renderer paints and what tests look at.

struct TextItem {
    QRectF rect;
    QString text;
    TextStyle style;
    // As measured when laid out, for drawing it again without shaping (on the same thread).
    std::shared_ptr<const metrics::ShapedLine> shaped = {};
};

// A slice of a formatted text: the part of the document from sliceTop (millimetres from the
// document's top) down rect.height() millimetres. A text broken across pages gives one slice per
// page, each cut between two lines.
struct RichTextItem {
    QRectF rect;
    std::shared_ptr<QTextDocument> document;
    double sliceTop = 0.0;

    // The text of the lines inside the slice, lines joined by '\n'.
    QString visibleText() const;
};

struct LineItem {
    QLineF line;
    Pen pen;
};

struct BoxItem {
    QRectF rect;
    std::optional<Pen> pen; // no pen: filled only
    QColor fill;            // invalid: not filled
};

struct ImageItem {
    QRectF rect;
    QImage image;
    bool keepAspectRatio = false;
};

// The bars fill the rect's height less the line of digits under them (when shown).
struct BarcodeItem {
    QRectF rect;
    std::shared_ptr<const Barcode> barcode; // shared: items are copied as pages are laid out
    double moduleWidthMm = 0.0;
    bool showText = true;
    TextStyle textStyle;
};

using LayoutItem = std::variant<TextItem, RichTextItem, LineItem, BoxItem, ImageItem, BarcodeItem>;

void translate(LayoutItem &item, QPointF offset);
LayoutItem translated(const LayoutItem &item, QPointF offset);
QRectF boundsOf(const LayoutItem &item);

enum class BandKind { Title, PageHeader, ColumnHeader, Detail, SubDetail, Child, Summary, PageFooter };

// Where a band (or a part of a band broken across pages) was put.
struct PlacedBand {
    BandKind kind;
    QString name;
    int page = 0; // from 0
    QRectF rect;
    int row = 0;      // the detail or sub-detail row it printed, from 1; 0 for other bands
    int fragment = 0; // 0 for the band's first part, 1 for its continuation on the next page, ...
};

struct LayoutPage {
    std::vector<LayoutItem> items;
};

struct ReportLayout {
    QString title;
    PageSetup page;
    std::vector<LayoutPage> pages;
    std::vector<PlacedBand> bands;

    int pageCount() const { return static_cast<int>(pages.size()); }
    // Plain texts whose text equals the given one, as (page, item) pairs in printing order.
    std::vector<std::pair<int, const TextItem *>> findTexts(const QString &text) const;
    std::vector<const PlacedBand *> bandsNamed(const QString &name) const;
};

} // namespace quelvara
