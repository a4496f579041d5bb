#pragma once

#include "reports/barcode.h"
#include "reports/report_layout.h"
#include "reports/text_style.h"

#include <QImage>
#include <QRectF>
#include <QString>
#include <QVariant>

#include <deque>
#include <functional>
#include <list>
#include <memory>
#include <variant>
#include <vector>

class QTextDocument;

namespace quelvara {

class RowSource;

// What a band's contents are computed from when the band prints.
struct BandContext {
    const RowSource *row = nullptr; // the row being printed; null for bands without one
    int page = 0;                   // page number, from 1
    int rowNumber = 0;              // detail or sub-detail row, from 1
};

// A value of a band: a fixed value, a column of the current row, or computed.
using Content = std::function<QVariant(const BandContext &)>;
Content literal(const QVariant &value);
Content field(const QString &column);

// How a value becomes printed text; without one, plainText() (domain/formats.h).
using Formatter = std::function<QString(const QVariant &)>;

// Positions and sizes below are millimetres from the band's top-left corner.

// A text. With no width the box is as wide as its text; with no height, one line high. A
// word-wrapped text breaks into lines inside its width (with none, up to the band's right edge); a
// growing one makes the band as tall as the whole text needs (and may break across pages).
struct TextElement {
    QRectF box;
    Content content;
    TextStyle style;
    Formatter format;
    bool wordWrap = false;
    bool grows = false;
    QString name;
};

// A formatted text (RTF or plain from a column, or a document) that grows with its content; with
// no width it runs to the band's right edge.
struct RichTextElement {
    QRectF box;                                    // the height is the least the text takes
    Content content;                               // RTF or plain text
    std::shared_ptr<const QTextDocument> document; // used instead of content when set
    TextStyle defaultStyle;                        // for text the RTF does not format
    bool justified = false;                        // every paragraph justified on both margins
    bool grows = true;
    QString name;
    // The fixed document as laid out for the first row, at its width: every row prints the same
    // one (a letter to each patient), so it is laid out once and shared by the pages.
    mutable std::shared_ptr<QTextDocument> laidOut;
    mutable double laidOutWidthMm = -1;
};

struct LineElement {
    QLineF line;
    Pen pen;
};

struct BoxElement {
    QRectF box;
    std::optional<Pen> pen = Pen{};
    QColor fill;
};

// A picture stretched into its box (a clinic logo, a patient's photo). Content yields the picture's
// bytes (JPEG, PNG, BMP) or a QImage; an empty value prints nothing.
struct ImageElement {
    QRectF box;
    Content content;
    bool keepAspectRatio = false;
};

// A barcode whose bars fill the box's height (less the digits' line when shown). With a module
// width the symbol keeps it; without one it stretches across the box's width.
struct BarcodeElement {
    QRectF box;
    Content content;
    BarcodeSymbology symbology = BarcodeSymbology::Code128;
    bool showText = true;
    double moduleWidthMm = 0.0;
    TextStyle textStyle = TextStyle::verdana(8);
};

using BandElement = std::variant<TextElement, RichTextElement, LineElement, BoxElement, ImageElement, BarcodeElement>;

// Sides of a band's frame.
enum FrameSide { FrameNone = 0, FrameLeft = 1, FrameTop = 2, FrameRight = 4, FrameBottom = 8, FrameAll = 15 };

struct Frame {
    int sides = FrameNone;
    Pen pen;
};

// A horizontal strip of a report, printed once or once per row depending on its kind.
class Band {
public:
    Band(BandKind kind, double heightMm, QString name = {});

    BandKind kind() const { return m_kind; }
    const QString &name() const { return m_name; }
    double height() const { return m_height; }
    void setHeight(double heightMm) { m_height = heightMm; }
    Frame &frame() { return m_frame; }
    const Frame &frame() const { return m_frame; }
    void setFrame(int sides, Pen pen = {}) { m_frame = Frame{sides, pen}; }

    // Starts a new page before the band, unless the page has nothing printed on it yet.
    bool startsNewPage = false;

    // Runs when the band is about to print, on the band's own copy: it may change the elements
    // (colours that depend on the row, ...) and return false to leave the band out this time.
    std::function<bool(Band &, const BandContext &)> beforePrint;

    TextElement &addText(QPointF position, const QString &text, const TextStyle &style);
    TextElement &addText(QRectF box, const QString &text, const TextStyle &style);
    TextElement &addField(QPointF position, const QString &column, const TextStyle &style, Formatter format = {});
    TextElement &addField(QRectF box, const QString &column, const TextStyle &style, Formatter format = {});
    TextElement &addValue(QRectF box, Content content, const TextStyle &style);
    RichTextElement &addRichText(QRectF box, Content content, const TextStyle &defaultStyle);
    RichTextElement &addRichText(QRectF box, std::shared_ptr<const QTextDocument> document, const TextStyle &defaultStyle);
    LineElement &addLine(QLineF line, Pen pen = {});
    BoxElement &addBox(QRectF box, std::optional<Pen> pen = Pen{}, QColor fill = {});
    ImageElement &addImage(QRectF box, Content content);
    ImageElement &addImage(QRectF box, const QImage &image);
    BarcodeElement &addBarcode(QRectF box, Content content, BarcodeSymbology symbology, bool showText = true);

    const std::deque<BandElement> &elements() const { return m_elements; }
    std::deque<BandElement> &elements() { return m_elements; }
    // The text element with that name, or null.
    TextElement *text(const QString &name);
    // Every plain and formatted text of the band in this colour (the whole row greyed out, ...).
    void setTextColor(const QColor &color);

    // Child bands print right after this band, each time it prints.
    Band &addChild(Band child);
    const std::list<Band> &children() const { return m_children; }

private:
    BandKind m_kind;
    double m_height;
    QString m_name;
    Frame m_frame;
    std::deque<BandElement> m_elements; // a deque keeps references to added elements valid
    std::list<Band> m_children;         // a list may hold the incomplete Band and keeps references valid
};

} // namespace quelvara
