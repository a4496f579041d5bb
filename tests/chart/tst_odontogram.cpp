// The dental chart: the picture's regions, painting and clearing, the replay of the stored marks,
// the radiograph ticks and services per tooth, the chart row made once, and the printed chart.
#include "chart/frm_odontograma.h"
#include "chart/odontogram_chart.h"
#include "chart/odontogram_report.h"
#include "data/connection.h"
#include "data/dm_dados.h"
#include "domain/clock.h"
#include "reports/report_output.h"
#include "scripted_dialogs.h"
#include "test_database.h"
#include "window_checks.h"

#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>

#include <latch>
#include <thread>

using namespace quelvara;
using quelvara::test::ScriptedDialogs;
using quelvara::test::TestDatabase;

namespace {

using Chart = OdontogramChart;

// The middle of the inner face of a tooth's surface diagram, and of its side view.
QPoint innerFace(int column, bool upper)
{
    // x is 17 pixels into the column; y is 98 on the upper arch and 177 on the lower. innerFace(2,
    // true) gives 87,98, stored for tooth 16, and innerFace(10, false) gives 367,177, stored for
    // tooth 33.
    return {column * Chart::ColumnWidth + 17, upper ? 98 : 177};
}
QPoint sideView(int column, bool upper)
{
    // Same column offset as innerFace, with y 50 above the upper arch and 223 below the lower;
    // sideView(0, false) is 17,223 on tooth 48.
    return {column * Chart::ColumnWidth + 17, upper ? 50 : 223};
}

// Matches identifiers exactly with qstrcmp; an identifier not in the list yields the first colour
// of Chart::colors().
const ChartColor &color(const char *identifier)
{
    for (const ChartColor &c : Chart::colors())
        if (qstrcmp(c.identifier, identifier) == 0)
            return c;
    return Chart::colors().front();
}

// The white regions of a picture, as 4-connected sets of pixels.
QList<QList<QPoint>> whiteRegions(const QImage &image)
{
    // Flood fill with an explicit stack; seen marks each pixel when it is pushed, so every white
    // pixel lands in exactly one region and none is pushed twice.
    QList<QList<QPoint>> regions;
    QImage seen(image.size(), QImage::Format_Grayscale8);
    seen.fill(0);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // Background, outline and pixels already in a region start no new region.
            if (seen.scanLine(y)[x] || Chart::pixel(image, {x, y}) != Chart::White)
                continue;
            QList<QPoint> region;
            QList<QPoint> stack{{x, y}};
            seen.scanLine(y)[x] = 1;
            while (!stack.isEmpty()) {
                const QPoint p = stack.takeLast();
                region << p;
                // Only the four side neighbours are followed, so white pixels that touch only at a
                // corner end up in different regions.
                for (QPoint n : {p + QPoint(1, 0), p - QPoint(1, 0), p + QPoint(0, 1), p - QPoint(0, 1)}) {
                    // The bounds check comes first, because scanLine must not be indexed outside
                    // the image.
                    if (!image.rect().contains(n) || seen.scanLine(n.y())[n.x()] || Chart::pixel(image, n) != Chart::White)
                        continue;
                    seen.scanLine(n.y())[n.x()] = 1;
                    stack << n;
                }
            }
            regions << region;
        }
    }
    return regions;
}

} // namespace

// Two patients and the services 7 and 9 exist for the whole run; init wipes every mark and chart
// row before each test.
class TstOdontogram : public QObject {
    Q_OBJECT

    std::unique_ptr<TestDatabase> m_db;
    // Records the messages the chart shows; cleared in init so each test sees only its own.
    ScriptedDialogs m_dialogs;
    // The clock is fixed, so anything the chart stamps with the time is the same on every run.
    FixedClock m_clock{QDateTime(QDate(2016, 5, 9), QTime(10, 0))};
    std::unique_ptr<TDmDados> m_dados;
    // Codes of the two patients inserted in initTestCase; 0 would mean the insert failed, which
    // initTestCase rejects.
    qlonglong m_ana = 0;
    qlonglong m_bruno = 0;

    // Returns the new patient's code, or 0 when the insert fails. The address, phone and referral
    // are the ones the printed chart test looks for.
    qlonglong insertPatient(const QString &name)
    {
        QSqlQuery q(m_db->connection());
        q.prepare(
            QStringLiteral("INSERT INTO pacientes (Nome, Endereco, Numero, Bairro, Cidade, Uf, Telefone, Indicacao, Ativo) "
                           "VALUES (?, 'Rua das Flores', '12', 'Centro', 'Campinas', 'SP', '(19)3232-1010', 'Dr. Paulo', 1)"));
        q.addBindValue(name);
        if (!q.exec())
            return 0;
        return q.lastInsertId().toLongLong();
    }
    // Every stored mark of the patient in insertion order, as colour, X, Y and tooth strings, so
    // clears show up as rows of their own.
    QList<QStringList> storedMarks(qlonglong patient)
    {
        QList<QStringList> rows;
        QSqlQuery q(m_db->connection());
        q.exec(QStringLiteral("SELECT Cor, X, Y, Dente FROM odontograma WHERE Paciente = %1 ORDER BY Codigo").arg(patient));
        while (q.next())
            rows << QStringList{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString()};
        return rows;
    }
    // Opens the chart of a patient, runs what the test does while it is open, and closes it.
    void withChart(qlonglong patient, const std::function<void(TFrmOdontograma &)> &whileOpen)
    {
        TFrmOdontograma window(*m_dados, m_dialogs);
        QTimer::singleShot(0, &window, [&] {
            whileOpen(window);
            window.accept();
        });
        window.openFor(patient);
    }
    // Opens the patient's chart only to read one pixel of the replayed picture.
    QRgb shownAt(qlonglong patient, QPoint point)
    {
        QRgb shown = 0;
        withChart(patient, [&](TFrmOdontograma &w) { shown = Chart::pixel(w.chart().image(), point); });
        return shown;
    }

private Q_SLOTS:
    // Inserts the patients and the services 7 "Restauração" and 9 "Canal", then opens the data
    // module; any table that fails to open stops the test case.
    void initTestCase()
    {
        m_db = std::make_unique<TestDatabase>(QStringLiteral("odontogram"));
        QVERIFY2(m_db->ok(), qPrintable(m_db->error()));
        m_ana = insertPatient(QStringLiteral("ANA SOUZA"));
        m_bruno = insertPatient(QStringLiteral("BRUNO LIMA"));
        QVERIFY(m_ana && m_bruno);
        QVERIFY(m_db->exec(QStringLiteral("INSERT INTO servicos (Codigo, Servico, Valor) VALUES (7, 'Restauração', 80), "
                                          "(9, 'Canal', 300)")));
        m_dados = std::make_unique<TDmDados>(InstallationSettings::load(), m_dialogs, m_clock);
        m_dados->openWith(m_db->settings());
        QVERIFY(m_dados->failedTables().isEmpty());
    }
    void cleanupTestCase()
    {
        m_dados.reset();
        m_db.reset();
    }
    // Deleting both tables gives every test a blank chart and no chart row to start from.
    void init()
    {
        m_dialogs.clear();
        QVERIFY(m_db->exec(QStringLiteral("DELETE FROM odontograma")));
        QVERIFY(m_db->exec(QStringLiteral("DELETE FROM odonto")));
    }

    // The picture --------------------------------------------------------------------------------------
    void blankChartRegions()
    {
        // The blank picture must be Width by Height and use only three colours.
        const QImage &blank = Chart::blank();
        QCOMPARE(blank.size(), QSize(Chart::Width, Chart::Height));
        // Only background, outline and white; no white in the band between the arches.
        for (int y = 0; y < blank.height(); ++y)
            for (int x = 0; x < blank.width(); ++x) {
                const QRgb c = Chart::pixel(blank, {x, y});
                QVERIFY(c == Chart::Background || c == Chart::Outline || c == Chart::White);
                // Rows 130 to 160 are the band between the arches, which toothAt also maps to 0.
                if (y >= 130 && y <= 160)
                    QVERIFY2(c != Chart::White, qPrintable(QStringLiteral("white at %1,%2").arg(x).arg(y)));
            }
        // Each tooth: one side view, five faces, its root boxes (upper molars three, 14 and 24
        // two, lower molars two, every other tooth one); each closed by outlines, within its tooth.
        const QList<QList<QPoint>> regions = whiteRegions(blank);
        // Regions counted per tooth, named by the tooth of the first pixel of each region.
        QHash<int, int> perTooth;
        for (const QList<QPoint> &region : regions) {
            const int tooth = Chart::toothAt(region.front());
            QVERIFY(tooth != 0);
            for (QPoint p : region) {
                // Every pixel must belong to the same tooth, so no region spans two teeth.
                QCOMPARE(Chart::toothAt(p), tooth);
                // Each side neighbour is white or outline, so each region is closed by outline and
                // never opens onto the background.
                for (QPoint n : {p + QPoint(1, 0), p - QPoint(1, 0), p + QPoint(0, 1), p - QPoint(0, 1)}) {
                    const QRgb c = Chart::pixel(blank, n);
                    QVERIFY2(c == Chart::White || c == Chart::Outline,
                             qPrintable(QStringLiteral("open at %1,%2").arg(n.x()).arg(n.y())));
                }
            }
            ++perTooth[tooth];
        }
        QCOMPARE(perTooth.size(), 32);
        for (auto it = perTooth.cbegin(); it != perTooth.cend(); ++it) {
            const int position = it.key() % 10;
            const bool upper = it.key() < 30;
            // Root boxes by tooth: 16 has position 6 on the upper arch, so 3 roots and 9 regions;
            // 14 gives 2 roots and 8; 36 gives 2 roots and 8; 31 gives 1 root and 7.
            const int roots = upper ? (position >= 6 ? 3 : position == 4 ? 2 : 1) : (position >= 6 ? 2 : 1);
            QCOMPARE(it.value(), 1 + 5 + roots);
        }
        // Each upper quadrant has 8 times 6 regions plus 15 roots, which makes 63, and each lower
        // one 48 plus 11, which makes 59; two of each make 244.
        QCOMPARE(regions.size(), 244);
    }

    // Edges of toothAt: x 279 is still 11 and x 281 is already 21, the upper arch ends at row 129,
    // the band runs from 130 to 160, and x 561 lies past the last column.
    void teethOfPoints_data()
    {
        QTest::addColumn<QPoint>("point");
        QTest::addColumn<int>("tooth");
        QTest::newRow("18 at the left") << QPoint(3, 40) << 18;
        QTest::newRow("11 at the last pixel of its column") << QPoint(279, 100) << 11;
        QTest::newRow("21 right of the midline") << QPoint(281, 100) << 21;
        QTest::newRow("upper up to row 129") << QPoint(530, 129) << 28;
        QTest::newRow("band from row 130") << QPoint(100, 130) << 0;
        QTest::newRow("band to row 160") << QPoint(100, 160) << 0;
        QTest::newRow("lower from row 161") << QPoint(100, 161) << 46;
        QTest::newRow("38 at the bottom right") << QPoint(540, 250) << 38;
        QTest::newRow("beyond the last column") << QPoint(561, 250) << 0;
    }
    void teethOfPoints()
    {
        QFETCH(QPoint, point);
        QFETCH(int, tooth);
        QCOMPARE(Chart::toothAt(point), tooth);
    }

    // Names are matched in any case, "$" values are read as 00BBGGRR so $000000FF is red 0xFF0000,
    // and a decimal 32768 is 0x008000. Unknown names and the empty string give no colour.
    void colourNames_data()
    {
        QTest::addColumn<QString>("identifier");
        QTest::addColumn<int>("rgb"); // -1: no colour
        QTest::newRow("clBlue") << "clBlue" << 0x0000FF;
        QTest::newRow("any case") << "CLMAROON" << 0x800000;
        QTest::newRow("silver of the button face") << "clBtnFace" << 0xC0C0C0;
        QTest::newRow("white") << "clWhite" << 0xFFFFFF;
        QTest::newRow("$00BBGGRR") << "$000000FF" << 0xFF0000;
        QTest::newRow("decimal") << "32768" << 0x008000;
        QTest::newRow("unknown name") << "clRosa" << -1;
        QTest::newRow("empty") << "" << -1;
    }
    void colourNames()
    {
        QFETCH(QString, identifier);
        QFETCH(int, rgb);
        const auto found = Chart::colorOf(identifier);
        QCOMPARE(found.has_value(), rgb >= 0);
        if (found)
            QCOMPARE(int(*found), rgb);
    }

    // Marks replayed in order: an earlier colour stays under a later paint; a clear restores white;
    // a mark that is not a colour, or off the picture, changes nothing.
    void replayOrder_data()
    {
        // (87, 98) and (90, 100): the inner face of tooth 16.
        QTest::addColumn<QList<ChartMark>>("marks");
        // The colour of the inner face of tooth 16 once all marks of a row have been replayed.
        QTest::addColumn<int>("expected");
        QTest::newRow("blue, then red on the same face") << QList<ChartMark>{{"clBlue", 87, 98}, {"clRed", 90, 100}} << 0x0000FF;
        QTest::newRow("blue, clear, red") << QList<ChartMark>{{"clBlue", 87, 98}, {"clwhite", 87, 98}, {"clRed", 87, 98}}
                                          << 0xFF0000;
        QTest::newRow("blue, red, then clear")
            << QList<ChartMark>{{"clBlue", 87, 98}, {"clRed", 90, 100}, {"clwhite", 90, 100}} << 0xFFFFFF;
        QTest::newRow("silver cleared") << QList<ChartMark>{{"clBtnFace", 87, 98}, {"clwhite", 87, 98}} << 0xFFFFFF;
        QTest::newRow("unknown colour, then gray") << QList<ChartMark>{{"clRosa", 87, 98}, {"clGray", 87, 98}} << 0x808080;
        // x 900 is past the right edge and y -4 above the top, so neither mark paints anything and
        // the face stays white.
        QTest::newRow("off the picture") << QList<ChartMark>{{"clRed", 900, 98}, {"clRed", 87, -4}} << 0xFFFFFF;
    }
    // Replays the marks into a fresh chart, reads innerFace(2, true), then checks that the face 12
    // pixels above it is still white.
    void replayOrder()
    {
        QFETCH(QList<ChartMark>, marks);
        QFETCH(int, expected);
        Chart chart;
        chart.replay(marks);
        QCOMPARE(int(Chart::pixel(chart.image(), innerFace(2, true))), expected);
        // The neighbouring face is untouched.
        QCOMPARE(Chart::pixel(chart.image(), innerFace(2, true) - QPoint(0, 12)), Chart::White);
    }

    // The window ---------------------------------------------------------------------------------------
    void paintClearPaintReplaysRed()
    {
        // Blue is selected when the window opens; a second click on the blue face clears it, row 3
        // of the colour list paints it red, and one click on the side view of 48 paints it with
        // its root.
        const QPoint face = innerFace(2, true);
        withChart(m_ana, [&](TFrmOdontograma &w) {
            QCOMPARE(w.colorList()->currentItem()->text(), QStringLiteral("Azul"));
            w.clickAt(face);
            QCOMPARE(Chart::pixel(w.chart().image(), face), color("clBlue").rgb);
            w.clickAt(face);
            QCOMPARE(Chart::pixel(w.chart().image(), face), Chart::White);
            w.colorList()->setCurrentRow(3); // "Vermelho"
            w.clickAt(face);
            // A whole side view takes the colour at one click.
            w.clickAt(sideView(0, false));
        });
        // Every click is stored with the colour, the coordinates of the click and the tooth,
        // including the clear as "clwhite".
        QCOMPARE(storedMarks(m_ana), (QList<QStringList>{{"clBlue", "87", "98", "16"},
                                                         {"clwhite", "87", "98", "16"},
                                                         {"clRed", "87", "98", "16"},
                                                         {"clRed", "17", "223", "48"}}));
        withChart(m_ana, [&](TFrmOdontograma &w) {
            QCOMPARE(Chart::pixel(w.chart().image(), face), color("clRed").rgb);
            QCOMPARE(Chart::pixel(w.chart().image(), QPoint(25, 250)), color("clRed").rgb); // a root of 48
        });
        // No message may be shown while painting and clearing.
        QVERIFY(m_dialogs.messages().isEmpty());
    }

    void clicksThatStoreNothing_data()
    {
        // Points that are not white on the blank picture, or lie off it; none of them is inside a
        // face, side view or root.
        QTest::addColumn<QPoint>("point");
        QTest::newRow("background") << QPoint(0, 0);
        QTest::newRow("outline of a face") << QPoint(71, 81);
        QTest::newRow("diagonal of a face") << QPoint(75, 85);
        QTest::newRow("digit of 18") << QPoint(13, 121); // top of the "1"
        QTest::newRow("line between the arches") << QPoint(100, 137);
        QTest::newRow("band between the arches") << QPoint(100, 145);
        QTest::newRow("midline") << QPoint(280, 40);
        QTest::newRow("off the picture") << QPoint(600, 40);
    }
    void clicksThatStoreNothing()
    {
        QFETCH(QPoint, point);
        const QImage before = Chart::blank();
        // Checks the data rows themselves: each point is off the picture or not white, so a click
        // there has nothing to paint.
        QVERIFY(point.x() >= Chart::Width || Chart::pixel(before, point) != Chart::White);
        withChart(m_ana, [&](TFrmOdontograma &w) {
            w.clickAt(point);
            QCOMPARE(w.chart().image(), before);
        });
        // Such a click stores nothing, in addition to leaving the picture unchanged.
        QVERIFY(storedMarks(m_ana).isEmpty());
    }

    // Marks are stored and replayed per patient, so neither chart shows the other's click.
    void secondPatientShowsOnlyItsMarks()
    {
        const QPoint anas = innerFace(5, true), brunos = innerFace(10, false);
        withChart(m_ana, [&](TFrmOdontograma &w) { w.clickAt(anas); });
        withChart(m_bruno, [&](TFrmOdontograma &w) {
            QCOMPARE(Chart::pixel(w.chart().image(), anas), Chart::White);
            w.clickAt(brunos);
        });
        QCOMPARE(shownAt(m_ana, brunos), Chart::White);
        QCOMPARE(shownAt(m_ana, anas), color("clBlue").rgb);
        // Bruno's only mark is his own click, stored at 367,177 for tooth 33.
        QCOMPARE(storedMarks(m_bruno), (QList<QStringList>{{"clBlue", "367", "177", "33"}}));
    }

    // Thousands of marks replay in one read.
    void manyMarks()
    {
        // Cycles over 16 columns and both arches; every third mark lands on an inner face and the
        // rest on side views; every fourth is a clear; the others use the first five colours.
        QList<ChartMark> marks;
        QStringList values;
        for (int i = 0; i < 6000; ++i) {
            const QPoint p = i % 3 == 2 ? innerFace(i % 16, (i / 16) % 2) : sideView(i % 16, (i / 16) % 2);
            const char *cor = i % 4 == 3 ? "clwhite" : Chart::colors()[i % 5].identifier;
            marks.append({QString::fromLatin1(cor), double(p.x()), double(p.y())});
            values << QStringLiteral("(%1, '%2', %3, %4, 0)").arg(m_ana).arg(QString::fromLatin1(cor)).arg(p.x()).arg(p.y());
        }
        // All 6000 rows go in with one INSERT and tooth 0, since only the colour and point matter
        // for replay.
        QVERIFY(m_db->exec(QStringLiteral("INSERT INTO odontograma (Paciente, Cor, X, Y, Dente) VALUES ") + values.join(u',')));
        Chart expected;
        // The picture a direct replay of the same marks gives is what the window must show.
        expected.replay(marks);
        QElapsedTimer timer;
        timer.start();
        withChart(m_ana, [&](TFrmOdontograma &w) { QCOMPARE(w.chart().image(), expected.image()); });
        // The time is only logged, not checked.
        qInfo("6000 marks: chart opened and closed in %lld ms", timer.elapsed());
    }

    // Renaming the table makes storing the mark fail while the window is open.
    void failedStoreKeepsThePicture()
    {
        QVERIFY(m_db->exec(QStringLiteral("RENAME TABLE odontograma TO odontograma_fora")));
        const QPoint face = innerFace(1, true);
        withChart(m_ana, [&](TFrmOdontograma &w) {
            w.clickAt(face);
            // The click still shows blue, even though storing it fails.
            QCOMPARE(Chart::pixel(w.chart().image(), face), color("clBlue").rgb);
        });
        // The table is put back before the checks below, so later tests find it whatever those
        // checks report.
        QVERIFY(m_db->exec(QStringLiteral("RENAME TABLE odontograma_fora TO odontograma")));
        QCOMPARE(m_dialogs.messages().value(0), QStringLiteral("houve um erro na associação no odontograma"));
        // Nothing was stored, so opening the chart again shows the face white.
        QCOMPARE(shownAt(m_ana, face), Chart::White);
    }

    // The chart row: made once on first opening, radiograph ticks and services saved.
    void chartRowTicksAndServices()
    {
        // The chart row exists while the window is open. Ticking 48 and 11, then adding services 9
        // and 7 to tooth 26 and typing notes for tooth 31, must all reach the one row when the
        // window closes.
        withChart(m_bruno, [&](TFrmOdontograma &w) {
            QCOMPARE(m_db->scalar(QStringLiteral("SELECT COUNT(*) FROM odonto WHERE Paciente = %1").arg(m_bruno)).toInt(), 1);
            // "+" without a tooth stores nothing.
            w.serviceList()->setCurrentIndex(0);
            w.addButton()->click();
            // The "+" with no tooth chosen leaves the chart table out of editing.
            QVERIFY(!m_dados->TblOdonto().isEditing());
            w.radiographBox(48)->click();
            w.radiographBox(11)->click();
            w.toothList()->setCurrentIndex(w.toothList()->findText(QStringLiteral("26")));
            w.serviceCode()->setText(QStringLiteral("9"));
            // Emits editingFinished by name, since setText alone does not emit it; handling it
            // selects the service with that code in the list.
            QMetaObject::invokeMethod(w.serviceCode(), "editingFinished");
            QCOMPARE(w.serviceList()->currentText(), QStringLiteral("Canal"));
            w.addButton()->click();
            w.serviceCode()->setText(QStringLiteral("7"));
            QMetaObject::invokeMethod(w.serviceCode(), "editingFinished");
            w.addButton()->click();
            QCOMPARE(w.notes()->toPlainText(), QStringLiteral(" - Canal - Restauração"));
            // Typed notes of another tooth wait for the closing.
            w.toothList()->setCurrentIndex(w.toothList()->findText(QStringLiteral("31")));
            w.notes()->insertPlainText(QStringLiteral("extração"));
        });
        QSqlQuery q(m_db->connection());
        // Columns follow the tooth: x6_1 holds the notes of 26, x1_2 those of 31, C8 and A1 the
        // ticks of 48 and 11, and D1 that of 31. COUNT(*) makes sure there is a single row.
        QVERIFY(q.exec(QStringLiteral("SELECT x6_1, x1_2, C8, A1, D1, COUNT(*) FROM odonto WHERE Paciente = %1").arg(m_bruno)));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral(" - Canal - Restauração"));
        QCOMPARE(q.value(1).toString(), QStringLiteral("extração"));
        QCOMPARE(q.value(2).toInt(), 1);
        QCOMPARE(q.value(3).toInt(), 1);
        QCOMPARE(q.value(4).toInt(), 0);
        QCOMPARE(q.value(5).toInt(), 1);
        // Opened again: the same row, shown.
        withChart(m_bruno, [&](TFrmOdontograma &w) {
            QVERIFY(w.radiographBox(48)->isChecked());
            QVERIFY(!w.radiographBox(38)->isChecked());
            QVERIFY(!w.notes()->isEnabled());
        });
        QCOMPARE(m_db->scalar(QStringLiteral("SELECT COUNT(*) FROM odonto WHERE Paciente = %1").arg(m_bruno)).toInt(), 1);
        // After closing, the chart table is not editing and neither table keeps a filter.
        QVERIFY(!m_dados->TblOdonto().isEditing());
        QVERIFY(m_dados->TblOdonto().filter().isAll());
        QVERIFY(m_dados->TblOdontograma().filter().isAll());
    }

    void notesColumns_data()
    {
        // Letters A, B, D and C go with teeth 1x, 2x, 3x and 4x; notes columns add _1, _2 and _3
        // for the second to fourth quadrant. Tooth 21 gives x1_1 and B1, and 19 gives empty names.
        QTest::addColumn<int>("tooth");
        QTest::addColumn<QString>("notes");
        QTest::addColumn<QString>("flag");
        QTest::newRow("11") << 11 << "x1"
                            << "A1";
        QTest::newRow("18") << 18 << "x8"
                            << "A8";
        QTest::newRow("21") << 21 << "x1_1"
                            << "B1";
        QTest::newRow("38") << 38 << "x8_2"
                            << "D8";
        QTest::newRow("41") << 41 << "x1_3"
                            << "C1";
        QTest::newRow("19 is no tooth") << 19 << ""
                                        << "";
    }
    void notesColumns()
    {
        QFETCH(int, tooth);
        QFETCH(QString, notes);
        QFETCH(QString, flag);
        QCOMPARE(OdontogramStore::notesColumn(tooth), notes);
        QCOMPARE(OdontogramStore::radiographColumn(tooth), flag);
    }

    // Two stations opening a new patient's chart at the same moment make one row between them.
    void chartRowMadeOnceByTwoStations()
    {
        // Thirty new patients, so both stations meet on charts that have no row yet.
        QList<qlonglong> patients;
        for (int i = 0; i < 30; ++i)
            patients << insertPatient(QStringLiteral("PACIENTE CORRIDA %1").arg(i));
        // Both threads wait here before going through the patients, so they start together.
        std::latch ready(2);
        std::atomic<int> failures = 0;
        const auto station = [&] {
            // Each thread has its own connection, runner and odonto table.
            ConnectionName name(QStringLiteral("station"));
            if (!openConnection(name.name(), m_db->settings()).ok()) {
                ++failures;
                // A thread that cannot connect still counts down the latch, so the other thread
                // does not wait forever.
                ready.count_down();
                return;
            }
            {
                const QString connection = name.name();
                // Looks up the database by name each time it is called, so every query runs on
                // this thread's own connection.
                SqlRunner runner([connection] { return QSqlDatabase::database(connection); });
                TableObject odonto(*findDeclaration(QStringLiteral("TblOdonto")), runner);
                odonto.open();
                ready.arrive_and_wait();
                for (qlonglong patient : patients) {
                    odonto.setFilter(Filter::equals(QStringLiteral("Paciente"), patient));
                    if (!OdontogramStore::ensureChartRow(runner, odonto, patient))
                        ++failures;
                }
            }
        };
        std::thread first(station), second(station);
        first.join();
        second.join();
        QCOMPARE(failures.load(), 0);
        // Exactly one row per patient, and no patient appears twice.
        QCOMPARE(m_db->scalar(QStringLiteral("SELECT COUNT(*) FROM odonto")).toInt(), patients.size());
        QCOMPARE(m_db->scalar(QStringLiteral("SELECT COUNT(DISTINCT Paciente) FROM odonto")).toInt(), patients.size());
    }

    // One stored red mark on 16, ticks on 16 and 36, and "Restauração" added to 16; preview
    // receives the layout instead of showing it.
    void printedChart()
    {
        QVERIFY(m_db->exec(
            QStringLiteral("INSERT INTO odontograma (Paciente, Cor, X, Y, Dente) VALUES (%1, 'clRed', 87, 98, 16)").arg(m_ana)));
        ReportLayout layout;
        withChart(m_ana, [&](TFrmOdontograma &w) {
            w.radiographBox(16)->click();
            w.radiographBox(36)->click();
            w.toothList()->setCurrentIndex(w.toothList()->findText(QStringLiteral("16")));
            w.serviceList()->setCurrentIndex(w.serviceList()->findText(QStringLiteral("Restauração")));
            w.addButton()->click();
            w.preview = [&](const ReportLayout &l) { layout = l; };
            w.printButton()->click();
        });
        QCOMPARE(layout.pageCount(), 1);
        // One A4 page, 210 by 297 mm.
        QCOMPARE(layout.page.paper(), QSizeF(210.0, 297.0));
        for (const char *text : {"Radiografias", "Nome:", "Endereço:", "Telefone:", "Indicação:", "Tratamentos", "ANA SOUZA",
                                 "Rua das Flores, 12 - Centro - Campinas/SP", "(19)3232-1010", "Dr. Paulo", "|"})
            QVERIFY2(!layout.findTexts(QString::fromUtf8(text)).empty(), text);
        // One "X" over tooth 16 in the upper row and one under tooth 36 in the lower row.
        const auto marks = layout.findTexts(QStringLiteral("X"));
        QCOMPARE(int(marks.size()), 2);
        QVERIFY(marks[0].second->rect.top() < marks[1].second->rect.top());
        const auto x = [](const TextItem *item) { return item->rect.left(); };
        // The row reads 8 … 1 | 1 … 8: 16 is the third digit from the left, 36 the sixth from the bar.
        // Characters are 1.5 mm apart from 4.2 mm inside the 10 mm margin: "6" is the fifth
        // character of the upper row and the 29th of the lower.
        const double first = 10.0 + 4.2;
        // The upper mark sits at 14.2 plus 4 times 1.5, which is 20.2 mm.
        QVERIFY(qAbs(x(marks[0].second) - (first + 4 * 1.5)) < 0.01);
        // The lower mark sits at 14.2 plus 28 times 1.5, which is 56.2 mm.
        QVERIFY(qAbs(x(marks[1].second) - (first + 28 * 1.5)) < 0.01);
        QString treatments;
        // The rich text items of the first page together hold the treatments, tooth by tooth.
        for (const LayoutItem &item : layout.pages[0].items)
            if (const auto *rich = std::get_if<RichTextItem>(&item))
                treatments += rich->visibleText();
        QCOMPARE(treatments, QStringLiteral("Dente 16: - Restauração"));
        // When QUELVARA_SCREENSHOTS names a folder, the layout is also written there as a PDF.
        if (const QByteArray folder = qgetenv("QUELVARA_SCREENSHOTS"); !folder.isEmpty())
            QVERIFY(writePdf(layout, QString::fromLocal8Bit(folder) + QStringLiteral("/odontograma.pdf")));
    }

    // Without a current patient the chart says so and closes, making no chart row.
    void noPatient()
    {
        // A filter that matches no code leaves the patients table with no current patient.
        TableObject &patients = m_dados->TblPacientes();
        QVERIFY(patients.setFilter(Filter::equals(QStringLiteral("Codigo"), -1)));
        TFrmOdontograma window(*m_dados, m_dialogs);
        QTimer::singleShot(2000, &window, &QDialog::reject); // would hang the test otherwise
        // exec is used instead of openFor because the window must close on its own after its
        // message.
        QCOMPARE(window.exec(), int(QDialog::Rejected));
        // The filter is cleared before the checks, so a failing check does not leave the table
        // filtered for later tests.
        patients.clearFilter();
        QCOMPARE(m_dialogs.messages(), QStringList{QStringLiteral("selecione um paciente antes de abrir o odontograma.")});
        QCOMPARE(m_db->scalar(QStringLiteral("SELECT COUNT(*) FROM odonto")).toInt(), 0);
    }

    void windowLayout()
    {
        // Five stored marks on teeth 16, 18, 36, 42 and 22, in four colours, so the layout is
        // checked with a painted chart.
        QVERIFY(m_db->exec(QStringLiteral("INSERT INTO odontograma (Paciente, Cor, X, Y, Dente) VALUES "
                                          "(%1, 'clRed', 87, 98, 16), (%1, 'clBlue', 17, 50, 18), (%1, 'clGray', 437, 223, 36), "
                                          "(%1, 'clMaroon', 227, 177, 42), (%1, 'clBlue', 332, 89, 22)")
                               .arg(m_ana)));
        withChart(m_ana, [&](TFrmOdontograma &w) {
            const QStringList faults = quelvara::test::layoutFaults(&w);
            QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
            // When QUELVARA_SCREENSHOTS names a folder, a picture of the window is saved there.
            if (const QByteArray folder = qgetenv("QUELVARA_SCREENSHOTS"); !folder.isEmpty())
                QVERIFY(w.grab().save(QString::fromLocal8Bit(folder) + QStringLiteral("/odontograma.png")));
        });
    }
};

// Makes the application object and runs each private slot in turn; the moc include follows because
// the Q_OBJECT class lives in this .cpp.
QTEST_MAIN(TstOdontogram)
#include "tst_odontogram.moc"
