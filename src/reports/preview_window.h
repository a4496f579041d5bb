#pragma once

#include "reports/report_document.h"
#include "reports/report_output.h"

#include <QDialog>

class QAction;
class QLabel;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QSpinBox;
class QTimer;

namespace quelvara {

class PageView;

// The preview window: one page at a time, zoom, the page navigation, "Imprimir" and "Salvar PDF".
// It shows the first page at once and goes on laying out the rest in short slices between the
// window's events, to count the pages ("de 1.433" once known); a page further on is laid out when
// the person goes to it. "Cancelar" stops the counting; the pages remain reachable one by one.
// Printing and saving stream the pages, with the same bar and "Cancelar".
class PreviewWindow : public QDialog {
    Q_OBJECT
public:
    explicit PreviewWindow(ReportDocument document, QWidget *parent = nullptr);
    ~PreviewWindow() override;

    const ReportDocument &document() const { return m_document; }
    int currentPage() const { return m_current; } // from 0
    void showPage(int index);
    // Pages are still being laid out (counted, printed or saved).
    bool isWorking() const;

    QAction *printAction() const { return m_print; }
    QAction *savePdfAction() const { return m_savePdf; }
    QPushButton *cancelButton() const { return m_cancel; }
    PageView *pageView() const { return m_view; }
    // The "de N" beside the page number.
    QString pageCountText() const;

    // Writes the pages through `write` (a PDF, a printer) with the bar and "Cancelar" shown.
    bool writePages(const std::function<bool(const OutputProgress &)> &write);

Q_SIGNALS:
    void savePdfRequested();
    void pageCountKnown(int pages);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void done(int result) override;

private:
    void buildToolBar(QLayout *into);
    void buildStatus(QLayout *into);
    void layOutMore();
    void cancel();
    void showProgress(const QString &what, double share);
    void updateNavigation();
    void printOnChosenPrinter();

    ReportDocument m_document;
    int m_current = 0;
    enum class Fit { None, Width, Page } m_fit = Fit::Page;
    bool m_counting = true;
    bool m_writing = false;
    bool m_stopWriting = false;

    PageView *m_view = nullptr;
    QScrollArea *m_scroll = nullptr;
    QSpinBox *m_pageBox = nullptr;
    QLabel *m_pageCount = nullptr;
    QAction *m_first = nullptr;
    QAction *m_previous = nullptr;
    QAction *m_next = nullptr;
    QAction *m_last = nullptr;
    QAction *m_print = nullptr;
    QAction *m_savePdf = nullptr;
    QLabel *m_working = nullptr;
    QProgressBar *m_progress = nullptr;
    QPushButton *m_cancel = nullptr;
    QTimer *m_slices = nullptr;
};

} // namespace quelvara
