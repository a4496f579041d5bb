#pragma once

#include "reports/report_layout.h"

#include <QPageRanges>

class QPainter;
class QSizeF;
class QPagedPaintDevice;

namespace quelvara {

class PdfFile;

// Paints laid-out pages: the one place where a report meets a printer, a PDF or the preview.
namespace renderer {

// Paints one page with the painter, whose device shows the paper from its top-left corner (no
// margins: the layout keeps its own).
void paintPage(QPainter &painter, const ReportLayout &layout, int page);
void paintPage(QPainter &painter, const LayoutPage &page);

// Paints the pages (all, or those in the ranges, numbered from 1), starting a new device page
// between two of them. The painter must be active on the device.
void paintPages(QPainter &painter, QPagedPaintDevice &device, const ReportLayout &layout, const QPageRanges &ranges = {});

// Writes one page into the PDF file as a page of the paper's size (millimetres): the same drawing as
// paintPage, straight into the file's own drawing operators.
void writePage(PdfFile &pdf, const LayoutPage &page, const QSizeF &paperMm);

} // namespace renderer
} // namespace quelvara
