#pragma once

#include "reports/report_layout.h"

#include <memory>

namespace quelvara {

class Report;

// A report as the preview, the printer and a PDF file take it: either laid out whole already, or a
// report laid out a page at a time as its pages are wanted (ReportPager), so that its first page
// shows at once and no page is kept longer than it is needed. Copies share the same pages.
//
//     showPreview(report.layout(), this);                       // a short report, laid out whole
//     showPreview(ReportDocument::paged(std::move(report)), this); // thousands of pages
class ReportDocument {
public:
    ReportDocument(ReportLayout layout); // NOLINT: a laid-out report is a document as it is
    // The report, and whatever `keep` holds (the rows it prints from, ...), live as long as the
    // document. The rows are walked again whenever pages are laid out again.
    static ReportDocument paged(Report report, std::shared_ptr<void> keep = {});

    const QString &title() const;
    const PageSetup &pageSetup() const;

    // The page (from 0), or null past the last page.
    std::shared_ptr<const LayoutPage> page(int index) const;
    // Lays out further pages, only to count them, for about `budgetMs`. True once every page is known.
    bool advance(qint64 budgetMs) const;
    bool complete() const;
    // The pages known so far; the number of pages once complete().
    int pageCount() const;
    // The share of the rows laid out, 0 to 1; -1 when it cannot be told.
    double progress() const;

    // Every page at once, with the bands where they were placed (tests, and reports of a page or two).
    ReportLayout layoutAll() const;

    class Source;

private:
    explicit ReportDocument(std::shared_ptr<Source> source);
    std::shared_ptr<Source> m_source;
};

} // namespace quelvara
