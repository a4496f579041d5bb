#pragma once

#include "reports/page_setup.h"
#include "reports/report_layout.h"

#include <QWidget>

#include <memory>

namespace quelvara {

// One laid-out page on the screen, on white paper, at a zoom (1: the paper's own size).
class PageView : public QWidget {
    Q_OBJECT
public:
    explicit PageView(const PageSetup &paper, QWidget *parent = nullptr);

    void setPage(std::shared_ptr<const LayoutPage> page);
    const LayoutPage *page() const { return m_page.get(); }
    double zoom() const { return m_zoom; }
    void setZoom(double zoom);
    // The zoom at which the paper is as wide as `width` pixels, or fits in `size` whole.
    double zoomForWidth(int width) const;
    double zoomForPage(QSize size) const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QSizeF paperPixels() const; // at zoom 1

    PageSetup m_paper;
    std::shared_ptr<const LayoutPage> m_page;
    double m_zoom = 1.0;
};

} // namespace quelvara
