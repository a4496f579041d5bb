#include "reports/prepared_band.h"
#include "reports/report.h"
#include "reports/row_source.h"

namespace quelvara {

namespace {

constexpr double kEpsilon = 1e-6;

// Puts the bands of a report on pages, from the top of the first page down.
class LayoutEngine {
public:
    explicit LayoutEngine(const Report &report)
        : m_report(report)
        , m_content(report.page().contentRect())
    {
        if (const auto &footer = report.pageFooter())
            m_footerHeight = footer->height();
    }

    ReportLayout run();

private:
    double bottom() const { return m_content.bottom() - m_footerHeight; }
    bool pageHasBody() const { return m_y > m_bodyTop + kEpsilon; }
    double bodyHeight() const { return bottom() - m_bodyTop; }
    int pageNumber() const { return m_page + 1; }

    void startPage(bool first);
    void finishPage();
    void newPage();
    void placeDetail(const BandContext &context);
    void place(const Band &design, BandContext context);
    void placeWithoutBreak(const Band &band, BandContext context);
    void put(bands::PreparedBand &&band, int row, int fragment);

    const Report &m_report;
    const QRectF m_content;
    double m_footerHeight = 0.0;
    ReportLayout m_out;
    int m_page = -1;
    double m_y = 0.0;
    double m_bodyTop = 0.0;
    const RowSource *m_headerRow = nullptr;
};

ReportLayout LayoutEngine::run()
{
    m_out.title = m_report.title();
    m_out.page = m_report.page();
    RowSource *rows = m_report.rows();
    if (rows) {
        rows->first();
        m_headerRow = rows->eof() ? nullptr : rows;
    } else {
        m_headerRow = m_report.currentRow();
    }
    startPage(true);
    if (rows) {
        for (int number = 1; !rows->eof(); ++number) {
            placeDetail(BandContext{rows, pageNumber(), number});
            rows->next();
        }
        m_headerRow = nullptr;
    } else {
        // For the current row only, or printed once without data.
        placeDetail(BandContext{m_report.currentRow(), pageNumber(), 1});
    }
    if (const auto &summary = m_report.summary())
        place(*summary, BandContext{m_headerRow, pageNumber(), 0});
    finishPage();
    return std::move(m_out);
}

void LayoutEngine::startPage(bool first)
{
    // A page takes about as many items as the one before it: room for them is made at once rather
    // than grown item by item.
    const size_t expected = m_out.pages.empty() ? 0 : m_out.pages.back().items.size();
    m_out.pages.emplace_back();
    m_out.pages.back().items.reserve(expected + expected / 8);
    ++m_page;
    m_y = m_content.top();
    m_bodyTop = m_y;
    const BandContext context{m_headerRow, pageNumber(), 0};
    if (const auto &header = m_report.pageHeader())
        placeWithoutBreak(*header, context);
    m_bodyTop = m_y;
    if (first) {
        if (const auto &title = m_report.titleBand())
            place(*title, context);
    }
    if (const auto &columns = m_report.columnHeader())
        placeWithoutBreak(*columns, context);
    m_bodyTop = m_y;
}

void LayoutEngine::finishPage()
{
    const auto &footer = m_report.pageFooter();
    if (!footer)
        return;
    bands::PreparedBand prepared = bands::prepare(*footer, BandContext{m_headerRow, pageNumber(), 0}, m_content.width());
    m_y = m_content.bottom() - prepared.height;
    put(std::move(prepared), 0, 0);
}

void LayoutEngine::newPage()
{
    finishPage();
    startPage(false);
}

void LayoutEngine::placeDetail(const BandContext &context)
{
    if (const auto &detail = m_report.detail())
        place(*detail, context);
    for (const SubDetail &sub : m_report.subDetails()) {
        if (sub.prepare)
            sub.prepare(context.row);
        if (!sub.rows) {
            place(sub.band, BandContext{nullptr, pageNumber(), 1});
            continue;
        }
        sub.rows->first();
        if (sub.rows->eof() && sub.printIfEmpty)
            place(sub.band, BandContext{nullptr, pageNumber(), 0});
        for (int number = 1; !sub.rows->eof(); ++number) {
            place(sub.band, BandContext{sub.rows, pageNumber(), number});
            sub.rows->next();
        }
    }
}

void LayoutEngine::place(const Band &design, BandContext context)
{
    context.page = pageNumber();
    const Band *band = &design;
    std::optional<Band> copy; // only a band with a beforePrint hook is copied, for the hook to change
    if (design.beforePrint) {
        copy.emplace(design);
        if (!design.beforePrint(*copy, context))
            return;
        band = &*copy;
    }
    if (band->startsNewPage && pageHasBody())
        newPage();
    context.page = pageNumber();
    bands::PreparedBand prepared = bands::prepare(*band, context, m_content.width());
    for (int fragment = 0;; ++fragment) {
        const double available = bottom() - m_y;
        if (prepared.height <= available + kEpsilon) {
            const double height = prepared.height;
            put(std::move(prepared), context.rowNumber, fragment);
            m_y += height;
            break;
        }
        // A short band moves to the next page whole; a tall one is cut where the page ends, so a
        // long text does not leave most of a page empty.
        const bool keepTogether = pageHasBody() && prepared.height <= bodyHeight() / 3 + kEpsilon;
        auto parts = available > kEpsilon && !keepTogether ? bands::split(prepared, available, false) : std::nullopt;
        if (!parts && pageHasBody()) {
            newPage();
            --fragment;
            continue;
        }
        if (!parts && available > kEpsilon)
            parts = bands::split(prepared, available, true); // taller than a whole page
        if (!parts) {
            const double height = prepared.height;
            put(std::move(prepared), context.rowNumber, fragment); // nothing can be cut: it runs off the page
            m_y += height;
            break;
        }
        const double firstHeight = parts->first.height;
        put(std::move(parts->first), context.rowNumber, fragment);
        m_y += firstHeight;
        newPage();
        prepared = std::move(parts->second);
    }
    for (const Band &child : band->children())
        place(child, context);
}

void LayoutEngine::placeWithoutBreak(const Band &band, BandContext context)
{
    bands::PreparedBand prepared = bands::prepare(band, context, m_content.width());
    const double height = prepared.height;
    put(std::move(prepared), 0, 0);
    m_y += height;
}

void LayoutEngine::put(bands::PreparedBand &&band, int row, int fragment)
{
    const QPointF origin(m_content.left(), m_y);
    m_out.bands.push_back(
        PlacedBand{band.kind, band.name, m_page, QRectF(origin, QSizeF(m_content.width(), band.height)), row, fragment});
    bands::placeItems(std::move(band), origin, m_content.width(), m_out.pages[m_page].items);
}

} // namespace

ReportLayout Report::layout() const
{
    return LayoutEngine(*this).run();
}

} // namespace quelvara
