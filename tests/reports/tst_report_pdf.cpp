// The renderer against the real tools: texts of the PDF stand where the layout put them (pdftotext
// -bbox-layout), pictures land in their boxes (pdftoppm), the paper is the report's, and the preview
// and the printer path paint the same pages.

#include "report_test_support.h"

#include "reports/clinic_header.h"
#include "reports/memory_rows.h"
#include "reports/report.h"
#include "reports/report_output.h"
#include "reports/report_preview.h"
#include "reports/report_renderer.h"

#include "reports/page_view.h"
#include "reports/preview_window.h"

#include <QAction>
#include <QFontDatabase>
#include <QPainter>
#include <QPrinter>
#include <QRawFont>
#include <QTemporaryDir>
#include <QTest>

using namespace quelvara;
using namespace quelvara::testing;

namespace {

// One tolerance serves for word positions, text edges and paper sizes alike.
constexpr double kTolerance = 0.5; // millimetres

// Numbered copies of one sentence, joined by newlines. The 60 paragraphs given to the second
// patient are what push the report over several pages.
QString longNotes(int paragraphs)
{
    QStringList text;
    for (int i = 1; i <= paragraphs; ++i)
        text << QStringLiteral("Parágrafo %1: paciente relata sensibilidade ao frio na região dos molares; "
                               "orientação de higiene, aplicação de flúor e retorno em trinta dias para reavaliação.")
                    .arg(i);
    return text.join(u'\n');
}

// A patient list like the printed patient sheet: letterhead, one block per patient with a growing
// note, and a page footer with the page number at the right.
struct SheetFixture {
    MemoryRows patients{{QStringLiteral("Codigo"), QStringLiteral("Nome"), QStringLiteral("Endereco"), QStringLiteral("Notas")}};
    Report report{PageSetup::a4Portrait(), QStringLiteral("Pacientes")};

    // setRows takes the address of the patients member, which is declared first and so is built
    // before the report uses it.
    SheetFixture()
    {
        patients.append({1, QStringLiteral("JOSÉ DA CONCEIÇÃO"), QStringLiteral("Rua Açaí, 12"), longNotes(3)});
        patients.append({2, QStringLiteral("MARIA APARECIDA GONÇALVES"), QStringLiteral("Praça da Sé, 100"), longNotes(60)});
        patients.append({3, QStringLiteral("ANTÔNIO ÍCARO BRAGANÇA"), QStringLiteral("Travessa Ipê, 7"), longNotes(2)});
        report.setRows(&patients);
        report.setTitle(clinicHeaderBand(sampleClinic()));
        const TextStyle label = TextStyle::verdana(8, true);
        const TextStyle value = TextStyle::verdana(8);
        Band &detail = report.setDetail(Band(BandKind::Detail, 30.0, QStringLiteral("paciente")));
        detail.setFrame(FrameBottom);
        detail.addText(QPointF(6.3, 6.3), QStringLiteral("Código"), label);
        detail.addField(QPointF(30.0, 6.3), QStringLiteral("Codigo"), value);
        detail.addText(QPointF(6.3, 12.7), QStringLiteral("Endereço"), label);
        detail.addField(QPointF(30.0, 12.7), QStringLiteral("Endereco"), value);
        detail.addText(QPointF(91.0, 6.3), QStringLiteral("Nome"), label);
        detail.addField(QPointF(110.0, 6.3), QStringLiteral("Nome"), value);
        // The justified note starts 19.1 mm into a 30 mm band and grows from its 6 mm box as the
        // text needs.
        detail.addRichText(QRectF(6.3, 19.1, 177.0, 6.0), field(QStringLiteral("Notas")), TextStyle::verdana(9)).justified = true;
        Band &footer = report.setPageFooter(Band(BandKind::PageFooter, 8.0, QStringLiteral("rodape")));
        // The zero-height box runs from 100 to 190 mm, and the text is aligned to its right edge,
        // which the PDF test checks on "Página 2".
        footer.addValue(
            QRectF(100.0, 2.0, 90.0, 0), [](const BandContext &context) { return QStringLiteral("Página %1").arg(context.page); },
            value.aligned(Qt::AlignRight | Qt::AlignTop));
    }
};

// Among the words on page (counted from 0) whose text is exactly equal, returns the one whose
// top-left lies nearest to near, or null if there is none. On equal distance the first one found
// is kept, since the test is strict <.
const PdfWord *findWord(const std::vector<PdfWord> &words, int page, const QString &text, QPointF near)
{
    const PdfWord *best = nullptr;
    for (const PdfWord &word : words) {
        if (word.page != page || word.text != text)
            continue;
        if (!best || QLineF(word.box.topLeft(), near).length() < QLineF(best->box.topLeft(), near).length())
            best = &word;
    }
    return best;
}

} // namespace

// Lets QTest carry PageSetup in a data column.
Q_DECLARE_METATYPE(quelvara::PageSetup)

class TestReportPdf : public QObject {
    Q_OBJECT

private slots:
    // Lays the sheet out once and writes one PDF, whose words and pages all later tests read, so
    // it must run before them.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_layout = m_sheet.report.layout();
        QVERIFY2(m_layout.pageCount() >= 3, "the long note must carry the report over several pages");
        m_pdf = m_dir.filePath(QStringLiteral("pacientes.pdf"));
        QString error;
        QVERIFY2(writePdf(m_layout, m_pdf, &error), qPrintable(error));
        m_words = pdfWords(m_pdf, &m_pages);
        // The PDF must have as many pages as the layout.
        QCOMPARE(int(m_pages.size()), m_layout.pageCount());
    }

    void textsStandWhereTheLayoutPutThem_data()
    {
        QTest::addColumn<QString>("text"); // a text item of the layout
        QTest::addColumn<int>("occurrence");
        QTest::addColumn<bool>("rightAligned");
        QTest::newRow("clinic name, bold") << QStringLiteral("Clínica Odontológica São João") << 0 << false;
        QTest::newRow("district") << QStringLiteral("Jardim Paulistano") << 0 << false;
        QTest::newRow("complement at the right column") << QStringLiteral("Edifício Araçá, 4º andar") << 0 << false;
        QTest::newRow("label with cedilla") << QStringLiteral("Endereço") << 0 << false;
        QTest::newRow("value with accents") << QStringLiteral("JOSÉ DA CONCEIÇÃO") << 0 << false;
        QTest::newRow("third patient after a page break") << QStringLiteral("ANTÔNIO ÍCARO BRAGANÇA") << 0 << false;
        QTest::newRow("page footer, right aligned") << QStringLiteral("Página 2") << 0 << true;
    }

    void textsStandWhereTheLayoutPutThem()
    {
        QFETCH(QString, text);
        QFETCH(int, occurrence);
        QFETCH(bool, rightAligned);
        // findTexts gives pairs of (page, item) for each place the text appears, and occurrence
        // picks one of them.
        const auto found = m_layout.findTexts(text);
        QVERIFY2(int(found.size()) > occurrence, qPrintable(text));
        const auto [page, item] = found[occurrence];
        const QStringList words = text.split(u' ');
        // A right-aligned text is checked by the right edge of its last word, so "Página 2" is
        // found as "2" and its box.right() is compared with the item's right edge.
        const QString edgeWord = rightAligned ? words.last() : words.first();
        // Looking near the item's top-left picks the right copy when a word such as "Nome" appears
        // on many blocks.
        const PdfWord *word = findWord(m_words, page, edgeWord, item->rect.topLeft());
        QVERIFY2(word, qPrintable(QStringLiteral("\"%1\" is not on page %2 of the PDF").arg(edgeWord).arg(page + 1)));
        const double x = rightAligned ? word->box.right() : word->box.left();
        const double expectedX = rightAligned ? item->rect.right() : item->rect.left();
        QVERIFY2(qAbs(x - expectedX) <= kTolerance, qPrintable(QStringLiteral("x %1 instead of %2").arg(x).arg(expectedX)));
        QVERIFY2(qAbs(word->box.top() - item->rect.top()) <= kTolerance,
                 qPrintable(QStringLiteral("top %1 instead of %2").arg(word->box.top()).arg(item->rect.top())));
        // Every word of the text came through with its accents.
        for (const QString &part : words)
            QVERIFY2(findWord(m_words, page, part, item->rect.topLeft()), qPrintable(part));
    }

    // Each slice of the growing note shows its lines inside its own box, on its own page.
    void brokenTextStaysInsideItsSlices()
    {
        int slices = 0;
        for (int page = 0; page < m_layout.pageCount(); ++page) {
            for (const LayoutItem &item : m_layout.pages[page].items) {
                const auto *slice = std::get_if<RichTextItem>(&item);
                if (!slice)
                    continue;
                ++slices;
                // The slice's box is widened by the tolerance on every side before the containment
                // check.
                const QRectF box = slice->rect.adjusted(-kTolerance, -kTolerance, kTolerance, kTolerance);
                // Blank lines are skipped, and only the first word of each line is looked up,
                // nearest to the slice's own corner.
                for (const QString &line : slice->visibleText().split(u'\n', Qt::SkipEmptyParts)) {
                    const QString first = line.split(u' ').first();
                    const PdfWord *word = findWord(m_words, page, first, slice->rect.topLeft());
                    QVERIFY2(word, qPrintable(first));
                    QVERIFY2(box.contains(word->box.topLeft()),
                             qPrintable(QStringLiteral("\"%1\" outside its slice on page %2").arg(first).arg(page + 1)));
                }
            }
        }
        // The count must exceed the three patient rows, which one note per patient could not do if
        // no note were split.
        QVERIFY(slices > m_sheet.patients.size());
    }

    // The file written for "Salvar PDF" shows what the preview paints: the same page, drawn by the
    // preview's painter and by pdftoppm from the file, differs only in the edges of its strokes.
    void pdfPagesLookAsThePreviewPaintsThem()
    {
        constexpr int dpi = 100;
        for (int page : {0, m_layout.pageCount() - 1}) {
            const QImage printed = pdfPageImage(m_pdf, page, dpi).convertToFormat(QImage::Format_Grayscale8);
            QVERIFY(!printed.isNull());
            QImage painted(printed.size(), QImage::Format_RGB32);
            // 100 / 0.0254 gives about 3937 dots per metre, so the painter scales millimetres as
            // pdftoppm does at 100 dpi.
            painted.setDotsPerMeterX(qRound(dpi / 0.0254));
            painted.setDotsPerMeterY(qRound(dpi / 0.0254));
            painted.fill(Qt::white);
            {
                // The painter is ended by its scope before the image is converted and read.
                QPainter painter(&painted);
                renderer::paintPage(painter, m_layout, page);
            }
            const QImage preview = painted.convertToFormat(QImage::Format_Grayscale8);
            // Blocks of 8 × 8 pixels: the ink of each must match, or the page is not the same.
            constexpr int block = 8;
            int blocks = 0, differing = 0;
            double ink = 0;
            // Only whole 8 × 8 blocks are compared, and a strip narrower than 8 pixels at the
            // right or bottom edge is skipped.
            for (int top = 0; top + block <= printed.height(); top += block) {
                for (int left = 0; left + block <= printed.width(); left += block) {
                    double a = 0, b = 0;
                    for (int y = top; y < top + block; ++y) {
                        const uchar *p = printed.constScanLine(y);
                        const uchar *q = preview.constScanLine(y);
                        for (int x = left; x < left + block; ++x) {
                            // Ink is 255 minus the grey level, so white counts 0 and black counts
                            // 255.
                            a += 255 - p[x];
                            b += 255 - q[x];
                        }
                    }
                    ink += a;
                    ++blocks;
                    // A block differs when its ink totals differ by more than 0.1 × 64 × 255 =
                    // 1632, a tenth of a fully black block.
                    if (qAbs(a - b) > 0.1 * block * block * 255)
                        ++differing;
                }
            }
            QVERIFY2(ink > 0, "the page has ink");
            // An A4 page at 100 dpi is about 827 × 1169 pixels, or 103 × 146 = 15038 blocks, so
            // about 30 may differ.
            QVERIFY2(differing <= blocks / 500,
                     qPrintable(QStringLiteral("page %1: %2 of %3 blocks differ").arg(page + 1).arg(differing).arg(blocks)));
        }
    }

    // A report printed in a face whose outlines are not TrueType (an .otf face with CFF outlines)
    // still prints its texts: the file is written by Qt's own PDF engine, which embeds any face.
    void aFaceWithoutTrueTypeOutlinesStillPrints()
    {
        QString family;
        QChar sample;
        for (const QString &candidate : QFontDatabase::families()) {
            QFont font(candidate);
            font.setPixelSize(40);
            const QRawFont raw = QRawFont::fromFont(font);
            // The family name must match the candidate, so a substituted face is not taken, and
            // the raw font must have a "CFF " table.
            if (!raw.isValid() || raw.familyName() != candidate || raw.fontTable("CFF ").isEmpty())
                continue;
            // Private-use code points are tried after Latin ones so a symbol face with no letters
            // can still be used.
            for (char16_t code : {u'A', u'a', u'0', u'\uf000', u'\uf001', u'\uf002'})
                if (raw.supportsCharacter(QChar(code))) {
                    family = candidate;
                    sample = QChar(code);
                    // This break leaves only the inner loop, and the check below leaves the outer
                    // one.
                    break;
                }
            if (!family.isEmpty())
                break;
        }
        if (family.isEmpty())
            QSKIP("no face with CFF outlines on this station");
        // A single row, so the detail band prints once.
        MemoryRows none{{QStringLiteral("x")}};
        none.append({1});
        Report report(PageSetup::a4Portrait(), QStringLiteral("Fonte"));
        report.setRows(&none);
        Band &detail = report.setDetail(Band(BandKind::Detail, 30.0, QStringLiteral("linha")));
        detail.addText(QPointF(20.0, 5.0), QString(8, sample), TextStyle::of(family, 28));
        const QString pdf = m_dir.filePath(QStringLiteral("fonte.pdf"));
        QString error;
        QVERIFY2(writePdf(report.layout(), pdf, &error), qPrintable(error));
        const QImage page = pdfPageImage(pdf, 0, 72).convertToFormat(QImage::Format_Grayscale8);
        QVERIFY(!page.isNull());
        int dark = 0;
        // Only the top quarter of the page is counted, which is where the text at 5 mm into the
        // band lies.
        for (int y = 0; y < page.height() / 4; ++y)
            for (int x = 0; x < page.width(); ++x)
                dark += page.pixelColor(x, y).value() < 128;
        QVERIFY2(dark > 50, qPrintable(QStringLiteral("%1 printed %2 dark pixels").arg(family).arg(dark)));
    }

    void logoIsStretchedIntoItsBox()
    {
        // At 150 dpi there are about 5.906 pixels per millimetre.
        const QImage page = pdfPageImage(m_pdf, 0, 150);
        QVERIFY(!page.isNull());
        const double pixelsPerMm = 150 / 25.4;
        // The badge's colour near the box's top-left corner (10 mm margin + 2.1 mm, + 1.9 mm), white
        // just outside the box.
        const QColor inside = page.pixelColor(int((10 + 2.1 + 2.5) * pixelsPerMm), int((10 + 1.9 + 4.0) * pixelsPerMm));
        QVERIFY2(inside.blue() > 100 && inside.red() < 90, qPrintable(inside.name()));
        // The sampled point is 40.7 mm across and 25 mm down, about pixel (240, 147).
        const QColor outside = page.pixelColor(int((10 + 2.1 + 27.8 + 0.8) * pixelsPerMm), int((10 + 15.0) * pixelsPerMm));
        QCOMPARE(outside.name(), QStringLiteral("#ffffff"));
    }

    void paperIsTheReports_data()
    {
        QTest::addColumn<PageSetup>("page");
        QTest::newRow("A4 portrait") << PageSetup::a4Portrait();
        QTest::newRow("A4 landscape") << PageSetup::a4Landscape();
        QTest::newRow("40-column receipt 150 x 150") << PageSetup::custom(150, 150, QMarginsF(10, 0, 10, 0));
        QTest::newRow("envelope wider than tall") << PageSetup::custom(229, 162, QMarginsF(10, 10, 10, 10));
        QTest::newRow("own stationery 160 x 220") << PageSetup::a4Portrait().withOverrides(160, 220, 0, 0, 0, 0);
    }

    void paperIsTheReports()
    {
        QFETCH(PageSetup, page);
        Report report(page, QStringLiteral("Papel"));
        // One text at the band's origin. The checks below expect it as the only word, standing at
        // the page margins' top-left.
        report.setDetail(Band(BandKind::Detail, 10)).addText(QPointF(0, 0), QStringLiteral("Canto"), TextStyle::verdana(8));
        const ReportLayout layout = report.layout();
        const QString path = m_dir.filePath(QStringLiteral("papel.pdf"));
        QVERIFY(writePdf(layout, path));
        std::vector<PdfPage> pages;
        const auto words = pdfWords(path, &pages);
        QCOMPARE(int(pages.size()), 1);
        // The PDF's own page size must match the report's paper within half a millimetre.
        QVERIFY2(qAbs(pages[0].widthMm - page.paper().width()) < kTolerance, qPrintable(QString::number(pages[0].widthMm)));
        QVERIFY2(qAbs(pages[0].heightMm - page.paper().height()) < kTolerance, qPrintable(QString::number(pages[0].heightMm)));
        QCOMPARE(words.size(), size_t(1));
        QVERIFY(qAbs(words[0].box.left() - page.margins().left()) < kTolerance);
        QVERIFY(qAbs(words[0].box.top() - page.margins().top()) < kTolerance);
    }

    void previewShowsEveryPageAndSavesThePdf()
    {
        ReportPreview preview(m_layout);
        const QString saved = m_dir.filePath(QStringLiteral("salvo"));
        // The chooser answers only if the suggested name is the report's title plus ".pdf".
        // Otherwise it returns an empty path, and the file below would not exist.
        preview.setPdfPathChooser([&saved](QWidget *, const QString &suggested) {
            return suggested == QStringLiteral("Pacientes.pdf") ? saved : QString();
        });
        PreviewWindow *dialog = preview.dialog();
        dialog->show();
        QCOMPARE(dialog->document().pageCount(), m_layout.pageCount());
        QCOMPARE(dialog->pageCountText(), QStringLiteral("de %1").arg(m_layout.pageCount()));
        for (int page = 0; page < m_layout.pageCount(); ++page) {
            dialog->showPage(page);
            QCOMPARE(dialog->currentPage(), page);
            // Each page shown in the view has as many items as the same page of the layout.
            QCOMPARE(dialog->pageView()->page()->items.size(), m_layout.pages[size_t(page)].items.size());
        }
        QVERIFY(preview.savePdfAction());
        preview.savePdfAction()->trigger();
        QVERIFY2(preview.lastError().isEmpty(), qPrintable(preview.lastError()));
        std::vector<PdfPage> savedPages;
        // The path chosen had no extension, and the file is read back with ".pdf" added.
        const auto words = pdfWords(saved + QStringLiteral(".pdf"), &savedPages);
        QCOMPARE(int(savedPages.size()), m_layout.pageCount());
        dialog->close();
    }

    void previewReportsAPdfThatCannotBeSaved()
    {
        ReportPreview preview(m_layout);
        QString reported;
        // The folder does not exist, so saving fails, and the message goes to the reporter instead
        // of a dialog.
        preview.setPdfPathChooser([](QWidget *, const QString &) { return QStringLiteral("/nonexistent-folder/x.pdf"); });
        preview.setErrorReporter([&reported](QWidget *, const QString &message) { reported = message; });
        // The preview window is created before the save action is triggered, in the same order as
        // in the test above.
        preview.dialog();
        preview.savePdfAction()->trigger();
        QVERIFY(!reported.isEmpty());
        // The message reported to the user is also kept as lastError.
        QCOMPARE(reported, preview.lastError());
    }

    void printerPathPrintsTheChosenPages()
    {
        QPrinter printer(QPrinter::HighResolution);
        const QString path = m_dir.filePath(QStringLiteral("impressora.pdf"));
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
        // Only page 2 of the layout is to be printed.
        printer.setPageRanges(QPageRanges::fromString(QStringLiteral("2")));
        QString error;
        QVERIFY2(print(m_layout, printer, &error), qPrintable(error));
        std::vector<PdfPage> pages;
        const auto words = pdfWords(path, &pages);
        QCOMPARE(int(pages.size()), 1);
        // The footer "Página 2" is split into words, so the page printed is found by its lone "2".
        const auto found = std::find_if(words.begin(), words.end(), [](const PdfWord &w) { return w.text == u"2"; });
        QVERIFY2(found != words.end(), "the footer of page 2");
    }

    void unwritablePdfIsAnError()
    {
        QString error;
        // A folder that does not exist makes writePdf return false and fill in the error.
        QVERIFY(!writePdf(m_layout, QStringLiteral("/nonexistent-folder/x.pdf"), &error));
        QVERIFY(!error.isEmpty());
    }

private:
    QTemporaryDir m_dir;
    // The sheet is built with the test object, and its layout is taken in initTestCase.
    SheetFixture m_sheet;
    ReportLayout m_layout;
    QString m_pdf;
    std::vector<PdfWord> m_words;
    std::vector<PdfPage> m_pages;
};

QTEST_MAIN(TestReportPdf)
#include "tst_report_pdf.moc"
