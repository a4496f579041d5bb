#pragma once

#include "reports/band.h"
#include "reports/report_layout.h"

#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QTextDocument;

// A band with its contents computed for one printing: items in millimetres from the band's
// top-left corner, the growing texts apart so that the band can be cut between two of their lines.
namespace quelvara::bands {

struct Flow {
    QRectF box; // its height is the part of the document shown: docEnd - docStart
    std::shared_ptr<QTextDocument> document;
    double docStart = 0.0;
    double docEnd = 0.0;
    std::vector<double> lineBottoms;
};

struct PreparedBand {
    BandKind kind = BandKind::Detail;
    QString name;
    Frame frame;
    double height = 0.0;
    std::vector<LayoutItem> items;
    std::vector<Flow> flows;

    bool isEmpty() const { return items.empty() && flows.empty(); }
};

// Texts that wrap or grow and have no width of their own run to the band's right edge.
PreparedBand prepare(const Band &band, const BandContext &context, double bandWidthMm);

// Cuts the band so that its first part is at most `available` high: between two lines of its
// growing texts and above any other item the cut would go through. With `force` (a band taller
// than a whole page) items and lines may be cut too. No value when no part of the band fits.
std::optional<std::pair<PreparedBand, PreparedBand>> split(const PreparedBand &band, double available, bool force);

// Appends the band's items, its frame included, placed with its top-left corner at `origin`.
void placeItems(PreparedBand &&band, QPointF origin, double widthMm, std::vector<LayoutItem> &items);

} // namespace quelvara::bands
