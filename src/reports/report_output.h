#pragma once

#include "reports/report_layout.h"

#include <QString>

class QPrinter;

namespace quelvara {

// Writes the report as a PDF file. False, with the reason in `error`, when the file cannot be written.
bool writePdf(const ReportLayout &layout, const QString &path, QString *error = nullptr);

// Gives the printer the report's paper, no margins (the layout keeps its own) and its title.
void configurePrinter(QPrinter &printer, const ReportLayout &layout);

// Prints on the printer as it is configured (chosen in a print dialog, or a PDF file); the paper is
// set from the report first. Honours the printer's page ranges.
bool print(const ReportLayout &layout, QPrinter &printer, QString *error = nullptr);

// Prints on the station's default printer, without preview or dialog (letters, envelopes).
bool printOnDefaultPrinter(const ReportLayout &layout, QString *error = nullptr);

} // namespace quelvara
