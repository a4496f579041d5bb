#pragma once

#include "reports/report_document.h"

#include <QString>

#include <functional>

class QPrinter;

namespace quelvara {

// Told the number of pages written so far while pages go to a printer or a file; false stops the
// writing (the pages already written stay, the rest are not laid out).
using OutputProgress = std::function<bool(int pagesWritten)>;

// Writes the report as a PDF file, a page at a time: pages are laid out, drawn and let go one by
// one. False, with the reason in `error`, when the file cannot be written or the writing was stopped.
bool writePdf(const ReportDocument &document, const QString &path, QString *error = nullptr,
              const OutputProgress &progress = {});

// Gives the printer the report's paper, no margins (the layout keeps its own) and its title.
void configurePrinter(QPrinter &printer, const ReportDocument &document);

// Prints on the printer as it is configured (chosen in a print dialog, or a PDF file), a page at a
// time; the paper is set from the report first. Honours the printer's page ranges.
bool print(const ReportDocument &document, QPrinter &printer, QString *error = nullptr,
           const OutputProgress &progress = {});

// Prints on the station's default printer, without preview or dialog (letters, envelopes).
bool printOnDefaultPrinter(const ReportDocument &document, QString *error = nullptr);

} // namespace quelvara
