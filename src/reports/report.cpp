/*
 * Keeps a report's paper, title, bands and the rows it prints.
 */
#include "reports/report.h"

namespace quelvara {

Report::Report(PageSetup page, QString title)
    : m_page(page)
    , m_title(std::move(title))
{
}

SubDetail &Report::addSubDetail(Band band, RowSource *rows, std::function<void(const RowSource *master)> prepare)
{
    // A std::list keeps the returned reference valid as more sub-details are added.
    return m_subDetails.emplace_back(SubDetail{std::move(band), rows, std::move(prepare)});
}

void Report::setRows(RowSource *rows)
{
    m_rows = rows;
    m_currentRow = nullptr;
}

void Report::setCurrentRow(const RowSource *row)
{
    // Setting one data mode clears the other.
    m_currentRow = row;
    m_rows = nullptr;
}

} // namespace quelvara
