/*
 * Prints plain text lines, either straight to a printer device or as report pages. writeToDevice
 * encodes every line and writes them in one go, while linesReport stacks the lines as text items,
 * one line height apart, on as many pages as needed.
 */
#include "reports/line_printing.h"

#include "reports/text_metrics.h"
#include "reports/windows1252.h"

#include <QFile>

namespace quelvara::lineprinting {

bool writeToDevice(const QStringList &lines, const QString &devicePath, QString *error, Encoding encoding)
{
    QByteArray bytes;
    for (const QString &line : lines) {
        // Each line ends with CR LF, in UTF-8 or in Windows-1252.
        bytes += encoding == Encoding::Utf8 ? line.toUtf8() : windows1252::encode(line);
        bytes += "\r\n";
    }
    QFile device(devicePath);
    // The device is truncated and written unbuffered, so the bytes go out as one write.
    if (devicePath.isEmpty() || !device.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)) {
        if (error)
            *error = devicePath.isEmpty() ? QStringLiteral("nenhuma porta de impressora informada") : device.errorString();
        return false;
    }
    // A short write counts as failure.
    if (device.write(bytes) != bytes.size()) {
        if (error)
            *error = device.errorString();
        return false;
    }
    device.close();
    return true;
}

Options receiptOptions(const QString &title)
{
    Options options;
    options.title = title;
    // A 150 by 150 page, with margins only at left and right.
    options.page = PageSetup::custom(150.0, 150.0, QMarginsF(10.0, 0.0, 10.0, 0.0));
    return options;
}

ReportLayout linesReport(const QStringList &lines, const Options &options)
{
    ReportLayout layout;
    layout.title = options.title;
    layout.page = options.page;
    const QRectF content = options.page.contentRect();
    // "Xg" gives a height that covers both tall letters and descenders.
    const double lineHeight = metrics::textSize(QStringLiteral("Xg"), options.style).height();
    layout.pages.emplace_back();
    double y = content.top();
    int onPage = 0;
    for (const QString &line : lines) {
        // A new page starts only when the current one already holds a line, so even a line taller
        // than the page is placed.
        if (y + lineHeight > content.bottom() + 1e-6 && onPage > 0) {
            layout.pages.emplace_back();
            y = content.top();
            onPage = 0;
        }
        ++onPage;
        // Blank lines still take their height but add no item.
        if (!line.isEmpty())
            layout.pages.back().items.emplace_back(
                TextItem{QRectF(content.left(), y, content.width(), lineHeight), line, options.style});
        y += lineHeight;
    }
    return layout;
}

} // namespace quelvara::lineprinting
