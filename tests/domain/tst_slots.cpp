/*
 * Tests freeSlotTimes and horarioexcecao. freeSlotTimes lists the times from a start to an end,
 * end included, in steps of an interval given as h:mm text, and leaves out the times named in an
 * exception text. horarioexcecao tells whether one time is named in that text. Results are
 * formatted as hh:mm before they are compared, so seconds are not checked.
 */
#include "domain/slot_times.h"

#include <QtTest>

using namespace quelvara;

class TestSlots : public QObject {
    Q_OBJECT

private slots:
    void freeSlots_data()
    {
        QTest::addColumn<QTime>("inicio");
        QTest::addColumn<QTime>("termino");
        QTest::addColumn<QString>("intervalo");
        QTest::addColumn<QString>("excessao");
        QTest::addColumn<QStringList>("expected");
        // 08:00 to 12:00 in 30-minute steps gives nine times; taking out 10:00 and 10:30 leaves
        // seven.
        QTest::newRow("half hours without 10:00 and 10:30")
            << QTime(8, 0) << QTime(12, 0) << "00:30"
            << "10:00;10:30" << QStringList{"08:00", "08:30", "09:00", "09:30", "11:00", "11:30", "12:00"};
        // The next step, 09:20, would pass 09:10, so the list stops at 08:40.
        QTest::newRow("end not on a step") << QTime(8, 0) << QTime(9, 10) << "00:40"
                                           << "" << QStringList{"08:00", "08:40"};
        QTest::newRow("end before start") << QTime(12, 0) << QTime(8, 0) << "00:30"
                                          << "" << QStringList{};
        // When start equals end, that one time is the whole day.
        QTest::newRow("single slot day") << QTime(8, 0) << QTime(8, 0) << "01:00"
                                         << "" << QStringList{"08:00"};
        // Both times are named in the exception text, so nothing is left.
        QTest::newRow("every slot kept free") << QTime(8, 0) << QTime(9, 0) << "01:00"
                                              << "08:00;09:00" << QStringList{};
        // A one-digit hour in the interval text is accepted.
        QTest::newRow("short interval text") << QTime(8, 0) << QTime(9, 0) << "0:20"
                                             << "" << QStringList{"08:00", "08:20", "08:40", "09:00"};
        // The step after 23:00 would wrap QTime past midnight to 00:00, so the list stops instead
        // of starting the day again.
        QTest::newRow("stops at the end of the day") << QTime(22, 0) << QTime(23, 59, 59) << "01:00"
                                                     << "" << QStringList{"22:00", "23:00"};
        // The step must move on, or the day would never end: the first slot is kept, then it stops.
        QTest::newRow("zero interval") << QTime(8, 0) << QTime(12, 0) << "00:00"
                                       << "" << QStringList{"08:00"};
        // A negative interval, one that is not a time, or 25 hours all act like zero: only the
        // start is listed.
        QTest::newRow("negative interval") << QTime(8, 0) << QTime(12, 0) << "-00:30"
                                           << "" << QStringList{"08:00"};
        QTest::newRow("interval not a time") << QTime(8, 0) << QTime(12, 0) << "  :  "
                                             << "" << QStringList{"08:00"};
        QTest::newRow("interval of 25 hours") << QTime(8, 0) << QTime(12, 0) << "25:00"
                                              << "" << QStringList{"08:00"};
        // An invalid start gives no times at all.
        QTest::newRow("no start") << QTime() << QTime(12, 0) << "00:30"
                                  << "" << QStringList{};
    }
    void freeSlots()
    {
        QFETCH(QTime, inicio);
        QFETCH(QTime, termino);
        QFETCH(QString, intervalo);
        QFETCH(QString, excessao);
        QFETCH(QStringList, expected);
        QStringList got;
        for (const QTime &time : freeSlotTimes(inicio, termino, intervalo, excessao))
            got << time.toString(QStringLiteral("hh:mm"));
        QCOMPARE(got, expected);
    }

    void exception_data()
    {
        QTest::addColumn<QString>("time");
        QTest::addColumn<QString>("excessao");
        QTest::addColumn<bool>("kept");
        // A time with seconds still matches its hh:mm form in the text.
        QTest::newRow("listed, with seconds") << "14:00:00"
                                              << "14:00;15:00;16:00" << true;
        QTest::newRow("last of the list") << "16:00"
                                          << "14:00;15:00;16:00" << true;
        QTest::newRow("not listed") << "14:30:00"
                                    << "14:00;15:00;16:00" << false;
        QTest::newRow("empty list") << "14:00:00"
                                    << "" << false;
        // An empty time is never kept, even though an empty string is found in any text.
        QTest::newRow("empty time") << ""
                                    << "14:00" << false;
        // The text is searched as a whole, not split at the semicolons, so surrounding words do
        // not matter.
        QTest::newRow("anywhere in the text") << "09:00:00"
                                              << "manter 09:00 livre" << true;
    }
    void exception()
    {
        QFETCH(QString, time);
        QFETCH(QString, excessao);
        QFETCH(bool, kept);
        QCOMPARE(horarioexcecao(time, excessao), kept);
    }
};

QTEST_GUILESS_MAIN(TestSlots)
#include "tst_slots.moc"
