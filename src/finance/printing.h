#pragma once
// Where the money windows send their reports: the print preview, or (the 40-column receipt) the
// printer chosen in the print dialog without a preview. Tests put their own outputs in.
#include "reports/report_document.h"

#include <QString>
#include <functional>

class QWidget;

namespace quelvara::finance {

struct ReportOutputs {
    std::function<void(const ReportDocument &, QWidget *parent)> preview;
    std::function<void(const ReportDocument &, QWidget *parent)> printWithPrinterChoice;
    // Straight to the station's default printer (the procedure voucher).
    std::function<void(const ReportDocument &, QWidget *parent)> printOnDefault;
    static ReportOutputs standard();
};

// The device a printer port typed at the prompt names: the parallel ports "lpt1" to "lpt3" of
// older stations are this machine's /dev/lp0 to /dev/lp2; anything else is used as written.
QString printerDevice(const QString &port);

} // namespace quelvara::finance
