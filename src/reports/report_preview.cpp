/*
 * Runs the preview window for a document and saves it as a PDF on request. ReportPreview makes its
 * PreviewWindow once and wires the window's save request to savePdf. When it goes, it frees the
 * window and the document and, on glibc, hands freed memory back to the system.
 */
#include "reports/report_preview.h"

#include "reports/preview_window.h"
#include "reports/report_output.h"

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace quelvara {

namespace {

QString askPdfPath(QWidget *parent, const QString &suggestedName)
{
    return QFileDialog::getSaveFileName(parent, QStringLiteral("Salvar PDF"), QDir::home().filePath(suggestedName),
                                        QStringLiteral("PDF (*.pdf)"));
}

void warn(QWidget *parent, const QString &message)
{
    QMessageBox::warning(parent, QStringLiteral("Salvar PDF"), message);
}

} // namespace

void releaseFreedMemory()
{
#if defined(__GLIBC__)
    // malloc_trim returns freed heap pages to the system after a large report is let go; on other
    // libraries nothing happens.
    malloc_trim(0);
#endif
}

ReportPreview::ReportPreview(ReportDocument document)
    : m_document(std::move(document))
    , m_choosePdfPath(askPdfPath)
    , m_reportError(warn)
{
}

ReportPreview::~ReportPreview()
{
    // The window goes first, since it holds its own copy of the document; only then does resetting
    // m_document let the pages go.
    delete m_dialog.data();
    m_document.reset();
    releaseFreedMemory();
}

PreviewWindow *ReportPreview::dialog(QWidget *parent)
{
    if (m_dialog)
        return m_dialog;
    m_dialog = new PreviewWindow(*m_document, parent);
    // With the dialog as context, the connection is dropped when the dialog is deleted.
    QObject::connect(m_dialog.data(), &PreviewWindow::savePdfRequested, m_dialog.data(), [this] { savePdf(); });
    return m_dialog.data();
}

QAction *ReportPreview::savePdfAction() const
{
    return m_dialog ? m_dialog->savePdfAction() : nullptr;
}

int ReportPreview::exec(QWidget *parent)
{
    return dialog(parent)->exec();
}

void ReportPreview::savePdf()
{
    m_lastError.clear();
    const QString title = m_document->title();
    const QString name = (title.isEmpty() ? QStringLiteral("relatorio") : title) + QStringLiteral(".pdf");
    QString path = m_choosePdfPath ? m_choosePdfPath(m_dialog.data(), name) : QString();
    if (path.isEmpty())
        return;
    if (!path.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive))
        path += QStringLiteral(".pdf");
    // writePages shows the bar and Cancelar while writePdf runs, and any reason for failing lands
    // in m_lastError.
    const bool written = m_dialog->writePages(
        [&](const OutputProgress &progress) { return writePdf(*m_document, path, &m_lastError, progress); });
    if (!written && m_reportError)
        m_reportError(m_dialog.data(), m_lastError);
}

int showPreview(const ReportDocument &document, QWidget *parent)
{
    ReportPreview preview(document);
    return preview.exec(parent);
}

} // namespace quelvara
