#pragma once

#include "reports/page_setup.h"
#include "reports/report_layout.h"
#include "reports/text_style.h"

#include <QString>
#include <QStringList>

// Plain-text lines: vouchers and the 40-column receipt, written straight to a printer's device (or
// a file) or printed as a simple report.
namespace quelvara::lineprinting {

enum class Encoding { Windows1252, Utf8 };

// Writes the lines, each ended by CR LF, to the device or file named by the station's setting
// (for example /dev/usb/lp0). False, with the reason in `error`, when it cannot be opened or written.
bool writeToDevice(const QStringList &lines, const QString &devicePath, QString *error = nullptr,
                   Encoding encoding = Encoding::Windows1252);

struct Options {
    QString title;
    PageSetup page = PageSetup::a4Portrait();
    TextStyle style = TextStyle::of(QStringLiteral("DejaVu Sans Mono"), 10);
};

// The 40-column receipt's paper: 150 × 150 mm, 10 mm at the sides, none at the top and bottom.
Options receiptOptions(const QString &title = QStringLiteral("Recibo"));

// One text line under the other from the top of the page; a new page when one is full.
ReportLayout linesReport(const QStringList &lines, const Options &options = {});

} // namespace quelvara::lineprinting
