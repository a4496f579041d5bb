#pragma once

#include "reports/text_style.h"

#include <QGlyphRun>
#include <QList>
#include <QRectF>
#include <QSizeF>

#include <memory>
#include <thread>
#include <vector>

class QPaintDevice;
class QTextDocument;

// Texts are measured and formatted texts laid out on one fixed, fine resolution, whatever they are
// printed on later: the layout of a report does not depend on the screen or the printer.
namespace quelvara::metrics {

inline constexpr double kLayoutDotsPerInch = 1200.0;

double toLayoutUnits(double millimetres);
double fromLayoutUnits(double units);

// The paint device documents are laid out on (never painted on).
QPaintDevice *layoutDevice();

// One line of text: its advance width and its line height, in millimetres.
QSizeF textSize(const QString &text, const TextStyle &style);
// The line height of the style's texts, in millimetres (the height textSize gives every text).
double lineHeight(const TextStyle &style);

// One line of text shaped with the style's fonts on the layout device: the glyph runs as a text
// layout drawn at (0, 0) places them, its advance width and line height in layout units.
struct ShapedLine {
    QList<QGlyphRun> runs;
    double width = 0.0;
    double height = 0.0;
    std::thread::id thread = std::this_thread::get_id(); // its runs use this thread's fonts
};
// The line as shaped when it was measured, when that was on this thread; shaped again otherwise.
std::shared_ptr<const ShapedLine> shapedHere(std::shared_ptr<const ShapedLine> measured, const QString &text,
                                             const TextStyle &style);
// Shaped once per style and text and kept per thread, a few thousand at a time: reports print the
// same dates, names and captions on every row, and shaping is what drawing a text costs most.
std::shared_ptr<const ShapedLine> shapedLine(const QString &text, const TextStyle &style);

// Where a shaped line is drawn (the origin its runs are placed from) to stand in rect (layout
// units) with the given alignment.
QPointF lineOrigin(const ShapedLine &line, Qt::Alignment alignment, const QRectF &rect);

// A document ready for laying out: on the layout device, no margin, the style as its default font
// and colour, the given width in millimetres.
std::shared_ptr<QTextDocument> prepareDocument(std::shared_ptr<QTextDocument> document, double widthMm,
                                               const TextStyle &defaultStyle);

double documentHeight(const QTextDocument &document); // millimetres

// Where the document may be cut between two pages: the bottom of each line, in millimetres from the
// document's top, in order.
std::vector<double> lineBottoms(const QTextDocument &document);

} // namespace quelvara::metrics
