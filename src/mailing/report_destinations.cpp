/*
 * Builds the usual destinations: preview opens the print preview over window, and print sends to
 * the default printer and shows any failure through dialogs.
 */
#include "mailing/report_destinations.h"

#include "reports/report_output.h"
#include "reports/report_preview.h"
#include "widgets/dialog_service.h"

namespace quelvara {

ReportDestinations ReportDestinations::standard(QWidget *window, DialogService &dialogs)
{
    return {[window](const ReportDocument &document) { showPreview(document, window); },
            [&dialogs](const ReportDocument &document) {
                QString error;
                if (!printOnDefaultPrinter(document, &error))
                    dialogs.message(error);
            }};
}

} // namespace quelvara
