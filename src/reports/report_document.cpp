/*
 * Puts two kinds of report behind one interface: a layout made whole beforehand, and a report laid
 * out on demand by ReportPager. ReportDocument holds its Source through a shared_ptr and forwards
 * each call to it, so copies of a document share the same pages and the same pager state. Pages
 * come out through page(), and advance() counts further pages in slices.
 */
#include "reports/report_document.h"

#include "reports/report.h"
#include "reports/report_pager.h"

#include <QElapsedTimer>

namespace quelvara {

// The interface both kinds of document implement; page() gives null past the last page.
class ReportDocument::Source {
public:
    virtual ~Source() = default;
    virtual const QString &title() const = 0;
    virtual const PageSetup &pageSetup() const = 0;
    virtual std::shared_ptr<const LayoutPage> page(int index) = 0;
    virtual bool advance(qint64 budgetMs) = 0;
    virtual bool complete() const = 0;
    virtual int pageCount() const = 0;
    virtual double progress() const = 0;
    virtual ReportLayout layoutAll() const = 0;
};

namespace {

// A report laid out whole beforehand.
class LaidOut final : public ReportDocument::Source {
public:
    explicit LaidOut(ReportLayout layout)
        : m_layout(std::make_shared<ReportLayout>(std::move(layout)))
    {
    }
    const QString &title() const override { return m_layout->title; }
    const PageSetup &pageSetup() const override { return m_layout->page; }
    std::shared_ptr<const LayoutPage> page(int index) override
    {
        if (index < 0 || index >= m_layout->pageCount())
            return nullptr;
        // The aliasing constructor hands out a pointer to one page that keeps the whole layout
        // alive, so a page can outlive the document that gave it.
        return std::shared_ptr<const LayoutPage>(m_layout, &m_layout->pages[size_t(index)]);
    }
    // Every page is known from the start, so there is nothing to count.
    bool advance(qint64) override { return true; }
    bool complete() const override { return true; }
    int pageCount() const override { return m_layout->pageCount(); }
    double progress() const override { return 1.0; }
    ReportLayout layoutAll() const override { return *m_layout; }

private:
    std::shared_ptr<ReportLayout> m_layout;
};

// A report laid out as its pages are asked for.
class Paged final : public ReportDocument::Source {
public:
    // m_pager is built from *m_report, so m_report must be set first; the declaration order makes
    // it so, and the Report on the heap keeps its address fixed.
    Paged(Report report, std::shared_ptr<void> keep)
        : m_keep(std::move(keep))
        , m_report(std::make_unique<Report>(std::move(report)))
        , m_pager(std::make_unique<ReportPager>(*m_report))
    {
    }
    const QString &title() const override { return m_report->title(); }
    const PageSetup &pageSetup() const override { return m_report->page(); }
    std::shared_ptr<const LayoutPage> page(int index) override
    {
        auto page = m_pager->page(index);
        // The pager hands out its page by value; it is moved into a shared page so both sources
        // return the same type.
        return page ? std::make_shared<const LayoutPage>(std::move(*page)) : nullptr;
    }
    bool advance(qint64 budgetMs) override
    {
        // The clock starts here, so the budget counts from this call.
        QElapsedTimer clock;
        clock.start();
        return m_pager->advance(clock, budgetMs);
    }
    bool complete() const override { return m_pager->complete(); }
    int pageCount() const override { return m_pager->pageCount(); }
    double progress() const override { return m_pager->progress(); }
    // Lays the whole report out again from its first row, apart from the pager's pages.
    ReportLayout layoutAll() const override { return m_report->layout(); }

private:
    std::shared_ptr<void> m_keep; // declared first: what the report reads goes last
    std::unique_ptr<Report> m_report;
    std::unique_ptr<ReportPager> m_pager;
};

} // namespace

ReportDocument::ReportDocument(ReportLayout layout)
    : m_source(std::make_shared<LaidOut>(std::move(layout)))
{
}

ReportDocument::ReportDocument(std::shared_ptr<Source> source)
    : m_source(std::move(source))
{
}

ReportDocument ReportDocument::paged(Report report, std::shared_ptr<void> keep)
{
    return ReportDocument(std::make_shared<Paged>(std::move(report), std::move(keep)));
}

const QString &ReportDocument::title() const
{
    return m_source->title();
}

const PageSetup &ReportDocument::pageSetup() const
{
    return m_source->pageSetup();
}

std::shared_ptr<const LayoutPage> ReportDocument::page(int index) const
{
    return m_source->page(index);
}

bool ReportDocument::advance(qint64 budgetMs) const
{
    return m_source->advance(budgetMs);
}

bool ReportDocument::complete() const
{
    return m_source->complete();
}

int ReportDocument::pageCount() const
{
    return m_source->pageCount();
}

double ReportDocument::progress() const
{
    return m_source->progress();
}

ReportLayout ReportDocument::layoutAll() const
{
    return m_source->layoutAll();
}

} // namespace quelvara
