#include "reports/report_output.h"

#include "reports/report_renderer.h"

#include <QFileInfo>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>

namespace quelvara {

namespace {

void setError(QString *error, const QString &message)
{
    if (error)
        *error = message;
}

} // namespace

bool writePdf(const ReportLayout &layout, const QString &path, QString *error)
{
    if (layout.pages.empty()) {
        setError(error, QStringLiteral("o relatório não tem páginas"));
        return false;
    }
    QPdfWriter writer(path);
    writer.setResolution(1200);
    writer.setPageLayout(layout.page.pageLayout());
    writer.setTitle(layout.title);
    writer.setCreator(QStringLiteral("Quelvara"));
    QPainter painter;
    if (!painter.begin(&writer)) {
        setError(error, QStringLiteral("não consegui gravar o arquivo %1").arg(QFileInfo(path).fileName()));
        return false;
    }
    renderer::paintPages(painter, writer, layout);
    if (!painter.end()) {
        setError(error, QStringLiteral("não consegui gravar o arquivo %1").arg(QFileInfo(path).fileName()));
        return false;
    }
    return true;
}

void configurePrinter(QPrinter &printer, const ReportLayout &layout)
{
    printer.setFullPage(true);
    printer.setPageLayout(layout.page.pageLayout());
    printer.setDocName(layout.title.isEmpty() ? QStringLiteral("Quelvara") : layout.title);
}

bool print(const ReportLayout &layout, QPrinter &printer, QString *error)
{
    configurePrinter(printer, layout);
    QPainter painter;
    if (!painter.begin(&printer)) {
        setError(error, QStringLiteral("não consegui imprimir em %1").arg(printer.printerName()));
        return false;
    }
    renderer::paintPages(painter, printer, layout, printer.pageRanges());
    return painter.end();
}

bool printOnDefaultPrinter(const ReportLayout &layout, QString *error)
{
    const QPrinterInfo station = QPrinterInfo::defaultPrinter();
    if (station.isNull()) {
        setError(error, QStringLiteral("nenhuma impressora padrão está configurada nesta estação"));
        return false;
    }
    QPrinter printer(station, QPrinter::HighResolution);
    return print(layout, printer, error);
}

} // namespace quelvara
