/*
 * Builds page setups from A4 or custom sizes with equal or given margins and derives copies with
 * some values replaced. It also turns a setup into its printable rectangle and into a Qt page
 * layout without margins, all in millimetres.
 */
#include "reports/page_setup.h"

#include <QPageSize>

namespace quelvara {

PageSetup PageSetup::a4Portrait(double marginMm)
{
    return PageSetup({210.0, 297.0}, {marginMm, marginMm, marginMm, marginMm});
}

PageSetup PageSetup::a4Landscape(double marginMm)
{
    return PageSetup({297.0, 210.0}, {marginMm, marginMm, marginMm, marginMm});
}

PageSetup PageSetup::custom(double widthMm, double heightMm, QMarginsF marginsMm)
{
    return PageSetup({widthMm, heightMm}, marginsMm);
}

PageSetup PageSetup::withOverrides(double widthMm, double heightMm, double topMm, double bottomMm, double rightMm,
                                   double leftMm) const
{
    // A zero or negative setting keeps the current value: pick(0, 210) is 210 and pick(150, 210)
    // is 150.
    auto pick = [](double setting, double current) { return setting > 0.0 ? setting : current; };
    PageSetup result = *this;
    result.m_paper = QSizeF(pick(widthMm, m_paper.width()), pick(heightMm, m_paper.height()));
    // QMarginsF takes left, top, right, bottom, which is not this method's parameter order.
    result.m_margins = QMarginsF(pick(leftMm, m_margins.left()), pick(topMm, m_margins.top()), pick(rightMm, m_margins.right()),
                                 pick(bottomMm, m_margins.bottom()));
    return result;
}

QRectF PageSetup::contentRect() const
{
    return QRectF(QPointF(0, 0), m_paper).marginsRemoved(m_margins);
}

QPageLayout PageSetup::pageLayout() const
{
    // Printers expect the short side as the paper's width; a wide page is given as landscape.
    const bool wide = isLandscape();
    // A 297 × 210 page becomes 210 × 297, and the Landscape orientation turns it back.
    const QSizeF portrait = wide ? m_paper.transposed() : m_paper;
    const QPageSize size(portrait, QPageSize::Millimeter, QString(), QPageSize::FuzzyMatch);
    return QPageLayout(size, wide ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(), QPageLayout::Millimeter);
}

} // namespace quelvara
