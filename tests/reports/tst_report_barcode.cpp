// Barcodes printed into a PDF and read back from the page's picture by zbarimg.

#include "report_test_support.h"

#include "reports/report.h"
#include "reports/report_output.h"

#include <QTemporaryDir>
#include <QTest>

using namespace quelvara;
using namespace quelvara::testing;

// Lets BarcodeSymbology serve as a QTest data column.
Q_DECLARE_METATYPE(quelvara::BarcodeSymbology)

class TestReportBarcode : public QObject {
    Q_OBJECT

private slots:
    // moduleMm is the width of one module in millimetres. 0 stretches the symbol over its whole 90
    // mm box, as the Codabar row and the width check below rely on.
    void printedBarcodeReadsBack_data()
    {
        QTest::addColumn<BarcodeSymbology>("symbology");
        QTest::addColumn<QString>("data");
        QTest::addColumn<double>("moduleMm");
        QTest::addColumn<bool>("showText");
        QTest::addColumn<QString>("scanned"); // zbarimg's "TYPE:data"
        QTest::addColumn<QString>("digits");  // printed under the bars; empty when hidden
        QTest::newRow("patient card, Code 128 C with digits")
            << BarcodeSymbology::Code128C << QStringLiteral("1234567895") << 0.35 << true << QStringLiteral("CODE-128:1234567895")
            << QStringLiteral("1234567895");
        // Code 128 C encodes digits in pairs, so nine digits get a leading zero: 123456789 is
        // scanned as 0123456789.
        QTest::newRow("Code 128 C, odd count gets a leading zero")
            << BarcodeSymbology::Code128C << QStringLiteral("123456789") << 0.35 << false << QStringLiteral("CODE-128:0123456789")
            << QString();
        // The parentheses around the application identifiers are printed under the bars but are
        // not in the scanned data.
        QTest::newRow("GS1-128 with application identifiers")
            << BarcodeSymbology::Gs1_128 << QStringLiteral("(01)07891234567895(10)LOTE42") << 0.3 << true
            << QStringLiteral("CODE-128:010789123456789510LOTE42") << QStringLiteral("(01)07891234567895(10)LOTE42");
        // The scanned Codabar text shows the start and stop character A on both ends of the data.
        QTest::newRow("booklet coupon, Codabar stretched over its box")
            << BarcodeSymbology::Codabar << QStringLiteral("573202410055") << 0.0 << false
            << QStringLiteral("Codabar:A573202410055A") << QString();
    }

    void printedBarcodeReadsBack()
    {
        QFETCH(BarcodeSymbology, symbology);
        QFETCH(QString, data);
        QFETCH(double, moduleMm);
        QFETCH(bool, showText);
        QFETCH(QString, scanned);
        QFETCH(QString, digits);

        // A one-band A4 card: a name, and under it a barcode box of 90 x 15 mm at (8, 10.6) inside
        // a 26.2 mm detail band.
        Report report(PageSetup::a4Portrait(), QStringLiteral("Cartão"));
        Band &detail = report.setDetail(Band(BandKind::Detail, 26.2));
        detail.addText(QPointF(2.1, 4.2), QStringLiteral("JOSÉ DA CONCEIÇÃO"), TextStyle::verdana(8));
        BarcodeElement &barcode = detail.addBarcode(QRectF(8.0, 10.6, 90.0, 15.0), literal(data), symbology, showText);
        barcode.moduleWidthMm = moduleMm;
        const ReportLayout layout = report.layout();

        // The layout keeps what it drew: a valid symbol, as wide as its modules.
        const BarcodeItem *item = nullptr;
        // Keeps the first BarcodeItem on page 0; later items never replace it.
        for (const LayoutItem &any : layout.pages[0].items)
            item = item ? item : std::get_if<BarcodeItem>(&any);
        QVERIFY(item && item->barcode);
        QVERIFY2(item->barcode->isValid(), qPrintable(item->barcode->error));
        // The drawn width must be exactly the module count times the module width. With moduleMm
        // 0, that product must also equal the 90 mm box.
        QVERIFY(qAbs(item->rect.width() - item->barcode->modules * item->moduleWidthMm) < 1e-9);
        if (moduleMm == 0.0)
            QVERIFY(qAbs(item->rect.width() - 90.0) < 1e-9);

        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("cartao.pdf"));
        QVERIFY(writePdf(layout, pdf));
        const QString png = dir.filePath(QStringLiteral("cartao.png"));
        // At 300 dpi a 0.3 mm module spans about 0.3 / 25.4 x 300, roughly 3.5 pixels.
        QVERIFY(pdfPageImage(pdf, 0, 300).save(png));
        // --quiet drops zbarimg's summary line, leaving "TYPE:data". trimmed() removes the
        // trailing newline.
        const QString read = QString::fromUtf8(run(QStringLiteral("zbarimg"), {QStringLiteral("--quiet"), png})).trimmed();
        QCOMPARE(read, scanned);

        const auto words = pdfWords(pdf);
        // The human-readable text must come out of pdftotext as one word equal to the digits row.
        const bool digitsPrinted = std::any_of(words.begin(), words.end(), [&](const PdfWord &w) { return w.text == digits; });
        if (showText) {
            QVERIFY2(digitsPrinted, qPrintable(digits));
        } else {
            // With the text hidden, no word may contain the data. The empty digits value of these
            // rows is never checked.
            QVERIFY(std::none_of(words.begin(), words.end(), [&](const PdfWord &w) { return w.text.contains(data); }));
        }
    }

    void unusableDataIsRefused_data()
    {
        QTest::addColumn<BarcodeSymbology>("symbology");
        QTest::addColumn<QString>("data");
        QTest::newRow("letters in Code 128 C") << BarcodeSymbology::Code128C << QStringLiteral("12AB");
        QTest::newRow("GS1-128 without identifiers") << BarcodeSymbology::Gs1_128 << QStringLiteral("12345");
        QTest::newRow("letters in Codabar") << BarcodeSymbology::Codabar << QStringLiteral("12XY34");
        // Empty data is refused as well.
        QTest::newRow("nothing") << BarcodeSymbology::Code128 << QString();
    }

    void unusableDataIsRefused()
    {
        QFETCH(BarcodeSymbology, symbology);
        QFETCH(QString, data);
        // Encodes directly, without any layout. A refused barcode carries an error text and no
        // bars.
        const Barcode barcode = encodeBarcode(symbology, data);
        QVERIFY(!barcode.isValid());
        QVERIFY(!barcode.error.isEmpty());
        QVERIFY(barcode.bars.empty());
    }
};

// Provides main() for this test class.
QTEST_MAIN(TestReportBarcode)
#include "tst_report_barcode.moc"
