#pragma once
// Where the mailing windows send their reports: "Visualizar" to the print preview, "Imprimir" to
// the station's default printer without a preview. Both take the report a page at a time. Tests put
// their own in and keep the layouts.
#include "reports/report_document.h"

#include <functional>

class QWidget;

namespace quelvara {

class DialogService;

struct ReportDestinations {
    std::function<void(const ReportDocument &)> preview;
    std::function<void(const ReportDocument &)> print;

    // The preview over window; a printer that cannot print says why.
    static ReportDestinations standard(QWidget *window, DialogService &dialogs);
};

} // namespace quelvara
