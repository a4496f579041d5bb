/*
 * Shows one laid-out page in a fixed-size widget. The widget's size is the paper's millimetres
 * turned into pixels by the logical DPI, then multiplied by the zoom. Changing the zoom resizes
 * the widget, and painting scales the painter by the zoom before handing the page to the renderer.
 */
#include "reports/page_view.h"

#include "reports/report_renderer.h"

#include <QPainter>

#include <algorithm>

namespace quelvara {

namespace {
constexpr double kMillimetresPerInch = 25.4;
constexpr double kMinimumZoom = 0.1;
constexpr double kMaximumZoom = 8.0;
} // namespace

PageView::PageView(const PageSetup &paper, QWidget *parent)
    : QWidget(parent)
    , m_paper(paper)
{
    // paintEvent fills the whole rectangle white, so Qt need not clear the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    resize(sizeHint());
}

void PageView::setPage(std::shared_ptr<const LayoutPage> page)
{
    m_page = std::move(page);
    update();
}

void PageView::setZoom(double zoom)
{
    // Clamped to 0.1–8, so a fit computed for a tiny or huge area still gives a usable size.
    m_zoom = std::clamp(zoom, kMinimumZoom, kMaximumZoom);
    resize(sizeHint());
    update();
}

QSizeF PageView::paperPixels() const
{
    const QSizeF mm = m_paper.paper();
    // At 96 DPI, 210 mm is 210 × 96 / 25.4, about 794 pixels.
    return {mm.width() * logicalDpiX() / kMillimetresPerInch, mm.height() * logicalDpiY() / kMillimetresPerInch};
}

double PageView::zoomForWidth(int width) const
{
    return width / paperPixels().width();
}

double PageView::zoomForPage(QSize size) const
{
    const QSizeF paper = paperPixels();
    return std::min(size.width() / paper.width(), size.height() / paper.height());
}

QSize PageView::sizeHint() const
{
    return (paperPixels() * m_zoom).toSize();
}

void PageView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    if (!m_page)
        return;
    painter.scale(m_zoom, m_zoom);
    renderer::paintPage(painter, *m_page);
}

} // namespace quelvara
