/*
 * Checks Money, a fixed-point amount counted in units of a ten-thousandth, and the text helpers
 * that work with it. Division, products and conversion from double round to the nearest unit with
 * ties to even, while toString and toGroupedString round half away from zero to the decimals asked
 * for. Parsing takes comma decimals and dot thousands. CurrencyEditModel is driven key by key, and
 * then leave() settles its text, value and problem. The remaining cases fix Formata, date and time
 * text, and plainText and moneyText for stored values.
 */
#include "domain/currency_edit_model.h"
#include "domain/formata.h"
#include "domain/formats.h"
#include "domain/money.h"

#include <QtTest>

#include <limits>

using namespace quelvara;

// Registered so that std::optional<Money> can be a QTest data column and be read back with QFETCH.
Q_DECLARE_METATYPE(std::optional<Money>)

namespace {
// Shorthand for amounts in raw units: units(1000000) is 100,00 and units(1) is 0,0001, as the text
// cases show.
Money units(qint64 value)
{
    return Money::fromUnits(value);
}
} // namespace

class TestMoney : public QObject {
    Q_OBJECT

private slots:
    // Division rounds the exact quotient to a unit, with ties to the even unit: 1/2 gives 0, 3/2
    // gives 2 and -5/2 gives -2. For 7 over -2 the quotient is -3.5, which gives -4.
    void division_data()
    {
        QTest::addColumn<Money>("amount");
        QTest::addColumn<qint64>("count");
        QTest::addColumn<Money>("expected");
        QTest::newRow("100 in 3") << units(1000000) << qint64(3) << units(333333);
        // 2000000 / 3 is 666666.67, so it rounds up to 666667.
        QTest::newRow("200 in 3") << units(2000000) << qint64(3) << units(666667);
        QTest::newRow("tie down to even") << units(1) << qint64(2) << units(0);
        QTest::newRow("tie up to even") << units(3) << qint64(2) << units(2);
        QTest::newRow("negative tie to even") << units(-5) << qint64(2) << units(-2);
        QTest::newRow("negative count") << units(7) << qint64(-2) << units(-4);
        QTest::newRow("exact") << units(1000000) << qint64(4) << units(250000);
    }
    void division()
    {
        QFETCH(Money, amount);
        QFETCH(qint64, count);
        QFETCH(Money, expected);
        QCOMPARE(amount.dividedBy(count), std::optional<Money>(expected));
    }

    void divisionByZero()
    {
        // Both overloads report division by zero as nullopt instead of a value.
        QCOMPARE(units(100).dividedBy(qint64(0)), std::nullopt);
        QCOMPARE(units(100).dividedBy(Money()), std::nullopt);
    }

    void products()
    {
        QCOMPARE(units(333333) * 3, units(999999));
        // 10,00 × 0,3333 and a tie: 0,0001 × 0,5 = 0,00005 → 0,0000; 0,0003 × 0,5 → 0,0002.
        QCOMPARE(units(100000).multipliedBy(units(3333)), units(33330));
        QCOMPARE(units(1).multipliedBy(units(5000)), units(0));
        QCOMPARE(units(3).multipliedBy(units(5000)), units(2));
        // Dividing by a Money divides the two amounts as decimals: 1,0000 / 3,0000 is 0,3333...,
        // kept to four places.
        QCOMPARE(units(10000).dividedBy(units(30000)), std::optional<Money>(units(3333)));
    }

    // fromDouble rounds to the nearest unit with ties to even. It turns NaN into zero and
    // saturates at the qint64 limits instead of overflowing.
    void fromDouble_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<Money>("expected");
        QTest::newRow("0.1") << 0.1 << units(1000);
        QTest::newRow("33.3333") << 33.3333 << units(333333);
        // 0.1 + 0.2 is not exactly 0.3 as a double, but the error is far below a unit, so the
        // result still lands on 3000.
        QTest::newRow("sum of doubles") << (0.1 + 0.2) << units(3000);
        QTest::newRow("1234.56") << 1234.56 << units(12345600);
        QTest::newRow("negative") << -12.5 << units(-125000);
        QTest::newRow("tie to even, down") << 0.00005 << units(0);
        QTest::newRow("tie to even, up") << 0.00015 << units(2);
        QTest::newRow("negative tie") << -0.00015 << units(-2);
        QTest::newRow("below a unit") << 1e-9 << units(0);
        QTest::newRow("large") << 123456789012.5 << units(1234567890125000);
        QTest::newRow("NaN") << std::numeric_limits<double>::quiet_NaN() << units(0);
        QTest::newRow("beyond the range") << 1e300 << units(std::numeric_limits<qint64>::max());
        QTest::newRow("beyond, negative") << -1e300 << units(std::numeric_limits<qint64>::min());
    }
    void fromDouble()
    {
        QFETCH(double, value);
        QFETCH(Money, expected);
        QCOMPARE(Money::fromDouble(value), expected);
    }

    void toDoubleRoundTrips()
    {
        for (qint64 u : {qint64(0), qint64(1), qint64(-1), qint64(333333), qint64(12345600), qint64(999999999999)})
            QCOMPARE(Money::fromDouble(units(u).toDouble()), units(u));
        QCOMPARE(units(1000).toDouble(), 0.1);
    }

    // toString uses a comma and no grouping, and toGroupedString adds a dot every three digits of
    // the whole part. Both round to the decimals asked for, half away from zero.
    void text_data()
    {
        QTest::addColumn<Money>("amount");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("plain");
        QTest::addColumn<QString>("grouped");
        QTest::newRow("two decimals") << units(12345000) << 2 << "1234,50"
                                      << "1.234,50";
        // 33,3350 at two decimals is a tie and goes up to 33,34. Its negative goes down to -33,34.
        QTest::newRow("rounds half away") << units(333350) << 2 << "33,34"
                                          << "33,34";
        QTest::newRow("negative half away") << units(-333350) << 2 << "-33,34"
                                            << "-33,34";
        QTest::newRow("rounds down") << units(333333) << 2 << "33,33"
                                     << "33,33";
        // 999,9999 rounds to 1000,00: the carry reaches the whole part and adds a group.
        QTest::newRow("carry") << units(9999999) << 2 << "1000,00"
                               << "1.000,00";
        QTest::newRow("zero") << units(0) << 2 << "0,00"
                              << "0,00";
        QTest::newRow("small negative") << units(-100) << 2 << "-0,01"
                                        << "-0,01";
        // With zero decimals, 1234,5 rounds away from zero to 1235.
        QTest::newRow("no decimals") << units(12345000) << 0 << "1235"
                                     << "1.235";
        QTest::newRow("millions") << units(-12345678900000) << 2 << "-1234567890,00"
                                  << "-1.234.567.890,00";
        QTest::newRow("hundreds") << units(1234567) << 2 << "123,46"
                                  << "123,46";
    }
    // The two outputs must agree on rounding and differ only in the thousands dots.
    void text()
    {
        QFETCH(Money, amount);
        QFETCH(int, decimals);
        QFETCH(QString, plain);
        QFETCH(QString, grouped);
        QCOMPARE(amount.toString(decimals), plain);
        QCOMPARE(amount.toGroupedString(decimals), grouped);
    }

    // fromText takes a comma as the decimal separator and dots in groups of three. A dot that
    // can't be a thousands separator, as in 12.5, is read as the decimal one. Past four decimals
    // it rounds with ties to even, and a value too large for qint64 units gives nullopt.
    void fromText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<std::optional<Money>>("expected");
        QTest::newRow("plain") << "1234,5" << std::optional(units(12345000));
        QTest::newRow("grouped") << "-1.234,56" << std::optional(units(-12345600));
        QTest::newRow("four decimals") << "0,3333" << std::optional(units(3333));
        QTest::newRow("more decimals, tie to even") << "0,00005" << std::optional(units(0));
        // Blanks around the text are trimmed, and a number with no comma is whole.
        QTest::newRow("whole") << " 12 " << std::optional(units(120000));
        // 1.234 fits the thousands pattern, so it reads as 1234, not 1,234.
        QTest::newRow("dot as thousands") << "1.234" << std::optional(units(12340000));
        QTest::newRow("dot as decimals") << "12.5" << std::optional(units(125000));
        // A missing decimal part or whole part counts as zero: 12, is 12 and ,5 is 0,5.
        QTest::newRow("trailing comma") << "12," << std::optional(units(120000));
        QTest::newRow("leading comma") << ",5" << std::optional(units(5000));
        QTest::newRow("empty") << "" << std::optional<Money>();
        QTest::newRow("sign only") << "-" << std::optional<Money>();
        QTest::newRow("letters") << "12a" << std::optional<Money>();
        QTest::newRow("two commas") << "1,2,3" << std::optional<Money>();
        // A dot followed by two digits before the comma breaks the groups of three, so the text is
        // refused.
        QTest::newRow("bad grouping") << "12.34,5" << std::optional<Money>();
        QTest::newRow("inner minus") << "1-2" << std::optional<Money>();
        QTest::newRow("too large") << "99999999999999999999" << std::optional<Money>();
    }
    void fromText()
    {
        QFETCH(QString, text);
        QFETCH(std::optional<Money>, expected);
        QCOMPARE(Money::fromText(text), expected);
    }

    // Formata works on text alone. It pads or rounds what follows the comma to two decimals, half
    // away from zero, turns empty or numberless text into 0,00 and adds no thousands dots.
    void formata_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("two decimals unchanged") << "12,35"
                                                << "12,35";
        QTest::newRow("one decimal") << "12,5"
                                     << "12,50";
        QTest::newRow("whole") << "12"
                               << "12,00";
        QTest::newRow("empty") << ""
                               << "0,00";
        QTest::newRow("currency sign") << "R$"
                                       << "0,00";
        QTest::newRow("comma only") << "12,"
                                    << "12,00";
        QTest::newRow("four decimals rounded") << "33,3333"
                                               << "33,33";
        // The long decimal left by double arithmetic is rounded first, giving 0,30.
        QTest::newRow("double noise rounded") << "0,30000000000000004"
                                              << "0,30";
        QTest::newRow("three decimals half away") << "2,345"
                                                  << "2,35";
        // When exactly two characters follow the comma, the text is left alone even if they aren't
        // digits.
        QTest::newRow("two characters of anything") << "1,ab"
                                                    << "1,ab";
        QTest::newRow("not a number keeps the rule") << "x,abc"
                                                     << "x,abc0";
        QTest::newRow("no thousands added") << "123456"
                                            << "123456,00";
        QTest::newRow("negative") << "-7,5"
                                  << "-7,50";
    }
    void formata()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(Formata(text), expected);
    }

    // Keys typed into the entry box (characters; 'B' is backspace), then focus leaves it.
    void currencyBox_data()
    {
        // typed is the text before leaving, shown is the text after leave(), and value is the
        // Money held at that point.
        QTest::addColumn<int>("decimals");
        QTest::addColumn<Money>("initial");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<Money>("value");
        QTest::addColumn<bool>("unread"); // left as typed: the box says why
        QTest::newRow("amount") << 2 << Money() << "1234,5"
                                << "1234,5"
                                << "1.234,50" << units(12345000) << false;
        QTest::newRow("a lone dot is the decimal separator") << 2 << Money() << "12.5"
                                                              << "12.5"
                                                              << "12,50" << units(125000) << false;
        QTest::newRow("thousands and decimals") << 2 << Money() << "1.234,56"
                                                << "1.234,56"
                                                << "1.234,56" << units(12345600) << false;
        QTest::newRow("millions") << 2 << Money() << "1.234.567,89"
                                  << "1.234.567,89"
                                  << "1.234.567,89" << units(12345678900) << false;
        QTest::newRow("thousands without decimals") << 2 << Money() << "1.234.567"
                                                    << "1.234.567"
                                                    << "1.234.567,00" << units(12345670000) << false;
        // For keys 1,2,3.4, the second comma and the dot are refused, so the box holds 1,234.
        // Leaving rounds it to two decimals, so the value becomes 1,23 as well, not 1,234.
        QTest::newRow("second separator refused") << 2 << Money() << "1,2,3.4"
                                                  << "1,234"
                                                  << "1,23" << units(12300) << false;
        QTest::newRow("letters ignored") << 2 << Money() << "a1b2"
                                         << "12"
                                         << "12,00" << units(120000) << false;
        // Backspace after 123 removes the 3, then 4 is typed, giving 124.
        QTest::newRow("backspace") << 2 << Money() << "123B4"
                                   << "124"
                                   << "124,00" << units(1240000) << false;
        QTest::newRow("negative") << 2 << Money() << "-5"
                                  << "-5"
                                  << "-5,00" << units(-50000) << false;
        // An emptied box reads as zero on leaving, replacing the initial value.
        QTest::newRow("empty holds zero") << 2 << units(10000) << ""
                                          << ""
                                          << "0,00" << units(0) << false;
        // Text that can't be read stays on screen, the earlier value is kept and problem() becomes
        // non-empty.
        QTest::newRow("unreadable stays and keeps the value") << 2 << units(10000) << "1-2"
                                                              << "1-2"
                                                              << "1-2" << units(10000) << true;
        QTest::newRow("misplaced thousands dot") << 2 << units(10000) << "12.34,5"
                                                 << "12.34,5"
                                                 << "12.34,5" << units(10000) << true;
        QTest::newRow("more than the box can hold") << 2 << units(10000) << "12345678901234567890"
                                                    << "12345678901234567890"
                                                    << "12345678901234567890" << units(10000) << true;
        // With zero decimals the box takes whole numbers only and shows them without dots. The
        // value still counts in units, so 12345 is units(123450000).
        QTest::newRow("a count is never grouped") << 0 << Money() << "12345"
                                                  << "12345"
                                                  << "12345" << units(123450000) << false;
        QTest::newRow("count box") << 0 << Money() << "3"
                                   << "3"
                                   << "3" << units(30000) << false;
        // The count box drops both separators, so typing 2,5 yields 25.
        QTest::newRow("count box refuses a comma") << 0 << Money() << "2,5"
                                                   << "25"
                                                   << "25" << units(250000) << false;
        QTest::newRow("count box refuses a dot") << 0 << Money() << "2.5"
                                                 << "25"
                                                 << "25" << units(250000) << false;
    }
    void currencyBox()
    {
        QFETCH(int, decimals);
        QFETCH(Money, initial);
        QFETCH(QString, keys);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(Money, value);

        // The model runs without any widget: setEditState gives it the text and cursor, and keys
        // arrive one at a time.
        CurrencyEditModel box(decimals);
        box.setValue(initial);
        box.setEditState(QString(), 0); // the user clears the box first
        for (QChar key : keys) {
            // 'B' in the key string stands for backspace, and every other letter must come back as
            // Ignored.
            const auto result = key == u'B' ? box.backspace() : box.typeCharacter(key);
            if (key.isLetter() && key != u'B')
                QCOMPARE(result, CurrencyEditModel::KeyResult::Ignored);
        }
        QCOMPARE(box.text(), typed);
        box.leave();
        QCOMPARE(box.text(), shown);
        QCOMPARE(box.value(), value);
        QFETCH(bool, unread);
        QCOMPARE(!box.problem().isEmpty(), unread);
        if (!unread) // typed into again, without the grouping
            QCOMPARE(box.editingText(), QString(shown).remove(u'.'));
    }

    void currencyBoxKeys()
    {
        CurrencyEditModel box;
        // Cursor 4 is past the last character of 12,5.
        box.setEditState(QStringLiteral("12,5"), 4);
        // A second decimal separator is refused, whether comma or dot, and the refusal leaves a
        // message in problem().
        QCOMPARE(box.typeCharacter(u','), CurrencyEditModel::KeyResult::Refused);
        QVERIFY(!box.problem().isEmpty());
        QCOMPARE(box.typeCharacter(u'.'), CurrencyEditModel::KeyResult::Refused);
        // Return is reported as Enter and leaves the text unchanged.
        QCOMPARE(box.typeCharacter(u'\r'), CurrencyEditModel::KeyResult::Enter);
        QCOMPARE(box.text(), QStringLiteral("12,5"));
        // Typing over a selection that holds the separator may put a new one.
        box.setEditState(QStringLiteral("12,5"), 4, 2, 2);
        // Here ,5 is selected, as the result 12. shows, so the dot replaces the only separator and
        // is accepted.
        QCOMPARE(box.typeCharacter(u'.'), CurrencyEditModel::KeyResult::Accepted);
        QCOMPARE(box.text(), QStringLiteral("12."));
        // Typing in the middle.
        box.setEditState(QStringLiteral("15"), 1);
        box.typeCharacter(u'0');
        QCOMPARE(box.text(), QStringLiteral("105"));
        // The cursor moves past the inserted digit, from 1 to 2.
        QCOMPARE(box.cursorPosition(), 2);
    }

    // A value of four decimals set by the program shows with two and becomes them on leaving.
    void currencyBoxProgramValue()
    {
        CurrencyEditModel box;
        // 100,00 / 3 keeps four decimals, 33,3333. The box shows two decimals but holds the full
        // value until leave() rounds it to 33,33, which is units(333300).
        box.setValue(*units(1000000).dividedBy(3));
        QCOMPARE(box.value(), units(333333));
        QCOMPARE(box.text(), QStringLiteral("33,33"));
        box.leave();
        QCOMPARE(box.value(), units(333300));
        QCOMPARE(box.text(), QStringLiteral("33,33"));
    }

    // dateFromText reads day/month/year with a four-digit year, allowing one-digit parts and
    // blanks. Anything else, impossible days included, gives a null QDate.
    void dateText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDate>("date");
        QTest::newRow("masked") << "04/11/2015" << QDate(2015, 11, 4);
        QTest::newRow("one digit, blanks") << " 4/1/2015 " << QDate(2015, 1, 4);
        QTest::newRow("not a day") << "31/02/2015" << QDate();
        QTest::newRow("empty mask") << "  /  /    " << QDate();
        QTest::newRow("two-digit year") << "04/11/15" << QDate();
        QTest::newRow("year first") << "2015-11-04" << QDate();
    }
    void dateText()
    {
        QFETCH(QString, text);
        QFETCH(QDate, date);
        QCOMPARE(dateFromText(text), date);
        // Valid dates must also survive a round trip through dateText.
        if (date.isValid())
            QCOMPARE(dateFromText(quelvara::dateText(date)), date);
    }

    void timeText()
    {
        QCOMPARE(timeFromText(QStringLiteral("08:30")), QTime(8, 30));
        QCOMPARE(timeFromText(QStringLiteral("8:05:09")), QTime(8, 5, 9));
        // 24:00 is outside QTime's range, so it reads as null.
        QCOMPARE(timeFromText(QStringLiteral("24:00")), QTime());
        QCOMPARE(timeFromText(QStringLiteral("  :  ")), QTime());
        // timeText drops the seconds without rounding, so 23:59:59 stays 23:59.
        QCOMPARE(quelvara::timeText(QTime(8, 5, 9)), QStringLiteral("08:05"));
        QCOMPARE(timeTextWithSeconds(QTime(8, 5, 9)), QStringLiteral("08:05:09"));
        QCOMPARE(quelvara::dateText(QDate()), QString());
        QCOMPARE(quelvara::dateText(QDate(2026, 1, 5)), QStringLiteral("05/01/2026"));
        // Years below 1000 are padded to four digits.
        QCOMPARE(quelvara::dateText(QDate(999, 12, 31)), QStringLiteral("31/12/0999"));
        QCOMPARE(quelvara::timeText(QTime(23, 59, 59)), QStringLiteral("23:59"));
    }

    // The one formatter of stored values: table objects, grids, edit boxes, printed bands and
    // the generator all show a value this way.
    void plainText_data()
    {
        // seconds is the default output and minutes the output with TimeForm::HoursMinutes. Only
        // values that hold a time give different results.
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("seconds");
        QTest::addColumn<QString>("minutes");
        QTest::newRow("null") << QVariant() << ""
                              << "";
        // A null QVariant of double type gives empty text, not 0.
        QTest::newRow("null number") << QVariant(QMetaType(QMetaType::Double)) << ""
                                     << "";
        QTest::newRow("date") << QVariant(QDate(2015, 3, 4)) << "04/03/2015"
                              << "04/03/2015";
        QTest::newRow("time") << QVariant(QTime(9, 5, 7)) << "09:05:07"
                              << "09:05";
        QTest::newRow("date and time") << QVariant(QDateTime(QDate(2015, 3, 4), QTime(9, 5, 7))) << "04/03/2015 09:05:07"
                                       << "04/03/2015 09:05";
        QTest::newRow("decimal") << QVariant(1234.5) << "1234,5"
                                 << "1234,5";
        // Doubles print with a comma and no trailing zeros: 150.0 is 150 and 1234.5 is 1234,5.
        QTest::newRow("whole double") << QVariant(150.0) << "150"
                                      << "150";
        QTest::newRow("float") << QVariant(0.25f) << "0,25"
                               << "0,25";
        QTest::newRow("negative") << QVariant(-0.1) << "-0,1"
                                  << "-0,1";
        // Integers get no thousands dots.
        QTest::newRow("integer") << QVariant(qlonglong(1234567)) << "1234567"
                                 << "1234567";
        // A byte array prints as its text, here the same accented word.
        QTest::newRow("bytes") << QVariant(QByteArray("ação")) << "ação"
                               << "ação";
        QTest::newRow("text") << QVariant(QStringLiteral("Rua 1, 2")) << "Rua 1, 2"
                              << "Rua 1, 2";
    }
    void plainText()
    {
        QFETCH(QVariant, value);
        QFETCH(QString, seconds);
        QFETCH(QString, minutes);
        QCOMPARE(quelvara::plainText(value), seconds);
        QCOMPARE(quelvara::plainText(value, TimeForm::HoursMinutes), minutes);
    }

    void moneyText()
    {
        // moneyText gives two decimals and no grouping: 1234.5 becomes 1234,50 and 0.1 + 0.2
        // becomes 0,30.
        QCOMPARE(quelvara::moneyText(1234.5), QStringLiteral("1234,50"));
        QCOMPARE(quelvara::moneyText(0.1 + 0.2), QStringLiteral("0,30"));
        // -12.005 comes out as -12,01, away from zero.
        QCOMPARE(quelvara::moneyText(-12.005), QStringLiteral("-12,01"));
        QCOMPARE(quelvara::moneyText(1e6), QStringLiteral("1000000,00"));
    }
};

QTEST_GUILESS_MAIN(TestMoney)
#include "tst_money.moc"
