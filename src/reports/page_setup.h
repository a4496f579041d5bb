#pragma once

#include <QMarginsF>
#include <QPageLayout>
#include <QRectF>
#include <QSizeF>

namespace quelvara {

// Paper and margins of a report, in millimetres, as the page is seen (a landscape A4 is 297 wide).
class PageSetup {
public:
    PageSetup() = default;
    PageSetup(QSizeF paperMm, QMarginsF marginsMm)
        : m_paper(paperMm)
        , m_margins(marginsMm)
    {
    }

    static PageSetup a4Portrait(double marginMm = 10.0);
    static PageSetup a4Landscape(double marginMm = 10.0);
    static PageSetup custom(double widthMm, double heightMm, QMarginsF marginsMm);

    QSizeF paper() const { return m_paper; }
    QMarginsF margins() const { return m_margins; }
    void setPaper(QSizeF paperMm) { m_paper = paperMm; }
    void setMargins(QMarginsF marginsMm) { m_margins = marginsMm; }

    // The page's own printed stationery: each value replaces this page's one only when it is
    // greater than zero (a zero or empty setting keeps what the page had).
    PageSetup withOverrides(double widthMm, double heightMm, double topMm, double bottomMm, double rightMm, double leftMm) const;

    // The printable area inside the margins, from the paper's top-left corner.
    QRectF contentRect() const;
    bool isLandscape() const { return m_paper.width() > m_paper.height(); }

    // Paper for printers and PDF writers: margins are kept by the layout itself, so the page
    // layout has none and painting starts at the paper's corner.
    QPageLayout pageLayout() const;

    friend bool operator==(const PageSetup &, const PageSetup &) = default;

private:
    QSizeF m_paper{210.0, 297.0};
    QMarginsF m_margins{10.0, 10.0, 10.0, 10.0};
};

} // namespace quelvara
