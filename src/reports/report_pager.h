#pragma once

#include "reports/report_layout.h"

#include <QElapsedTimer>

#include <memory>
#include <optional>

namespace quelvara {

class Report;

// Lays a report out a page at a time, as its pages are wanted: the first page is ready once its
// rows are read, and no page is kept once it is handed out. Where each page began in the rows is
// remembered (a few numbers a page), so that any page can be laid out again later from the page
// before it, not from the first row. The report (and whatever its rows and bands read) must stay
// alive while the pager is used.
//
//     ReportPager pager(report);
//     for (int i = 0; auto page = pager.page(i); ++i)
//         paint(*page);
class ReportPager {
public:
    explicit ReportPager(const Report &report);
    ~ReportPager();
    ReportPager(const ReportPager &) = delete;
    ReportPager &operator=(const ReportPager &) = delete;

    const QString &title() const;
    const PageSetup &pageSetup() const;

    // The page (from 0); none past the last one. Asking for the pages in order lays the report
    // out once; going back lays out again from the nearest page known to start between two rows.
    std::optional<LayoutPage> page(int index);

    // Lays out further pages without keeping them (to learn how many there are), until the end or
    // until `deadline` has passed. True when the whole report is known.
    bool advance(const QElapsedTimer &clock, qint64 deadlineMs);

    // Every page has been laid out once: pageCount() is the number of pages.
    bool complete() const;
    // The pages laid out so far (the number of pages once complete()).
    int pageCount() const;
    // The share of the rows laid out so far, from 0 to 1; -1 when the number of rows is unknown.
    double progress() const;
    // Detail rows read so far by the furthest layout.
    qint64 rowsRead() const;

    class Engine;

private:
    std::unique_ptr<Engine> m_engine;
};

} // namespace quelvara
