#pragma once

#include "reports/band.h"
#include "reports/page_setup.h"
#include "reports/report_layout.h"

#include <QString>

#include <functional>
#include <list>
#include <optional>

namespace quelvara {

class RowSource;

// Rows printed under each detail row (the plans of each patient, ...). Before they are walked for
// a detail row, prepare runs with that row, so the rows can be narrowed to it.
struct SubDetail {
    Band band;
    RowSource *rows = nullptr;
    std::function<void(const RowSource *master)> prepare;
    bool printIfEmpty = false; // one band with empty values when there are no rows
};

// A banded report. On the first page: page header, title, column header; then one detail band per
// row (each followed by its child bands and its sub-detail rows); then the summary. Every page gets
// the page header and the column header at its top and the page footer at its bottom. Bands grow
// with their growing texts. A band that does not fit where the page ends moves to the next page
// whole when it is short (up to a third of the page); a taller one is cut between two lines of its
// growing texts and goes on at the top of the next page.
//
//     Report report(PageSetup::a4Portrait(), "Pacientes");
//     report.setTitle(clinicHeaderBand(clinic));
//     Band& detail = report.setDetail(Band(BandKind::Detail, 101.9));
//     detail.addText({6.3, 6.3}, "Código", bold);
//     detail.addField({21.0, 6.3}, "Codigo", plain);
//     report.setRows(&patients);             // any RowSource: a table or query object
//     showPreview(ReportDocument::paged(std::move(report), rowsToKeep), this); // a page at a time
//     ReportLayout whole = report.layout();                                 // every page at once
class Report {
public:
    explicit Report(PageSetup page = PageSetup::a4Portrait(), QString title = {});

    const PageSetup &page() const { return m_page; }
    void setPage(const PageSetup &page) { m_page = page; }
    const QString &title() const { return m_title; }
    void setTitleText(const QString &title) { m_title = title; }

    Band &setTitle(Band band) { return m_titleBand.emplace(std::move(band)); }
    Band &setPageHeader(Band band) { return m_pageHeader.emplace(std::move(band)); }
    Band &setColumnHeader(Band band) { return m_columnHeader.emplace(std::move(band)); }
    Band &setDetail(Band band) { return m_detail.emplace(std::move(band)); }
    SubDetail &addSubDetail(Band band, RowSource *rows, std::function<void(const RowSource *master)> prepare = {});
    Band &setSummary(Band band) { return m_summary.emplace(std::move(band)); }
    Band &setPageFooter(Band band) { return m_pageFooter.emplace(std::move(band)); }

    // The detail band prints once per row, from the first row to the last.
    void setRows(RowSource *rows);
    // The detail band prints once, for the row where the source stands now.
    void setCurrentRow(const RowSource *row);
    // Neither: a report printed once, without data.

    const std::optional<Band> &titleBand() const { return m_titleBand; }
    const std::optional<Band> &pageHeader() const { return m_pageHeader; }
    const std::optional<Band> &columnHeader() const { return m_columnHeader; }
    const std::optional<Band> &detail() const { return m_detail; }
    const std::list<SubDetail> &subDetails() const { return m_subDetails; }
    const std::optional<Band> &summary() const { return m_summary; }
    const std::optional<Band> &pageFooter() const { return m_pageFooter; }
    RowSource *rows() const { return m_rows; }
    const RowSource *currentRow() const { return m_currentRow; }

    // Lays the whole report out at once. Walks the rows (and so moves a table object's current
    // row). ReportPager lays it out a page at a time.
    ReportLayout layout() const;

private:
    PageSetup m_page;
    QString m_title;
    std::optional<Band> m_titleBand;
    std::optional<Band> m_pageHeader;
    std::optional<Band> m_columnHeader;
    std::optional<Band> m_detail;
    std::list<SubDetail> m_subDetails;
    std::optional<Band> m_summary;
    std::optional<Band> m_pageFooter;
    RowSource *m_rows = nullptr;
    const RowSource *m_currentRow = nullptr;
};

} // namespace quelvara
