#include "mailing/report_destinations.h"

#include "reports/report_output.h"
#include "reports/report_preview.h"
#include "widgets/dialog_service.h"

namespace quelvara {

ReportDestinations ReportDestinations::standard(QWidget *window, DialogService &dialogs)
{
    return {[window](const ReportLayout &layout) { showPreview(layout, window); },
            [&dialogs](const ReportLayout &layout) {
                QString error;
                if (!printOnDefaultPrinter(layout, &error))
                    dialogs.message(error);
            }};
}

} // namespace quelvara
