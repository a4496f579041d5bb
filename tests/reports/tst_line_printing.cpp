// Plain-text lines: written to the device or file a station's setting names, or laid out as a
// simple report (the 40-column receipt paper).

#include "report_test_support.h"

#include "reports/line_printing.h"
#include "reports/report_output.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace quelvara;
using namespace quelvara::lineprinting;

// Lets Encoding serve as a QTest data column and be read back with QFETCH.
Q_DECLARE_METATYPE(quelvara::lineprinting::Encoding)

class TestLinePrinting : public QObject {
    Q_OBJECT

private slots:
    // Each expected byte string is the lines encoded in the row's code page, each followed by CR
    // LF. The empty second line gives a bare CR LF.
    void writesLinesToTheNamedDevice_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<Encoding>("encoding");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("receipt lines in Windows-1252")
            << QStringList{QStringLiteral("***recibo***"), QString(), QStringLiteral("paciente: JOSÉ DA CONCEIÇÃO"),
                           QStringLiteral("valor: 150,00 — “à vista”")}
            << Encoding::Windows1252
            << QByteArray(
                   "***recibo***\r\n\r\npaciente: JOS\xc9 DA CONCEI\xc7\xc3O\r\nvalor: 150,00 \x97 \x93\xe0 vista\x94\r\n");
        // A character the code page cannot hold is written as '?'.
        QTest::newRow("characters the code page lacks")
            << QStringList{QStringLiteral("Ω ok")} << Encoding::Windows1252 << QByteArray("? ok\r\n");
        QTest::newRow("UTF-8 printers") << QStringList{QStringLiteral("São Paulo")} << Encoding::Utf8
                                        << QByteArray("S\xc3\xa3o Paulo\r\n");
    }

    void writesLinesToTheNamedDevice()
    {
        QFETCH(QStringList, lines);
        QFETCH(Encoding, encoding);
        QFETCH(QByteArray, bytes);
        QTemporaryDir dir;
        // The port is an ordinary file in a temporary folder, so the written bytes can be read
        // back.
        const QString port = dir.filePath(QStringLiteral("lp0"));
        // The file is first filled with text longer than the new output. Comparing the whole file
        // afterwards proves that the old content is replaced rather than overwritten only at the
        // start.
        QFile previous(port);
        QVERIFY(previous.open(QIODevice::WriteOnly));
        previous.write("what an earlier receipt left behind, longer than this one\r\n");
        previous.close();
        QString error;
        // Any error text from writeToDevice becomes the failure message.
        QVERIFY2(writeToDevice(lines, port, &error, encoding), qPrintable(error));
        QFile written(port);
        QVERIFY(written.open(QIODevice::ReadOnly));
        QCOMPARE(written.readAll(), bytes);
    }

    void aPortThatCannotBeOpenedIsAnError_data()
    {
        QTest::addColumn<QString>("port");
        // Opening fails because the folder does not exist.
        QTest::newRow("missing folder") << QStringLiteral("/nonexistent-folder/lp0");
        // An empty port name must also be refused, with a message.
        QTest::newRow("no port set") << QString();
    }

    void aPortThatCannotBeOpenedIsAnError()
    {
        QFETCH(QString, port);
        QString error;
        // The encoding argument is left out, so its default applies.
        QVERIFY(!writeToDevice({QStringLiteral("x")}, port, &error));
        QVERIFY(!error.isEmpty());
    }

    // The 40-column receipt as a report: 150 x 150 mm, lines from the top, a new page when full.
    void receiptReportPutsOneLineUnderTheOther()
    {
        QStringList lines;
        for (int i = 1; i <= 40; ++i)
            lines << (i == 5 ? QString()
                             : QStringLiteral("linha %1 - %2").arg(i).arg(QString(30 - QString::number(i).size(), u'x')));
        const ReportLayout layout = linesReport(lines, receiptOptions());
        QCOMPARE(layout.page.paper(), QSizeF(150, 150));
        // Forty lines at this size need a second page.
        QVERIFY(layout.pageCount() == 2);
        const auto first = layout.findTexts(lines[0]);
        const auto second = layout.findTexts(lines[1]);
        QCOMPARE(first.size(), size_t(1));
        QCOMPARE(first[0].second->rect.topLeft(), QPointF(10, 0));
        QVERIFY(second[0].second->rect.top() > first[0].second->rect.bottom() - 1e-9);
        QCOMPARE(second[0].second->style.pointSize, 10.0);
        // The empty line takes its room: line 6 is five lines below line 1.
        const auto sixth = layout.findTexts(lines[5]);
        QVERIFY(qAbs(sixth[0].second->rect.top() - 5 * first[0].second->rect.height()) < 1e-9);
        // No item may reach below the 150 mm paper edge.
        for (const LayoutPage &page : layout.pages) {
            for (const LayoutItem &item : page.items)
                QVERIFY(boundsOf(item).bottom() <= 150 + 1e-9);
        }
        // and it prints: every line reaches the PDF.
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("recibo.pdf"));
        QVERIFY(writePdf(layout, pdf));
        const auto words = testing::pdfWords(pdf);
        // 39 = 40 lines minus the empty one. Each non-empty line yields exactly one word "linha".
        QCOMPARE(std::count_if(words.begin(), words.end(), [](const testing::PdfWord &w) { return w.text == u"linha"; }), 39);
    }
};

// QTEST_MAIN provides main(). The .moc include is needed because the Q_OBJECT class is defined in
// this .cpp.
QTEST_MAIN(TestLinePrinting)
#include "tst_line_printing.moc"
