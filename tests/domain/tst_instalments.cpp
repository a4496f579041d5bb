/*
 * Checks gerarParcelas, which turns a due day, a start month typed as MM/yyyy, a count typed as
 * text, a value and a fifth integer field into monthly instalments or an error. The data-driven
 * cases fix the due-date rule: the due day in each month, cut to the month's last day, with
 * February cut to 28 even in a leap year. Other cases fix labels, barcodes and cent rounding, and
 * the single error text for bad input. A sweep over six years checks the date rule for every start
 * day.
 */
#include "domain/instalment_series.h"

#include <QtTest>

using namespace quelvara;

class TestInstalments : public QObject {
    Q_OBJECT

private slots:
    // Columns are the due day, the start month as typed, the count as typed and the expected dates
    // in dd/MM/yyyy. The count stays text because the generator parses it.
    void dueDates_data()
    {
        QTest::addColumn<int>("dueDay");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("count");
        QTest::addColumn<QStringList>("dates");
        QTest::newRow("day 10") << 10 << "03/2024"
                                << "3" << QStringList{"10/03/2024", "10/04/2024", "10/05/2024"};
        // In February 2024, day 30 becomes 28, yet March goes back to 30: each date comes from the
        // due day, not from the previous instalment's date.
        QTest::newRow("day 30 over February") << 30 << "01/2024"
                                              << "3" << QStringList{"30/01/2024", "28/02/2024", "30/03/2024"};
        QTest::newRow("day 31 over the year's end") << 31 << "12/2024"
                                                    << "2" << QStringList{"31/12/2024", "31/01/2025"};
        QTest::newRow("day 31 over a 30-day month") << 31 << "03/2024"
                                                    << "3" << QStringList{"31/03/2024", "30/04/2024", "31/05/2024"};
        // 29/02/2024 is a real date, so the start is accepted. February still gets the 28th, and
        // only the following month gets the 29th.
        QTest::newRow("February 29 of a leap year is the 28th") << 29 << "02/2024"
                                                                << "2" << QStringList{"28/02/2024", "29/03/2024"};
        // Blanks around the month and the count are accepted, and so is a one-digit month.
        QTest::newRow("one-digit month, blanks") << 5 << " 1/2025 "
                                                 << " 2 " << QStringList{"05/01/2025", "05/02/2025"};
    }
    void dueDates()
    {
        QFETCH(int, dueDay);
        QFETCH(QString, start);
        QFETCH(QString, count);
        QFETCH(QStringList, dates);
        // The value and the fifth field don't change the dates. A 0 in the fifth field means no
        // barcode.
        const InstalmentSeries series = gerarParcelas({dueDay, start, count, Money::fromCents(10000), 0});
        QVERIFY(series.ok());
        QStringList got;
        for (const Instalment &instalment : series.instalments)
            got << instalment.dueDate.toString(QStringLiteral("dd/MM/yyyy"));
        QCOMPARE(got, dates);
    }

    void labelsValuesAndBarcodes()
    {
        // 10000 cents divided by 3 keeps four decimals, 33,3333, so each instalment has to round
        // it to whole cents.
        const Money value = *Money::fromCents(10000).dividedBy(3);
        const InstalmentSeries series = gerarParcelas({10, QStringLiteral("03/2024"), QStringLiteral("3"), value, 57});
        QVERIFY(series.ok());
        QCOMPARE(series.instalments.size(), 3);
        const QStringList labels = {"1/3", "2/3", "3/3"};
        // Each barcode is the fifth field, then the instalment number, then the due date as
        // yyyyddMM. For 10/03/2024 that is 57, 1 and 20241003.
        const QStringList barcodes = {"57120241003", "57220241004", "57320241005"};
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(series.instalments[i].number, i + 1);
            QCOMPARE(series.instalments[i].label, labels[i]);
            QCOMPARE(series.instalments[i].barcode, barcodes[i]);
            QCOMPARE(series.instalments[i].value, Money::fromCents(3333)); // a value per instalment, in whole cents
        }
        // "Valor" shared out: whole cents adding up to it, the cents left over on the first.
        InstalmentSeriesInput shared{10, QStringLiteral("03/2024"), QStringLiteral("3"), value, 57};
        // With total set, the series shares the total out instead of repeating the value: 10000
        // cents over 3 is 3333 each with 1 cent left, and that cent lands on the first instalment.
        shared.total = Money::fromCents(10000);
        const InstalmentSeries split = gerarParcelas(shared);
        QCOMPARE(split.instalments[0].value, Money::fromCents(3334));
        QCOMPARE(split.instalments[1].value, Money::fromCents(3333));
        QCOMPARE(split.instalments[2].value, Money::fromCents(3333));
        // Receivables and supplier bills: no treatment, no barcode; the count as typed.
        const InstalmentSeries bills = gerarParcelas({1, QStringLiteral("01/2024"), QStringLiteral("02"), value, 0});
        QCOMPARE(bills.instalments.first().barcode, QString());
        // The label is number/count, and the count keeps the leading zero it was typed with.
        QCOMPARE(bills.instalments.last().label, QStringLiteral("2/02"));
    }

    // Every row must fail: a start day missing from the start month, a day outside 1 to 31, a
    // month outside 1 to 12, a start without a four-digit year, or a count that is empty, not
    // whole, not positive or as large as 1201.
    void invalidInputs_data()
    {
        QTest::addColumn<int>("dueDay");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("count");
        // February 2023 has 28 days, so the start itself is refused, unlike day 29 of February
        // 2024 in dueDates.
        QTest::newRow("29/02/2023 is not a date") << 29 << "02/2023"
                                                  << "3";
        QTest::newRow("31/04 is not a date") << 31 << "04/2024"
                                             << "3";
        QTest::newRow("day 0") << 0 << "04/2024"
                               << "3";
        QTest::newRow("day 32") << 32 << "01/2024"
                                << "3";
        QTest::newRow("month 13") << 10 << "13/2024"
                                  << "3";
        QTest::newRow("empty mask") << 10 << "  /    "
                                    << "3";
        QTest::newRow("two-digit year") << 10 << "03/24"
                                        << "3";
        QTest::newRow("count not a number") << 10 << "03/2024"
                                            << "três";
        QTest::newRow("count with decimals") << 10 << "03/2024"
                                             << "2,5";
        QTest::newRow("count empty") << 10 << "03/2024"
                                     << "";
        QTest::newRow("count zero") << 10 << "03/2024"
                                    << "0";
        QTest::newRow("count negative") << 10 << "03/2024"
                                        << "-2";
        QTest::newRow("count beyond a hundred years") << 10 << "03/2024"
                                                      << "1201";
    }
    void invalidInputs()
    {
        QFETCH(int, dueDay);
        QFETCH(QString, start);
        QFETCH(QString, count);
        const InstalmentSeries series = gerarParcelas({dueDay, start, count, Money::fromCents(100), 1});
        QVERIFY(series.instalments.isEmpty());
        // Every bad input gives no instalments at all and the same message, with its two blanks
        // after the full stop.
        QCOMPARE(series.error, QStringLiteral("parâmetros incorretos.  tente de novo."));
    }

    // Every due day of every start month of several years: each instalment inside its own month,
    // one per month, in order, on the due day unless the month is too short.
    void sweepDueDays()
    {
        // 6 years × 12 months × 31 days makes 2232 calls, each asking for 25 instalments, so every
        // start month crosses a year's end and the sweep takes in the leap Februaries of 2024 and
        // 2028.
        for (int year = 2023; year <= 2028; ++year) {
            for (int month = 1; month <= 12; ++month) {
                for (int day = 1; day <= 31; ++day) {
                    const QString start = QStringLiteral("%1/%2").arg(month, 2, 10, QChar(u'0')).arg(year);
                    const InstalmentSeries series = gerarParcelas({day, start, QStringLiteral("25"), Money(), 9});
                    // A start day missing from the start month must fail, as in invalidInputs.
                    // Here that covers days 29 to 31 in short months, except 29 in leap
                    // Februaries.
                    if (!QDate(year, month, day).isValid()) {
                        QVERIFY(!series.ok());
                        continue;
                    }
                    QVERIFY(series.ok());
                    QCOMPARE(series.instalments.size(), 25);
                    QDate month1(year, month, 1);
                    for (int k = 1; k <= 25; ++k) {
                        const QDate expectedMonth = month1.addMonths(k - 1);
                        const QDate due = series.instalments[k - 1].dueDate;
                        QVERIFY(due.isValid());
                        QCOMPARE(due.year(), expectedMonth.year());
                        QCOMPARE(due.month(), expectedMonth.month());
                        // The expected day mirrors the rule: February caps at 28 in every year,
                        // and other months cap at their length. For example, day 31 started in
                        // March gives 30 in April.
                        const int expectedDay =
                            expectedMonth.month() == 2 ? qMin(day, 28) : qMin(day, expectedMonth.daysInMonth());
                        QCOMPARE(due.day(), expectedDay);
                        // Only the tail of the barcode is checked, since its lead holds the
                        // instalment number, which grows to two digits.
                        QVERIFY(series.instalments[k - 1].barcode.endsWith(due.toString(QStringLiteral("yyyyddMM"))));
                    }
                }
            }
        }
    }
};

QTEST_GUILESS_MAIN(TestInstalments)
#include "tst_instalments.moc"
