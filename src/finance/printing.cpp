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
    outputs.preview = [](const ReportLayout &layout, QWidget *parent) { showPreview(layout, parent); };
    outputs.printWithPrinterChoice = [](const ReportLayout &layout, QWidget *parent) {
        QPrinter printer(QPrinter::HighResolution);
        configurePrinter(printer, layout);
        QPrintDialog dialog(&printer, parent);
        if (dialog.exec() == QDialog::Accepted)
            print(layout, printer);
    };
    outputs.printOnDefault = [](const ReportLayout &layout, QWidget *) { printOnDefaultPrinter(layout); };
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
