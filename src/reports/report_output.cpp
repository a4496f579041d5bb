#include "reports/report_output.h"

#include "reports/pdf_file.h"
#include "reports/report_renderer.h"

#include <QFile>
#include <QFileInfo>
#include <QPageRanges>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>

#include <optional>

namespace quelvara {

namespace {

void setError(QString *error, const QString &message)
{
    if (error)
        *error = message;
}

const QString Stopped = QStringLiteral("a impressão foi cancelada");

// The next page from index on that the ranges (numbered from 1; empty: every page) want, laid out;
// index moves past it. Nothing when no wanted page is left.
std::shared_ptr<const LayoutPage> nextWantedPage(const ReportDocument &document, const QPageRanges &ranges, int &index)
{
    for (; ranges.isEmpty() || index < ranges.lastPage(); ++index)
        if (ranges.isEmpty() || ranges.contains(index + 1))
            return document.page(index++);
    return nullptr;
}

// Lays out, paints and lets go of one page after the other. The painter is begun on the device
// only once the first page is known, so that a report without pages leaves no file behind.
enum class Streamed { Written, NoPages, DeviceRefused, Stopped, UnembeddableFont };

Streamed stream(const ReportDocument &document, QPagedPaintDevice &device, QPainter &painter, const QPageRanges &ranges,
                const OutputProgress &progress)
{
    int written = 0;
    int index = 0;
    while (const std::shared_ptr<const LayoutPage> page = nextWantedPage(document, ranges, index)) {
        if (written == 0) {
            if (!painter.begin(&device))
                return Streamed::DeviceRefused;
        } else {
            device.newPage();
        }
        renderer::paintPage(painter, *page);
        ++written;
        if (progress && !progress(written)) {
            painter.end();
            return Streamed::Stopped;
        }
    }
    return written == 0 ? Streamed::NoPages : Streamed::Written;
}

// Writes the pages (all, or those in the ranges, numbered from 1) into a PDF file of our own.
Streamed writePdfPages(const ReportDocument &document, const QString &path, const QPageRanges &ranges, QString *error,
                       const OutputProgress &progress)
{
    const QString cannotWrite = QStringLiteral("não consegui gravar o arquivo %1").arg(QFileInfo(path).fileName());
    // The file is begun only once the first page is known, so that a report without pages leaves
    // no file behind; pages are laid out, written and let go one by one.
    const QSizeF paper = document.pageSetup().paper();
    std::optional<PdfFile> pdf;
    int index = 0;
    while (const std::shared_ptr<const LayoutPage> page = nextWantedPage(document, ranges, index)) {
        if (!pdf) {
            pdf.emplace(path);
            if (!pdf->open(document.title(), QStringLiteral("Quelvara"))) {
                setError(error, cannotWrite);
                return Streamed::DeviceRefused;
            }
        }
        renderer::writePage(*pdf, *page, paper);
        if (pdf->metUnembeddableFont()) {
            pdf->discard();
            return Streamed::UnembeddableFont;
        }
        if (progress && !progress(pdf->pageCount())) {
            pdf->discard(); // half a report is no report
            setError(error, Stopped);
            return Streamed::Stopped;
        }
    }
    if (!pdf)
        return Streamed::NoPages;
    if (!pdf->finish()) {
        pdf->discard();
        setError(error, cannotWrite);
        return Streamed::DeviceRefused;
    }
    return Streamed::Written;
}

// The same file through Qt's own PDF engine, slower but able to embed any face the station has:
// for reports printed in a face whose outlines our writer cannot embed.
Streamed writeQtPdf(const ReportDocument &document, const QString &path, const QPageRanges &ranges, QString *error,
                    const OutputProgress &progress)
{
    QPdfWriter writer(path);
    writer.setResolution(1200);
    writer.setPageLayout(document.pageSetup().pageLayout());
    writer.setTitle(document.title());
    writer.setCreator(QStringLiteral("Quelvara"));
    QPainter painter;
    const Streamed result = stream(document, writer, painter, ranges, progress);
    if (result == Streamed::Stopped) {
        QFile::remove(path); // half a report is no report
        setError(error, Stopped);
    } else if (result == Streamed::Written && !painter.end()) {
        setError(error, QStringLiteral("não consegui gravar o arquivo %1").arg(QFileInfo(path).fileName()));
        return Streamed::DeviceRefused;
    }
    return result;
}

Streamed writeAnyPdf(const ReportDocument &document, const QString &path, const QPageRanges &ranges, QString *error,
                     const OutputProgress &progress)
{
    const Streamed result = writePdfPages(document, path, ranges, error, progress);
    return result == Streamed::UnembeddableFont ? writeQtPdf(document, path, ranges, error, progress) : result;
}

} // namespace

bool writePdf(const ReportDocument &document, const QString &path, QString *error, const OutputProgress &progress)
{
    switch (writeAnyPdf(document, path, {}, error, progress)) {
    case Streamed::Written:
        return true;
    case Streamed::NoPages:
        setError(error, QStringLiteral("o relatório não tem páginas"));
        return false;
    default:
        return false;
    }
}

void configurePrinter(QPrinter &printer, const ReportDocument &document)
{
    printer.setFullPage(true);
    printer.setPageLayout(document.pageSetup().pageLayout());
    printer.setDocName(document.title().isEmpty() ? QStringLiteral("Quelvara") : document.title());
}

bool print(const ReportDocument &document, QPrinter &printer, QString *error, const OutputProgress &progress)
{
    configurePrinter(printer, document);
    // "Print to file" as PDF is the same file as "Salvar PDF".
    if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty())
        switch (writeAnyPdf(document, printer.outputFileName(), printer.pageRanges(), error, progress)) {
        case Streamed::Written:
        case Streamed::NoPages:
            return true;
        default:
            return false;
        }
    QPainter painter;
    switch (stream(document, printer, painter, printer.pageRanges(), progress)) {
    case Streamed::Written:
        return painter.end();
    case Streamed::NoPages:
        return true;
    case Streamed::DeviceRefused:
        setError(error, QStringLiteral("não consegui imprimir em %1").arg(printer.printerName()));
        return false;
    case Streamed::Stopped:
        setError(error, Stopped);
        return false;
    }
    return false;
}

bool printOnDefaultPrinter(const ReportDocument &document, QString *error)
{
    const QPrinterInfo station = QPrinterInfo::defaultPrinter();
    if (station.isNull()) {
        setError(error, QStringLiteral("nenhuma impressora padrão está configurada nesta estação"));
        return false;
    }
    QPrinter printer(station, QPrinter::HighResolution);
    return print(document, printer, error);
}

} // namespace quelvara
