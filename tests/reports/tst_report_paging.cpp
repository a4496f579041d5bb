// A report laid out a page at a time: the pages are those of the whole layout, asked for in any
// order; the preview shows the first page before the last row is read, counts the rest between
// its events and can be cancelled; PDFs are written page by page.

#include "report_test_support.h"

#include "reports/memory_rows.h"
#include "reports/page_view.h"
#include "reports/preview_window.h"
#include "reports/report.h"
#include "reports/report_output.h"
#include "reports/report_pager.h"

#include <QAction>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace quelvara;
using namespace quelvara::testing;

namespace {

// Rows in memory that remember the furthest row read.
class CountingRows final : public RowSource {
public:
    // Builds count rows numbered 1 to count in the columns Codigo, Nome and Notas; with 600 rows
    // the long note falls on rows 97, 194, 291, 388, 485 and 582, six notes in all.
    explicit CountingRows(int count)
        : m_rows({QStringLiteral("Codigo"), QStringLiteral("Nome"), QStringLiteral("Notas")})
    {
        for (int i = 1; i <= count; ++i) {
            // Every 97th patient has a note long enough to run over a page.
            const QString notes = i % 97 == 0 ? QStringLiteral("Evolução do tratamento, sessão após sessão. ").repeated(160)
                                              : QString();
            m_rows.append({i, QStringLiteral("PACIENTE NÚMERO %1").arg(i), notes});
        }
    }
    void first() override { m_rows.first(); }
    // Only next() raises the mark, and never lowers it, so seeking back with seek() or first() to
    // lay a page out again leaves furthest() at the deepest row any forward read has reached.
    void next() override
    {
        m_rows.next();
        m_furthest = std::max(m_furthest, qint64(m_rows.position()));
    }
    bool eof() const override { return m_rows.eof(); }
    QVariant value(const QString &column) const override { return m_rows.value(column); }
    void seek(qint64 position) override { m_rows.seek(position); }
    qint64 size() const override { return m_rows.size(); }

    qint64 furthest() const { return m_furthest; }

private:
    MemoryRows m_rows;
    // Stays 0 until the first next(), even after first() has been called.
    qint64 m_furthest = 0;
};

// A list of patients: a title on the first page, a framed line per patient with a note that grows
// and breaks across pages, page numbers at the foot, a closing line.
Report patientList(RowSource *rows)
{
    Report report(PageSetup::a4Portrait(10.0), QStringLiteral("Pacientes"));
    report.setRows(rows);
    report.setTitle(Band(BandKind::Title, 12.0, QStringLiteral("titulo")))
        .addText(QPointF(0, 2), QStringLiteral("Lista de pacientes"), TextStyle::verdana(12, true));
    report.setColumnHeader(Band(BandKind::ColumnHeader, 6.0, QStringLiteral("colunas")))
        .addText(QPointF(2, 1), QStringLiteral("Código"), TextStyle::verdana(8, true));
    // The rich text takes its content from the Notas column through field(), so most detail bands
    // carry an empty note, and only every 97th row's note is long enough to break across pages.
    Band &detail = report.setDetail(Band(BandKind::Detail, 9.0, QStringLiteral("paciente")));
    detail.setFrame(FrameBottom);
    detail.addField(QPointF(2, 1), QStringLiteral("Codigo"), TextStyle::verdana(8));
    detail.addField(QPointF(20, 1), QStringLiteral("Nome"), TextStyle::verdana(8, true));
    detail.addRichText(QRectF(20, 5, 160, 3), field(QStringLiteral("Notas")), TextStyle::verdana(9));
    report.setSummary(Band(BandKind::Summary, 10.0, QStringLiteral("fim")))
        .addText(QPointF(2, 2), QStringLiteral("Fim da lista"), TextStyle::verdana(8, true));
    report.setPageFooter(Band(BandKind::PageFooter, 7.0, QStringLiteral("rodape")))
        .addValue(QRectF(150, 1, 40, 0), [](const BandContext &c) { return QStringLiteral("Página %1").arg(c.page); },
                  TextStyle::verdana(8).aligned(Qt::AlignRight));
    return report;
}

// What a page draws, item by item, in a form two pages can be compared by.
QStringList drawn(const LayoutPage &page)
{
    QStringList out;
    // Three decimals, so positions that differ by less than half a thousandth compare equal, while
    // any larger drift changes the string.
    const auto box = [](const QRectF &r) {
        return QStringLiteral("%1,%2,%3,%4").arg(r.left(), 0, 'f', 3).arg(r.top(), 0, 'f', 3).arg(r.width(), 0, 'f', 3).arg(r.height(), 0, 'f', 3);
    };
    // Items keep their page order, so the lists differ if the same items come out in another
    // order.
    for (const LayoutItem &item : page.items) {
        // Texts are compared by box and string, and rich text by the part visible on this page.
        // Any other kind is compared only by its variant alternative and its bounds, which catches
        // a frame line that has moved.
        if (const auto *text = std::get_if<TextItem>(&item))
            out << QStringLiteral("text %1 %2").arg(box(text->rect), text->text);
        else if (const auto *rich = std::get_if<RichTextItem>(&item))
            out << QStringLiteral("rich %1 %2").arg(box(rich->rect), rich->visibleText());
        else
            out << QStringLiteral("item %1 %2").arg(item.index()).arg(box(boundsOf(item)));
    }
    return out;
}

} // namespace

class TestReportPaging : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Only the PDF test writes into this directory, but the check runs once before every test.
        QVERIFY(m_dir.isValid());
    }

    void pagesAreThoseOfTheWholeLayout_data()
    {
        QTest::addColumn<QString>("order");
        QTest::newRow("in order") << QStringLiteral("forward");
        QTest::newRow("last to first") << QStringLiteral("backward");
        QTest::newRow("jumping about") << QStringLiteral("jumps");
    }

    void pagesAreThoseOfTheWholeLayout()
    {
        QFETCH(QString, order);
        CountingRows rows(600);
        const Report report = patientList(&rows);
        const ReportLayout whole = report.layout();
        const int count = whole.pageCount();
        // With more than 20 pages, every index in the jumping list is in range and most are
        // distinct. For example, count 21 gives count / 2 = 10, count - 2 = 19 and count - 1 = 20.
        QVERIFY2(count > 20, "the list must run over many pages");
        QList<int> pages;
        // Backward order with count 25 asks for 24 first and 0 last.
        for (int i = 0; i < count; ++i)
            pages << (order == u"backward" ? count - 1 - i : i);
        if (order == u"jumps")
            pages = {5, 0, count - 1, 6, 7, 2, count / 2, 1, count - 2, 3};
        // The pager works on its own from the same report, so each page it returns must match the
        // one the whole layout made, whatever page was asked for before it.
        ReportPager pager(report);
        for (int index : pages) {
            const auto page = pager.page(index);
            QVERIFY2(page, qPrintable(QStringLiteral("page %1").arg(index)));
            QCOMPARE(drawn(*page), drawn(whole.pages[size_t(index)]));
        }
        // One past the last page returns nothing. Each order above has asked for page count - 1,
        // so the pager has met the end and reports the same total as the whole layout.
        QVERIFY(!pager.page(count));
        QVERIFY(pager.complete());
        QCOMPARE(pager.pageCount(), count);
    }

    void countingKeepsNoPageAndFindsTheCount()
    {
        CountingRows rows(600);
        const Report report = patientList(&rows);
        const int count = report.layout().pageCount();
        ReportPager pager(report);
        // Asking for page 3 starts the pager before any counting is done.
        QVERIFY(pager.page(3));
        QElapsedTimer clock;
        clock.start();
        // Each call gets a budget of about 5 ms from now and returns true once the count is known.
        // Until then, progress must stay at 0 or above and below 1.
        while (!pager.advance(clock, clock.elapsed() + 5)) {
            QVERIFY(pager.progress() >= 0.0 && pager.progress() < 1.0);
        }
        QCOMPARE(pager.pageCount(), count);
        // Progress reaches exactly 1.0 only once the count is known.
        QCOMPARE(pager.progress(), 1.0);
        // A page is still there after the count, laid out again from the page before it.
        const auto last = pager.page(count - 1);
        QVERIFY(last);
        QCOMPARE(drawn(*last), drawn(report.layout().pages.back()));
    }

    void firstPageShowsBeforeTheLastRowIsRead()
    {
        // 20000 rows make a layout far longer than the first page, so reading all of them before
        // showing anything would fail the check below.
        CountingRows rows(20000);
        PreviewWindow window(ReportDocument::paged(patientList(&rows)));
        window.show();
        QVERIFY(window.pageView()->page());
        QCOMPARE(window.currentPage(), 0);
        // The first page must be on screen after fewer than 200 rows have been read.
        QVERIFY2(rows.furthest() < 200, qPrintable(QString::number(rows.furthest())));
        QVERIFY(window.isWorking());
        // While the count is unknown, the page count text ends in "ou mais".
        QVERIFY(window.pageCountText().endsWith(QStringLiteral("ou mais")));
        QVERIFY(window.cancelButton()->isVisible());
        // The rest is counted between the window's events, and the count shows once known.
        QTRY_VERIFY_WITH_TIMEOUT(!window.isWorking(), 120000);
        // Once the count is done, every row has been read.
        QCOMPARE(rows.furthest(), qint64(20000));
        QCOMPARE(window.pageCountText(), QStringLiteral("de %1").arg(window.document().pageCount()));
        QVERIFY(!window.cancelButton()->isVisible());
    }

    // "Página inteira", as the window opens: the first page fits the room the window gives it.
    void theFirstPageFillsTheWindowAsItOpens()
    {
        CountingRows rows(500);
        PreviewWindow window(ReportDocument::paged(patientList(&rows)));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QWidget *room = window.pageView()->parentWidget();
        // QTRY is needed because the zoom is fitted only after the window is exposed. The room is
        // the parent widget's size less 8 pixels each way.
        QTRY_COMPARE(window.pageView()->zoom(), window.pageView()->zoomForPage(room->size() - QSize(8, 8)));
        // Checks that the fit gives a readable zoom and not a tiny one.
        QVERIFY(window.pageView()->zoom() > 0.3);
    }

    void aPreviewBeingLaidOutCanBeCancelled()
    {
        // 50000 rows keep the window busy well past the 50 ms wait.
        CountingRows rows(50000);
        PreviewWindow window(ReportDocument::paged(patientList(&rows)));
        window.show();
        QTest::qWait(50);
        QVERIFY(window.isWorking());
        QTest::mouseClick(window.cancelButton(), Qt::LeftButton);
        // The click stops the work at once, before any more events are processed.
        QVERIFY(!window.isWorking());
        QVERIFY(!window.document().complete());
        const qint64 read = rows.furthest();
        QVERIFY(read < 50000);
        // Waiting 100 ms gives any pending timer or event the chance to read more rows, and the
        // next line shows none did.
        QTest::qWait(100);
        QCOMPARE(rows.furthest(), read); // nothing more is laid out
        // The pages stay reachable one by one.
        const int known = window.document().pageCount();
        // Two pages past the known count are laid out on demand. isWorking() stays false, so going
        // to a page does not restart the count.
        window.showPage(known + 2);
        QCOMPARE(window.currentPage(), known + 2);
        QVERIFY(window.pageView()->page());
        QVERIFY(!window.isWorking());
    }

    void pdfIsWrittenPageByPageAsTheWholeLayoutWouldBe()
    {
        CountingRows rows(300);
        const Report report = patientList(&rows);
        const QString whole = m_dir.filePath(QStringLiteral("inteiro.pdf"));
        const QString paged = m_dir.filePath(QStringLiteral("paginado.pdf"));
        QString error;
        QVERIFY2(writePdf(report.layout(), whole, &error), qPrintable(error));
        int written = 0;
        // writePdf passes the number of pages written so far, and returning true lets it go on, so
        // written ends up holding the last value, which must equal the page total.
        QVERIFY2(writePdf(ReportDocument::paged(patientList(&rows)), paged, &error, [&written](int pages) {
            written = pages;
            return true;
        }),
                 qPrintable(error));
        std::vector<PdfPage> wholePages, pagedPages;
        const auto expected = pdfWords(whole, &wholePages);
        const auto found = pdfWords(paged, &pagedPages);
        QCOMPARE(pagedPages.size(), wholePages.size());
        QCOMPARE(written, int(wholePages.size()));
        QCOMPARE(found.size(), expected.size());
        for (size_t i = 0; i < found.size(); ++i) {
            QCOMPARE(found[i].page, expected[i].page);
            QCOMPARE(found[i].text, expected[i].text);
            // Word top-lefts may differ by less than 0.01 in the units pdfWords reports.
            QVERIFY(QLineF(found[i].box.topLeft(), expected[i].box.topLeft()).length() < 0.01);
        }
    }

    void aStoppedPdfLeavesNoFile()
    {
        CountingRows rows(3000);
        const QString path = m_dir.filePath(QStringLiteral("parado.pdf"));
        QString error;
        // The callback returns false once 3 pages are written, which makes writePdf fail.
        QVERIFY(!writePdf(ReportDocument::paged(patientList(&rows)), path, &error, [](int pages) { return pages < 3; }));
        QVERIFY(!error.isEmpty());
        // A stopped write must leave no partial file behind.
        QVERIFY(!QFile::exists(path));
        // Stopping early also means not every row was read.
        QVERIFY(rows.furthest() < 3000);
    }

private:
    // QTemporaryDir deletes its directory and everything in it when the test object is destroyed.
    QTemporaryDir m_dir;
};

QTEST_MAIN(TestReportPaging)
#include "tst_report_paging.moc"
