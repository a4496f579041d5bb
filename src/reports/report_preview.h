#pragma once

#include "reports/report_document.h"

#include <QString>

#include <QPointer>
#include <functional>
#include <optional>

class QAction;
class QWidget;

namespace quelvara {

class PreviewWindow;

// The print preview: pages, zoom, the print button (printer choice) and "Salvar PDF". A report laid
// out page by page (ReportDocument::paged) shows its first page at once; the window lays out the
// rest while it is open, and closing it gives back what its pages took.
//
//     ReportPreview preview(ReportDocument::paged(std::move(report)));
//     preview.exec(this);
class ReportPreview {
public:
    // Asks where to save the PDF; an empty answer saves nothing. The default asks with a file
    // dialog; whoever owns the user dialogs may put its own in.
    using PdfPathChooser = std::function<QString(QWidget *parent, const QString &suggestedName)>;

    explicit ReportPreview(ReportDocument document);
    ~ReportPreview();
    ReportPreview(const ReportPreview &) = delete;
    ReportPreview &operator=(const ReportPreview &) = delete;

    void setPdfPathChooser(PdfPathChooser chooser) { m_choosePdfPath = std::move(chooser); }
    // Tells the user a PDF could not be saved; the default shows a warning box.
    using ErrorReporter = std::function<void(QWidget *parent, const QString &message)>;
    void setErrorReporter(ErrorReporter reporter) { m_reportError = std::move(reporter); }

    // Shows the preview modally; returns when the user closes it.
    int exec(QWidget *parent = nullptr);

    // The preview window itself, built on first use, for showing it non-modally (and for tests).
    PreviewWindow *dialog(QWidget *parent = nullptr);
    QAction *savePdfAction() const;
    // The last "Salvar PDF" failure, empty when it went well.
    const QString &lastError() const { return m_lastError; }

    const ReportDocument &document() const { return *m_document; }

private:
    void savePdf();

    std::optional<ReportDocument> m_document;
    PdfPathChooser m_choosePdfPath;
    ErrorReporter m_reportError;
    // Owned by its parent window; deleted with this preview when the parent is still there.
    QPointer<PreviewWindow> m_dialog;
    QString m_lastError;
};

// Shows the report's preview modally: the usual way of a window's "Imprimir".
int showPreview(const ReportDocument &document, QWidget *parent = nullptr);

// Hands the memory freed by a closed preview back to the system (the C library otherwise keeps it
// for later allocations).
void releaseFreedMemory();

} // namespace quelvara
