#include "reports/report_preview.h"

#include "reports/report_output.h"
#include "reports/report_renderer.h"

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QToolBar>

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

ReportPreview::ReportPreview(ReportLayout layout)
    : m_layout(std::move(layout))
    , m_choosePdfPath(askPdfPath)
    , m_reportError(warn)
{
}

// The dialog goes before the printer it shows.
ReportPreview::~ReportPreview()
{
    delete m_dialog.data();
}

QPrintPreviewDialog *ReportPreview::dialog(QWidget *parent)
{
    if (m_dialog)
        return m_dialog;
    m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    configurePrinter(*m_printer, m_layout);
    m_dialog = new QPrintPreviewDialog(m_printer.get(), parent);
    m_dialog->setWindowTitle(m_layout.title.isEmpty() ? QStringLiteral("Visualizar impressão") : m_layout.title);
    QObject::connect(m_dialog.data(), &QPrintPreviewDialog::paintRequested, m_dialog.data(), [this](QPrinter *printer) {
        // The print dialog may have changed the paper; the report keeps its own.
        configurePrinter(*printer, m_layout);
        QPainter painter(printer);
        renderer::paintPages(painter, *printer, m_layout, printer->pageRanges());
    });
    m_savePdf = new QAction(QStringLiteral("Salvar PDF"), m_dialog.data());
    m_savePdf->setToolTip(QStringLiteral("Salvar as páginas em um arquivo PDF"));
    QObject::connect(m_savePdf, &QAction::triggered, m_dialog.data(), [this] { savePdf(); });
    if (QToolBar *toolbar = m_dialog->findChild<QToolBar *>()) {
        toolbar->addSeparator();
        toolbar->addAction(m_savePdf);
    } else {
        m_dialog->addAction(m_savePdf);
    }
    return m_dialog.data();
}

int ReportPreview::exec(QWidget *parent)
{
    return dialog(parent)->exec();
}

void ReportPreview::savePdf()
{
    m_lastError.clear();
    const QString name = (m_layout.title.isEmpty() ? QStringLiteral("relatorio") : m_layout.title) + QStringLiteral(".pdf");
    QString path = m_choosePdfPath ? m_choosePdfPath(m_dialog.data(), name) : QString();
    if (path.isEmpty())
        return;
    if (!path.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive))
        path += QStringLiteral(".pdf");
    if (!writePdf(m_layout, path, &m_lastError) && m_reportError)
        m_reportError(m_dialog.data(), m_lastError);
}

int showPreview(const ReportLayout &layout, QWidget *parent)
{
    ReportPreview preview(layout);
    return preview.exec(parent);
}

} // namespace quelvara
