#pragma once

#include "reports/text_style.h"

#include <QSizeF>

#include <memory>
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

// A document ready for laying out: on the layout device, no margin, the style as its default font
// and colour, the given width in millimetres.
std::shared_ptr<QTextDocument> prepareDocument(std::shared_ptr<QTextDocument> document, double widthMm,
                                               const TextStyle &defaultStyle);

double documentHeight(const QTextDocument &document); // millimetres

// Where the document may be cut between two pages: the bottom of each line, in millimetres from the
// document's top, in order.
std::vector<double> lineBottoms(const QTextDocument &document);

} // namespace quelvara::metrics
