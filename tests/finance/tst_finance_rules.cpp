// The money rules without a database: how amounts are shown, read from prompts and split, the
// commission from an amount, and what a budget says each instalment is.
#include "finance/amounts.h"
#include "finance/finance_reports.h"

#include <QRandomGenerator>
#include <QTest>

using namespace quelvara;
using namespace quelvara::finance;

// Needed so QTest::addColumn and QFETCH can carry Money.
Q_DECLARE_METATYPE(quelvara::Money)

namespace {
// Dereferences the parse result unchecked, so it is only for texts that parse; every literal in
// this file does.
Money amount(const char *text)
{
    return *Money::fromText(QString::fromLatin1(text));
}
} // namespace

class TstFinanceRules : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // "plain" keeps up to four decimals with a comma and no trailing zeros. The other three round
    // to two decimals, group thousands with dots, and put any minus before "R$".
    void amountTexts_data()
    {
        QTest::addColumn<Money>("value");
        QTest::addColumn<QString>("plain");
        QTest::addColumn<QString>("daily"); // the daily summary and printed amounts read as money reads everywhere
        QTest::addColumn<QString>("currency");
        QTest::addColumn<QString>("printed");
        QTest::newRow("1234,5") << amount("1234,5") << "1234,5"
                                << "R$ 1.234,50"
                                << "R$ 1.234,50"
                                << "R$ 1.234,50";
        QTest::newRow("a quotient") << amount("33,3333") << "33,3333"
                                << "R$ 33,33"
                                << "R$ 33,33"
                                << "R$ 33,33";
        QTest::newRow("whole") << amount("12") << "12"
                                << "R$ 12,00"
                                << "R$ 12,00"
                                << "R$ 12,00";
        QTest::newRow("zero") << Money() << "0"
                                << "R$ 0,00"
                                << "R$ 0,00"
                                << "R$ 0,00";
        QTest::newRow("negative") << amount("-70") << "-70"
                                << "-R$ 70,00"
                                << "-R$ 70,00"
                                << "-R$ 70,00";
        // 1234567,891 rounds to ,89 and gets two group separators.
        QTest::newRow("millions") << amount("1234567,891") << "1234567,891"
                                << "R$ 1.234.567,89"
                                << "R$ 1.234.567,89"
                                << "R$ 1.234.567,89";
        // −0,004 rounds to zero and shows no minus sign.
        QTest::newRow("below half a cent, negative") << amount("-0,004") << "-0,004"
                                << "R$ 0,00"
                                << "R$ 0,00"
                                << "R$ 0,00";
    }
    void amountTexts()
    {
        QFETCH(Money, value);
        QFETCH(QString, plain);
        QFETCH(QString, daily);
        QFETCH(QString, currency);
        QFETCH(QString, printed);
        QCOMPARE(plainAmountText(value), plain);
        QCOMPARE(dailyAmountText(value), daily);
        QCOMPARE(currencyText(value), currency);
        QCOMPARE(printedAmountText(value), printed);
    }

    // Read back through toString(2), which has no group separator, so "1.234,56" returns as
    // "1234,56": the dot is taken as grouping, not as a decimal point.
    void amountsTypedAtAPrompt_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("read"); // empty: refused
        QTest::newRow("comma") << "12,5"
                               << "12,50";
        QTest::newRow("grouped") << "1.234,56"
                                 << "1234,56";
        QTest::newRow("blanks") << " 50 "
                                << "50,00";
        QTest::newRow("letters") << "12a"
                                 << "";
        QTest::newRow("words") << "cinquenta"
                               << "";
        QTest::newRow("negative") << "-1"
                                  << "";
        // Eleven digits are refused as out of range.
        QTest::newRow("absurd") << "99999999999"
                                << "";
        QTest::newRow("empty") << ""
                               << "";
    }
    void amountsTypedAtAPrompt()
    {
        QFETCH(QString, typed);
        QFETCH(QString, read);
        const auto value = amountFromPrompt(typed);
        QCOMPARE(value ? value->toString(2) : QString(), read);
    }

    // The bounds are 1 to 100 inclusive. -1 stands for refusal through value_or, which works
    // because -1 lies outside them.
    void wholeNumbersTypedAtAPrompt_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<qlonglong>("read"); // -1: refused
        QTest::newRow("3") << "3" << 3LL;
        QTest::newRow("blanks") << " 7 " << 7LL;
        QTest::newRow("zero") << "0" << -1LL;
        QTest::newRow("decimal") << "2,5" << -1LL;
        QTest::newRow("letters") << "três" << -1LL;
        QTest::newRow("too many") << "101" << -1LL;
        // Too many digits to hold is refused rather than wrapped.
        QTest::newRow("more digits than a number holds") << "99999999999999999999999" << -1LL;
    }
    void wholeNumbersTypedAtAPrompt()
    {
        QFETCH(QString, typed);
        QFETCH(qlonglong, read);
        QCOMPARE(wholeNumberFromPrompt(typed, 1, 100).value_or(-1), read);
    }

    // The whole-cent amount is divided with each part rounded toward zero to a cent, and whatever
    // is left goes on the first part.
    void splittingAnAmount_data()
    {
        QTest::addColumn<Money>("value");
        QTest::addColumn<int>("parts");
        QTest::addColumn<QList<Money>>("expected");
        QTest::newRow("100,00 in 3") << amount("100") << 3 << QList<Money>{amount("33,34"), amount("33,33"), amount("33,33")};
        QTest::newRow("100,00 in 2") << amount("100") << 2 << QList<Money>{amount("50"), amount("50")};
        // 0,05/3 gives 0,01 each, 0,03 in all, so the 0,02 left makes the first part 0,03.
        QTest::newRow("0,05 in 3") << amount("0,05") << 3 << QList<Money>{amount("0,03"), amount("0,01"), amount("0,01")};
        QTest::newRow("100,00 in 6: every cent left over on the first")
            << amount("100") << 6
            << QList<Money>{amount("16,70"), amount("16,66"), amount("16,66"), amount("16,66"), amount("16,66"), amount("16,66")};
        // 10,0050 rounds up to 10,01 in whole cents. 10,01/2 = 5,005, giving 5,00 twice, and the
        // extra cent makes the first part 5,01.
        QTest::newRow("below a cent: the total in whole cents")
            << amount("10,0050") << 2 << QList<Money>{amount("5,01"), amount("5")};
        // Negatives split the same way, with the leftover cent keeping the sign.
        QTest::newRow("negative") << amount("-10") << 3 << QList<Money>{amount("-3,34"), amount("-3,33"), amount("-3,33")};
        QTest::newRow("one part") << amount("7,77") << 1 << QList<Money>{amount("7,77")};
        // Whether zero parts gives no result or an empty list, value_or turns both into the empty
        // list.
        QTest::newRow("no parts") << amount("7,77") << 0 << QList<Money>{};
    }
    void splittingAnAmount()
    {
        QFETCH(Money, value);
        QFETCH(int, parts);
        QFETCH(QList<Money>, expected);
        QCOMPARE(splitAmount(value, parts).value_or(QList<Money>{}), expected);
    }

    // Whatever the amount and the count, the parts are whole cents, all but the first equal, and
    // they add up exactly to the amount in whole cents.
    void thepartsAlwaysAddUp()
    {
        // A fixed seed, so every run checks the same 2000 cases.
        QRandomGenerator random(20240315);
        for (int i = 0; i < 2000; ++i) {
            // Up to 10^11 units, where a whole cent is 100 units, as the check below relies on.
            const Money value = Money::fromUnits(random.bounded(Q_INT64_C(0), Q_INT64_C(100000000000)));
            // bounded() excludes its upper limit, so the count is 1 to 100. It is never 0 here,
            // and split is dereferenced without a check.
            const int parts = random.bounded(1, 101);
            Money sum;
            const auto split = splitAmount(value, parts);
            for (qsizetype k = 0; k < split->size(); ++k) {
                QCOMPARE(split->at(k).units() % 100, 0);
                if (k > 0)
                    QCOMPARE(split->at(k), split->last());
                sum += split->at(k);
            }
            QCOMPARE(sum, wholeCents(value));
        }
    }

    // The percentage is the commission over the value times 100, to four decimals: 50/200 × 100 =
    // 25,0000. It is not capped at 100, and a zero value gives none.
    void commissionFromAnAmount_data()
    {
        QTest::addColumn<Money>("commission");
        QTest::addColumn<Money>("value");
        QTest::addColumn<QString>("percentage"); // empty: none
        QTest::newRow("50 of 200 is 25") << amount("50") << amount("200") << "25,0000";
        QTest::newRow("100 of 300") << amount("100") << amount("300") << "33,3333";
        QTest::newRow("more than the value") << amount("300") << amount("200") << "150,0000";
        QTest::newRow("a value of 0") << amount("50") << Money() << "";
    }
    void commissionFromAnAmount()
    {
        QFETCH(Money, commission);
        QFETCH(Money, value);
        QFETCH(QString, percentage);
        const auto p = commissionPercentage(commission, value);
        QCOMPARE(p ? p->toString(4) : QString(), percentage);
    }

    void whatABudgetSaysEachInstalmentIs_data()
    {
        QTest::addColumn<Money>("financed");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("text");
        // Unequal parts are written as a count of each amount, with the part carrying the leftover
        // cents first.
        QTest::newRow("100,00 in 3") << amount("100") << 3 << "1 x R$ 33,34 + 2 x R$ 33,33";
        // An even split is written as a single amount.
        QTest::newRow("100,00 in 4") << amount("100") << 4 << "R$ 25,00";
        // 6 × 166,66 = 999,96, so the first instalment is 166,70.
        QTest::newRow("1000,00 in 6") << amount("1000") << 6 << "1 x R$ 166,70 + 5 x R$ 166,66";
        QTest::newRow("no instalments") << amount("100") << 0 << "";
    }
    void whatABudgetSaysEachInstalmentIs()
    {
        QFETCH(Money, financed);
        QFETCH(int, count);
        QFETCH(QString, text);
        QCOMPARE(instalmentValuesText(financed, count), text);
    }
};

QTEST_MAIN(TstFinanceRules)
#include "tst_finance_rules.moc"
