/*
 * A dialog that previews a report page by page while the document is still being paginated. A
 * zero-interval timer calls layOutMore, which advances pagination by slices of about kSliceMs, so
 * navigation, count and progress can change between slices; updateNavigation sets every control
 * from that state. Printing and PDF saving go through writePages, which processes events between
 * pages and stops when m_stopWriting is set by Cancel or by closing. While writing, pagination
 * waits: m_counting and m_writing are both read by isWorking and layOutMore.
 */
#include "reports/preview_window.h"

#include "domain/formats.h"
#include "reports/page_view.h"

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>

namespace quelvara {

namespace {
// Counting goes on in slices this long, so the window answers between two of them.
constexpr qint64 kSliceMs = 25;
// Each zoom step multiplies or divides by 1.25: 100% goes to 125% or 80%.
constexpr double kZoomStep = 1.25;
} // namespace

PreviewWindow::PreviewWindow(ReportDocument document, QWidget *parent)
    : QDialog(parent)
    , m_document(std::move(document))
{
    setObjectName(QStringLiteral("ReportPreview"));
    setWindowTitle(m_document.title().isEmpty() ? QStringLiteral("Visualizar impressão") : m_document.title());
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    buildToolBar(layout);
    m_view = new PageView(m_document.pageSetup());
    m_scroll = new QScrollArea(this);
    m_scroll->setWidget(m_view);
    m_scroll->setAlignment(Qt::AlignCenter);
    m_scroll->setBackgroundRole(QPalette::Dark);
    layout->addWidget(m_scroll, 1);
    buildStatus(layout);
    resize(900, 700);

    m_slices = new QTimer(this);
    m_slices->setInterval(0);
    connect(m_slices, &QTimer::timeout, this, &PreviewWindow::layOutMore);
    // The first page is shown before the count starts; it may be laid out on request.
    showPage(0);
    m_counting = !m_document.complete();
    if (m_counting)
        m_slices->start();
    updateNavigation();
}

PreviewWindow::~PreviewWindow() = default;

void PreviewWindow::buildToolBar(QLayout *into)
{
    auto *bar = new QToolBar(this);
    // Adds one toolbar action with its tooltip and connects it to the slot.
    const auto action = [&](const QString &text, const QString &tip, auto slot) {
        QAction *a = bar->addAction(text);
        a->setToolTip(tip);
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    m_first = action(QStringLiteral("|<"), QStringLiteral("Primeira página"), [this] { showPage(0); });
    m_previous = action(QStringLiteral("<"), QStringLiteral("Página anterior"), [this] { showPage(m_current - 1); });
    m_pageBox = new QSpinBox(bar);
    m_pageBox->setObjectName(QStringLiteral("Pagina"));
    m_pageBox->setRange(1, 1);
    // Without keyboard tracking, a typed number opens its page only once entered, not on every
    // digit.
    m_pageBox->setKeyboardTracking(false);
    connect(m_pageBox, &QSpinBox::valueChanged, this, [this](int value) {
        // Setting the value back from updateNavigation would otherwise reopen the current page.
        if (value - 1 != m_current)
            showPage(value - 1);
    });
    bar->addWidget(m_pageBox);
    m_pageCount = new QLabel(bar);
    m_pageCount->setObjectName(QStringLiteral("Paginas"));
    bar->addWidget(m_pageCount);
    m_next = action(QStringLiteral(">"), QStringLiteral("Próxima página"), [this] { showPage(m_current + 1); });
    m_last = action(QStringLiteral(">|"), QStringLiteral("Última página"), [this] { showPage(m_document.pageCount() - 1); });
    bar->addSeparator();
    action(QStringLiteral("-"), QStringLiteral("Reduzir"), [this] {
        m_fit = Fit::None;
        m_view->setZoom(m_view->zoom() / kZoomStep);
    });
    action(QStringLiteral("+"), QStringLiteral("Ampliar"), [this] {
        m_fit = Fit::None;
        m_view->setZoom(m_view->zoom() * kZoomStep);
    });
    action(QStringLiteral("Largura"), QStringLiteral("Ajustar à largura"), [this] {
        // The chosen fit is remembered so that resizeEvent fits again; the 8-pixel margin keeps
        // the scroll bars from showing.
        m_fit = Fit::Width;
        m_view->setZoom(m_view->zoomForWidth(m_scroll->viewport()->width() - 8));
    });
    action(QStringLiteral("Página inteira"), QStringLiteral("Mostrar a página inteira"), [this] {
        m_fit = Fit::Page;
        m_view->setZoom(m_view->zoomForPage(m_scroll->viewport()->size() - QSize(8, 8)));
    });
    bar->addSeparator();
    m_print = action(QStringLiteral("Imprimir"), QStringLiteral("Imprimir as páginas"), [this] { printOnChosenPrinter(); });
    m_savePdf = action(QStringLiteral("Salvar PDF"), QStringLiteral("Salvar as páginas em um arquivo PDF"),
                       [this] { Q_EMIT savePdfRequested(); });
    into->addWidget(bar);
}

void PreviewWindow::buildStatus(QLayout *into)
{
    auto *status = new QHBoxLayout;
    status->setContentsMargins(6, 2, 6, 4);
    m_working = new QLabel(this);
    m_progress = new QProgressBar(this);
    m_progress->setMaximumWidth(300);
    m_cancel = new QPushButton(QStringLiteral("Cancelar"), this);
    m_cancel->setObjectName(QStringLiteral("BtCancelar"));
    // Not auto-default, so Enter in the page box does not press Cancelar.
    m_cancel->setAutoDefault(false);
    connect(m_cancel, &QPushButton::clicked, this, &PreviewWindow::cancel);
    status->addWidget(m_working);
    status->addWidget(m_progress);
    status->addWidget(m_cancel);
    status->addStretch();
    // `into` must be a box layout; the constructor passes a QVBoxLayout.
    static_cast<QBoxLayout *>(into)->addLayout(status);
}

bool PreviewWindow::isWorking() const
{
    return m_counting || m_writing;
}

void PreviewWindow::showPage(int index)
{
    // Before the count is complete, an index past the known pages is still asked for, since it may
    // be laid out now.
    if (index < 0 || (m_document.complete() && index >= m_document.pageCount()))
        return;
    std::shared_ptr<const LayoutPage> page = m_document.page(index);
    if (!page) { // past the last page: the count is known now
        updateNavigation();
        return;
    }
    m_current = index;
    m_view->setPage(std::move(page));
    updateNavigation();
}

void PreviewWindow::layOutMore()
{
    // writePages processes events, so this timer can fire while pages are written; pagination then
    // waits, and the document is not advanced during the writing.
    if (m_writing)
        return;
    // True once every page is laid out; the count is then final.
    const bool done = m_document.advance(kSliceMs);
    if (done) {
        m_counting = false;
        m_slices->stop();
        Q_EMIT pageCountKnown(m_document.pageCount());
    }
    updateNavigation();
}

void PreviewWindow::cancel()
{
    if (m_writing) {
        // The writing stops at its next page, when the progress callback reads the flag.
        m_stopWriting = true;
        return;
    }
    // The document stays incomplete, so the count keeps reading "ou mais".
    m_counting = false;
    m_slices->stop();
    updateNavigation();
}

void PreviewWindow::showProgress(const QString &what, double share)
{
    m_working->setText(what);
    // A negative share shows a busy bar without a value; otherwise 0.375 becomes 375 of 1000.
    if (share < 0) {
        m_progress->setRange(0, 0);
    } else {
        m_progress->setRange(0, 1000);
        m_progress->setValue(int(share * 1000));
    }
}

QString PreviewWindow::pageCountText() const
{
    const QString count = numberText(m_document.pageCount());
    if (m_document.complete())
        return QStringLiteral("de %1").arg(count);
    return QStringLiteral("de %1 ou mais").arg(count);
}

void PreviewWindow::updateNavigation()
{
    const bool complete = m_document.complete();
    // At least 1, so an empty report still shows page 1 of 1.
    const int known = std::max(1, m_document.pageCount());
    {
        // Blocked so that setting the range and value does not call showPage.
        const QSignalBlocker quiet(m_pageBox);
        // While counting, one page past the current one can be typed: current index 11 of 12 known
        // allows 13.
        m_pageBox->setMaximum(complete ? known : std::max(known, m_current + 2));
        m_pageBox->setValue(m_current + 1);
    }
    m_pageCount->setText(pageCountText());
    m_first->setEnabled(m_current > 0);
    m_previous->setEnabled(m_current > 0);
    // While counting, "next" stays on after the last known page, as more may come.
    m_next->setEnabled(!complete || m_current + 1 < known);
    m_last->setEnabled(complete && m_current + 1 < known);
    const bool busy = isWorking();
    m_working->setVisible(busy);
    m_progress->setVisible(busy);
    m_cancel->setVisible(busy);
    m_print->setEnabled(!m_writing);
    m_savePdf->setEnabled(!m_writing);
    // While writing, the writer's own progress text is left shown.
    if (m_counting && !m_writing)
        showProgress(QStringLiteral("Paginando: %1 páginas").arg(numberText(m_document.pageCount())),
                     m_document.progress());
}

bool PreviewWindow::writePages(const std::function<bool(const OutputProgress &)> &write)
{
    m_writing = true;
    m_stopWriting = false;
    updateNavigation();
    // Unknown when pagination is incomplete, which gives a busy bar; with 30 pages, page 12 shows
    // 0.4.
    const int known = m_document.complete() ? m_document.pageCount() : -1;
    const bool written = write([this, known](int pages) {
        showProgress(QStringLiteral("Página %1").arg(numberText(pages)), known > 0 ? double(pages) / known : -1.0);
        QApplication::processEvents(); // the window stays painted and "Cancelar" answers
        // Returning false asks the writer to stop.
        return !m_stopWriting;
    });
    m_writing = false;
    updateNavigation();
    return written;
}

void PreviewWindow::printOnChosenPrinter()
{
    QPrinter printer(QPrinter::HighResolution);
    // The printer is set from the report before the dialog, so the dialog opens with those
    // settings; a cancelled dialog prints nothing.
    configurePrinter(printer, m_document);
    QPrintDialog choose(&printer, this);
    if (choose.exec() != QDialog::Accepted)
        return;
    writePages([&](const OutputProgress &progress) { return print(m_document, printer, nullptr, progress); });
}

void PreviewWindow::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    // The scroll area takes its new size after the window (on the first showing, well after):
    // the page is fitted to the room it has then.
    QTimer::singleShot(0, this, [this] {
        if (m_fit == Fit::Width)
            m_view->setZoom(m_view->zoomForWidth(m_scroll->viewport()->width() - 8));
        else if (m_fit == Fit::Page)
            m_view->setZoom(m_view->zoomForPage(m_scroll->viewport()->size() - QSize(8, 8)));
    });
}

void PreviewWindow::done(int result)
{
    // Closing while pages are written stops the writing too.
    m_stopWriting = true;
    m_slices->stop();
    m_counting = false;
    QDialog::done(result);
}

} // namespace quelvara
