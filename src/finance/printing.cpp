/*
 * Builds the standard report outputs as lambdas over the preview and print helpers, and turns a
 * printer port typed at the prompt into a device path. The printer-choice output configures a
 * high-resolution printer from the document before the dialog opens.
 */
#include "finance/printing.h"

#include "reports/report_output.h"
#include "reports/report_preview.h"

#include <QPrintDialog>
#include <QPrinter>
#include <QRegularExpression>

namespace quelvara::finance {

ReportOutputs ReportOutputs::standard()
{
    ReportOutputs outputs;
    outputs.preview = [](const ReportDocument &document, QWidget *parent) { showPreview(document, parent); };
    outputs.printWithPrinterChoice = [](const ReportDocument &document, QWidget *parent) {
        QPrinter printer(QPrinter::HighResolution);
        configurePrinter(printer, document);
        QPrintDialog dialog(&printer, parent);
        // Cancelling the dialog prints nothing.
        if (dialog.exec() == QDialog::Accepted)
            print(document, printer);
    };
    outputs.printOnDefault = [](const ReportDocument &document, QWidget *) { printOnDefaultPrinter(document); };
    return outputs;
}

QString printerDevice(const QString &port)
{
    static const QRegularExpression parallel(QStringLiteral("^\\s*lpt([1-3])\\s*:?\\s*$"),
                                             QRegularExpression::CaseInsensitiveOption);
    if (const auto match = parallel.match(port); match.hasMatch())
        return QStringLiteral("/dev/lp%1").arg(match.captured(1).toInt() - 1);
    return port.trimmed();
}

} // namespace quelvara::finance
