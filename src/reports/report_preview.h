#pragma once

#include "reports/report_layout.h"

#include <QString>

#include <QPointer>
#include <functional>
#include <memory>

class QAction;
class QPrinter;
class QPrintPreviewDialog;
class QWidget;

namespace quelvara {

// The print preview: pages, zoom, the print button (printer choice) and "Salvar PDF".
//
//     ReportPreview preview(report.layout());
//     preview.exec(this);
class ReportPreview {
public:
    // Asks where to save the PDF; an empty answer saves nothing. The default asks with a file
    // dialog; whoever owns the user dialogs may put its own in.
    using PdfPathChooser = std::function<QString(QWidget *parent, const QString &suggestedName)>;

    explicit ReportPreview(ReportLayout layout);
    ~ReportPreview();

    void setPdfPathChooser(PdfPathChooser chooser) { m_choosePdfPath = std::move(chooser); }
    // Tells the user a PDF could not be saved; the default shows a warning box.
    using ErrorReporter = std::function<void(QWidget *parent, const QString &message)>;
    void setErrorReporter(ErrorReporter reporter) { m_reportError = std::move(reporter); }

    // Shows the preview modally; returns when the user closes it.
    int exec(QWidget *parent = nullptr);

    // The preview window itself, built on first use, for showing it non-modally (and for tests).
    QPrintPreviewDialog *dialog(QWidget *parent = nullptr);
    QAction *savePdfAction() const { return m_savePdf; }
    // The last "Salvar PDF" failure, empty when it went well.
    const QString &lastError() const { return m_lastError; }

    const ReportLayout &layout() const { return m_layout; }

private:
    void savePdf();

    ReportLayout m_layout;
    PdfPathChooser m_choosePdfPath;
    ErrorReporter m_reportError;
    std::unique_ptr<QPrinter> m_printer;
    // Owned by its parent window; deleted with this preview when the parent is still there.
    QPointer<QPrintPreviewDialog> m_dialog;
    QAction *m_savePdf = nullptr;
    QString m_lastError;
};

// Shows the report's preview modally: the usual way of a window's "Imprimir".
int showPreview(const ReportLayout &layout, QWidget *parent = nullptr);

} // namespace quelvara
