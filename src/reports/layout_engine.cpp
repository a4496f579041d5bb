#include "reports/prepared_band.h"
#include "reports/report.h"
#include "reports/report_pager.h"
#include "reports/row_source.h"

#include <algorithm>
#include <climits>
#include <deque>

namespace quelvara {

namespace {
constexpr double kEpsilon = 1e-6;
} // namespace

// Puts the bands of a report on pages, from the top of the first page down, one detail row per
// step. Pages from `keepFrom` on are kept as they are finished (all of them, with their bands, for
// a whole layout); the others are measured and dropped.
class ReportPager::Engine {
public:
    explicit Engine(const Report &report)
        : m_report(report)
        , m_content(report.page().contentRect())
    {
        if (const auto &footer = report.pageFooter())
            m_footerHeight = footer->height();
        m_whole.title = report.title();
        m_whole.page = report.page();
    }

    const Report &report() const { return m_report; }
    bool done() const { return m_stage == Stage::Done; }
    bool notStarted() const { return m_stage == Stage::Start; }
    int currentPage() const { return m_page; }
    int keepFrom() const { return m_keepFrom; }
    int pagesKnown() const { return m_pagesKnown; }
    bool complete() const { return m_complete; }
    qint64 rowsRead() const { return m_rowsRead; }

    // Whole layouts: every page and every band.
    void keepEverything()
    {
        m_keepFrom = 0;
        m_keepBands = true;
    }
    void keepFrom(int page) { m_keepFrom = page; }
    ReportLayout takeWhole() { return std::move(m_whole); }
    std::deque<std::pair<int, LayoutPage>> &finished() { return m_finished; }

    // Goes back to the last row known to start on a page before `page`, or to the beginning.
    void resumeBefore(int page);
    // One step: the start, one detail row, or the end. False when there was nothing left to do.
    bool step();

private:
    enum class Stage { Start, Rows, Single, Summary, Done };

    // Where a row began: enough to lay the report out again from there.
    struct Checkpoint {
        int page = 0;
        qint64 row = 0;
        double y = 0.0;
        double bodyTop = 0.0;
    };

    double bottom() const { return m_content.bottom() - m_footerHeight; }
    bool pageHasBody() const { return m_y > m_bodyTop + kEpsilon; }
    double bodyHeight() const { return bottom() - m_bodyTop; }
    int pageNumber() const { return m_page + 1; }
    bool keeping() const { return m_page >= m_keepFrom; }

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
    Stage m_stage = Stage::Start;
    int m_page = -1;
    double m_y = 0.0;
    double m_bodyTop = 0.0;
    const RowSource *m_headerRow = nullptr;
    qint64 m_row = 0; // position of the detail row to place next
    qint64 m_rowsRead = 0;
    int m_pagesKnown = 0;
    bool m_complete = false;
    int m_keepFrom = INT_MAX;
    bool m_keepBands = false;
    LayoutPage m_current;
    size_t m_lastPageItems = 0;
    std::vector<Checkpoint> m_checkpoints; // by page, one for each page on which a row begins
    std::deque<std::pair<int, LayoutPage>> m_finished;
    ReportLayout m_whole;
};

void ReportPager::Engine::resumeBefore(int page)
{
    m_finished.clear();
    m_current = LayoutPage{};
    const auto after = std::lower_bound(m_checkpoints.begin(), m_checkpoints.end(), page,
                                        [](const Checkpoint &c, int p) { return c.page < p; });
    RowSource *rows = m_report.rows();
    if (after == m_checkpoints.begin() || !rows) {
        m_stage = Stage::Start;
        return;
    }
    const Checkpoint &from = *std::prev(after);
    rows->seek(from.row);
    m_row = from.row;
    m_page = from.page;
    m_y = from.y;
    m_bodyTop = from.bodyTop;
    m_headerRow = rows;
    m_stage = Stage::Rows;
}

bool ReportPager::Engine::step()
{
    RowSource *rows = m_report.rows();
    switch (m_stage) {
    case Stage::Start:
        m_page = -1;
        m_row = 0;
        if (rows) {
            rows->first();
            m_headerRow = rows->eof() ? nullptr : rows;
        } else {
            m_headerRow = m_report.currentRow();
        }
        startPage(true);
        m_stage = rows ? Stage::Rows : Stage::Single;
        return true;
    case Stage::Rows:
        if (rows->eof()) {
            m_headerRow = nullptr;
            m_stage = Stage::Summary;
            return true;
        }
        if (m_checkpoints.empty() || m_checkpoints.back().page < m_page)
            m_checkpoints.push_back(Checkpoint{m_page, m_row, m_y, m_bodyTop});
        placeDetail(BandContext{rows, pageNumber(), int(m_row + 1)});
        rows->next();
        ++m_row;
        m_rowsRead = std::max(m_rowsRead, m_row);
        return true;
    case Stage::Single:
        // For the current row only, or printed once without data.
        placeDetail(BandContext{m_report.currentRow(), pageNumber(), 1});
        m_stage = Stage::Summary;
        return true;
    case Stage::Summary:
        if (const auto &summary = m_report.summary())
            place(*summary, BandContext{m_headerRow, pageNumber(), 0});
        finishPage();
        m_complete = true;
        m_stage = Stage::Done;
        return true;
    case Stage::Done:
        break;
    }
    return false;
}

void ReportPager::Engine::startPage(bool first)
{
    ++m_page;
    // A page takes about as many items as the one before it: room for them is made at once rather
    // than grown item by item.
    m_current.items.clear();
    if (keeping())
        m_current.items.reserve(m_lastPageItems + m_lastPageItems / 8);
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

void ReportPager::Engine::finishPage()
{
    if (const auto &footer = m_report.pageFooter()) {
        bands::PreparedBand prepared =
            bands::prepare(*footer, BandContext{m_headerRow, pageNumber(), 0}, m_content.width());
        m_y = m_content.bottom() - prepared.height;
        put(std::move(prepared), 0, 0);
    }
    m_pagesKnown = std::max(m_pagesKnown, m_page + 1);
    if (!keeping())
        return;
    m_lastPageItems = m_current.items.size();
    if (m_keepBands)
        m_whole.pages.push_back(std::move(m_current));
    else
        m_finished.emplace_back(m_page, std::move(m_current));
    m_current = LayoutPage{};
}

void ReportPager::Engine::newPage()
{
    finishPage();
    startPage(false);
}

void ReportPager::Engine::placeDetail(const BandContext &context)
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

void ReportPager::Engine::place(const Band &design, BandContext context)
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

void ReportPager::Engine::placeWithoutBreak(const Band &band, BandContext context)
{
    bands::PreparedBand prepared = bands::prepare(band, context, m_content.width());
    const double height = prepared.height;
    put(std::move(prepared), 0, 0);
    m_y += height;
}

void ReportPager::Engine::put(bands::PreparedBand &&band, int row, int fragment)
{
    if (!keeping())
        return; // a page only measured: its items are not made
    const QPointF origin(m_content.left(), m_y);
    if (m_keepBands)
        m_whole.bands.push_back(
            PlacedBand{band.kind, band.name, m_page, QRectF(origin, QSizeF(m_content.width(), band.height)), row, fragment});
    bands::placeItems(std::move(band), origin, m_content.width(), m_current.items);
}

ReportPager::ReportPager(const Report &report)
    : m_engine(std::make_unique<Engine>(report))
{
}

ReportPager::~ReportPager() = default;

const QString &ReportPager::title() const
{
    return m_engine->report().title();
}

const PageSetup &ReportPager::pageSetup() const
{
    return m_engine->report().page();
}

std::optional<LayoutPage> ReportPager::page(int index)
{
    Engine &engine = *m_engine;
    if (index < 0 || (engine.complete() && index >= engine.pagesKnown()))
        return std::nullopt;
    auto &finished = engine.finished();
    const auto take = [&]() -> std::optional<LayoutPage> {
        while (!finished.empty() && finished.front().first < index)
            finished.pop_front();
        if (finished.empty() || finished.front().first != index)
            return std::nullopt;
        LayoutPage page = std::move(finished.front().second);
        finished.pop_front();
        return page;
    };
    if (auto ready = take())
        return ready;
    // Go on from where the layout stands when the page is still ahead of it (or is the page being
    // laid out and kept); otherwise go back to where a row began on an earlier page.
    const int at = engine.currentPage();
    const bool ahead = engine.notStarted() || (!engine.done() && (at < index || (at == index && engine.keepFrom() <= index)));
    if (!ahead)
        engine.resumeBefore(index);
    engine.keepFrom(index);
    while (engine.step()) {
        if (!finished.empty() && finished.back().first >= index)
            break;
    }
    return take();
}

bool ReportPager::advance(const QElapsedTimer &clock, qint64 deadlineMs)
{
    Engine &engine = *m_engine;
    if (engine.complete())
        return true;
    if (!engine.notStarted() && (engine.done() || engine.currentPage() < engine.pagesKnown()))
        engine.resumeBefore(INT_MAX);
    engine.keepFrom(INT_MAX);
    while (!engine.complete() && clock.elapsed() < deadlineMs)
        engine.step();
    return engine.complete();
}

bool ReportPager::complete() const
{
    return m_engine->complete();
}

int ReportPager::pageCount() const
{
    return m_engine->pagesKnown();
}

double ReportPager::progress() const
{
    if (m_engine->complete())
        return 1.0;
    const RowSource *rows = m_engine->report().rows();
    const qint64 size = rows ? rows->size() : -1;
    if (size <= 0)
        return -1.0;
    return std::min(1.0, double(m_engine->rowsRead()) / double(size));
}

qint64 ReportPager::rowsRead() const
{
    return m_engine->rowsRead();
}

ReportLayout Report::layout() const
{
    ReportPager::Engine engine(*this);
    engine.keepEverything();
    while (engine.step()) {
    }
    return engine.takeWhole();
}

} // namespace quelvara
