// The currency edit box as a user types into it: which keys it takes, the one decimal separator,
// what leaving the box shows, and values the program sets.
#include "widgets/currency_edit.h"

#include <QApplication>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

using namespace quelvara;

// Every test reuses one box in one shown window, so each test first sets its own decimals and
// value. A test leaves the box by moving focus to the second line edit, and that loss of focus is
// what the checks after typing look at.
class TstCurrencyEdit : public QObject {
    Q_OBJECT

    QWidget m_window;
    // Created in initTestCase with m_window as parent, so the window owns it and nothing here
    // deletes it.
    CurrencyEdit *m_box = nullptr;
    // Exists only to take focus away from the box.
    QLineEdit *m_next = nullptr;

    // Focus moving here is the moment the box reformats its text and settles its value.
    void leave() { m_next->setFocus(); }

private Q_SLOTS:
    void initTestCase()
    {
        auto *layout = new QVBoxLayout(&m_window);
        m_box = new CurrencyEdit(&m_window);
        m_next = new QLineEdit(&m_window);
        layout->addWidget(m_box);
        layout->addWidget(m_next);
        m_window.show();
        // Key and mouse clicks need focus, which only an active window gives; the wait fails the
        // whole run if activation never comes.
        QApplication::setActiveWindow(&m_window);
        QVERIFY(QTest::qWaitForWindowActive(&m_window));
    }

    void typingAndLeaving_data()
    {
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("typed"); // the text while typing
        QTest::addColumn<QString>("shown"); // after leaving the box
        // Ten-thousandths of a unit: "1234,5" is 1234.5, so 1234.5 × 10000 = 12345000.
        QTest::addColumn<qint64>("units");  // the value, in ten-thousandths
        QTest::newRow("amount") << 2 << "1234,5"
                                << "1234,5"
                                << "1.234,50" << qint64(12345000);
        QTest::newRow("a lone dot is the decimal separator") << 2 << "12.5"
                                                             << "12.5"
                                                             << "12,50" << qint64(125000);
        QTest::newRow("thousands and decimals") << 2 << "1.234,56"
                                                << "1.234,56"
                                                << "1.234,56" << qint64(12345600);
        QTest::newRow("millions") << 2 << "1.234.567,89"
                                  << "1.234.567,89"
                                  << "1.234.567,89" << qint64(12345678900);
        // The first comma becomes the decimal separator; the dot and the second comma are refused,
        // and 2, 3 and 4 are still taken as digits, giving "1,234". Leaving rounds that to two
        // decimals: 1,23, so 12300.
        QTest::newRow("a second separator is refused") << 2 << "1,2.3,4"
                                                       << "1,234"
                                                       << "1,23" << qint64(12300);
        QTest::newRow("letters and blanks are ignored") << 2 << "1a2 b3"
                                                        << "123"
                                                        << "123,00" << qint64(1230000);
        QTest::newRow("negative") << 2 << "-7,25"
                                  << "-7,25"
                                  << "-7,25" << qint64(-72500);
        // The units follow the shown text: 0,125 becomes 0,13, so 1300 and not 1250.
        QTest::newRow("more decimals are rounded") << 2 << "0,125"
                                                   << "0,125"
                                                   << "0,13" << qint64(1300);
        QTest::newRow("a million, negative") << 2 << "-1234567"
                                             << "-1234567"
                                             << "-1.234.567,00" << qint64(-12345670000);
        QTest::newRow("a count") << 0 << "15"
                                 << "15"
                                 << "15" << qint64(150000);
        // With no decimals the comma is dropped while typing: 25 × 10000 = 250000.
        QTest::newRow("a count takes no comma") << 0 << "2,5"
                                                << "25"
                                                << "25" << qint64(250000);
        QTest::newRow("a count is never grouped") << 0 << "12345"
                                                  << "12345"
                                                  << "12345" << qint64(123450000);
    }
    void typingAndLeaving()
    {
        QFETCH(int, decimals);
        QFETCH(QString, keys);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(qint64, units);
        // The box starts empty at zero and fully selected, so the keys replace everything and no
        // earlier row carries over.
        m_box->setDecimals(decimals);
        m_box->setValue(Money());
        m_box->setFocus();
        m_box->selectAll();
        // The spy is made after setValue, so only edits made by the keys are recorded.
        QSignalSpy edited(m_box, &CurrencyEdit::valueEdited);
        QTest::keyClicks(m_box, keys);
        QCOMPARE(m_box->text(), typed);
        leave();
        QCOMPARE(m_box->text(), shown);
        QCOMPARE(m_box->value().units(), units);
        QVERIFY(!edited.isEmpty());
        // The last emission carries the value the box finally holds, not just an earlier step of
        // typing.
        QCOMPARE(edited.last().first().value<Money>().units(), units);
    }

    // An amount reads grouped; clicked or tabbed into, it turns plain so that a digit typed anywhere
    // keeps a readable amount, and leaving groups it again.
    void aGroupedAmountIsTypedIntoPlain_data()
    {
        // Money::fromCents: 123456 cents is shown as "1.234,56".
        QTest::addColumn<qint64>("cents");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("byTab");         // else by a click at the box's left edge
        QTest::addColumn<QString>("keys");       // typed after Home (by click) or over the selection (by Tab)
        QTest::addColumn<QString>("editing");    // the text while typing
        QTest::addColumn<QString>("left");       // shown after leaving
        QTest::newRow("click, a digit in front") << qint64(123456) << "1.234,56" << false << "9"
                                                 << "91234,56"
                                                 << "91.234,56";
        QTest::newRow("click, a digit in a million") << qint64(123456789) << "1.234.567,89" << false << "1"
                                                     << "11234567,89"
                                                     << "11.234.567,89";
        QTest::newRow("tab selects the whole amount") << qint64(100000) << "1.000,00" << true << "2.500,5"
                                                      << "2.500,5"
                                                      << "2.500,50";
        QTest::newRow("small amounts have no dot") << qint64(99) << "0,99" << false << "1"
                                                   << "10,99"
                                                   << "10,99";
    }
    void aGroupedAmountIsTypedIntoPlain()
    {
        QFETCH(qint64, cents);
        QFETCH(QString, shown);
        QFETCH(bool, byTab);
        QFETCH(QString, keys);
        QFETCH(QString, editing);
        QFETCH(QString, left);
        m_box->setDecimals(2);
        m_next->setFocus();
        m_box->setValue(Money::fromCents(cents));
        QCOMPARE(m_box->text(), shown);
        if (byTab) {
            QTest::keyClick(m_next, Qt::Key_Backtab);
            QVERIFY(m_box->hasFocus());
            // Tabbing in drops the grouping dots and selects the whole plain text, so the keys
            // replace it.
            QCOMPARE(m_box->selectedText(), QString(shown).remove(u'.'));
        } else {
            // A click near the left edge puts focus in the box. Home then moves the cursor to the
            // very start, so "9" lands in front: "91234,56".
            QTest::mouseClick(m_box, Qt::LeftButton, {}, QPoint(2, m_box->height() / 2));
            QVERIFY(m_box->hasFocus());
            QCOMPARE(m_box->text(), QString(shown).remove(u'.'));
            QTest::keyClick(m_box, Qt::Key_Home);
        }
        QTest::keyClicks(m_box, keys);
        QCOMPARE(m_box->text(), editing);
        leave();
        QCOMPARE(m_box->text(), left);
        // An amount typed this way reads without a problem note.
        QVERIFY(m_box->problem().isEmpty());
    }

    void anEmptyBoxHoldsZero()
    {
        m_box->setDecimals(2);
        // 990 cents is 9,90. Backspace over the selected text empties the box.
        m_box->setValue(Money::fromCents(990));
        m_box->setFocus();
        m_box->selectAll();
        QTest::keyClick(m_box, Qt::Key_Backspace);
        QCOMPARE(m_box->text(), QString());
        leave();
        // An empty box is read as zero when leaving, and is shown with its two decimals.
        QCOMPARE(m_box->text(), QStringLiteral("0,00"));
        QVERIFY(m_box->value().isZero());
    }

    // A text that is no amount stays in the box, in red, with a note saying why; the value and
    // the bound field keep what they held.
    void aTextThatIsNoAmountIsTold_data()
    {
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("keys");
        // Twenty digits are more than the value can hold.
        QTest::newRow("twenty digits") << 2 << "12345678901234567890";
        // A dot followed by only two digits cannot be a thousands dot.
        QTest::newRow("misplaced thousands dot") << 2 << "12.34,5";
        QTest::newRow("a minus inside") << 2 << "1-2";
    }
    void aTextThatIsNoAmountIsTold()
    {
        QFETCH(int, decimals);
        QFETCH(QString, keys);
        m_box->setDecimals(decimals);
        m_box->setValue(Money::fromCents(500));
        m_box->setFocus();
        m_box->selectAll();
        QSignalSpy edited(m_box, &CurrencyEdit::valueEdited);
        QTest::keyClicks(m_box, keys);
        leave();
        // The bad text stays as typed and the earlier value of 500 cents is kept.
        QCOMPARE(m_box->text(), keys);
        QCOMPARE(m_box->value(), Money::fromCents(500));
        QVERIFY(!m_box->problem().isEmpty());
        // The note appears both as the problem and as the tooltip, and the text turns red.
        QCOMPARE(m_box->toolTip(), m_box->problem());
        QCOMPARE(m_box->palette().color(QPalette::Text), QColor(Qt::red));
        // Typed again, it reads and the note goes.
        m_box->setFocus();
        // Replacing the text with "7" gives 7,00, that is 700 cents, and the note and tooltip are
        // cleared.
        m_box->selectAll();
        QTest::keyClicks(m_box, QStringLiteral("7"));
        leave();
        QCOMPARE(m_box->value(), Money::fromCents(700));
        QVERIFY(m_box->problem().isEmpty());
        QVERIFY(m_box->toolTip().isEmpty());
    }

    // A comma typed into a count is refused where it is typed, and the box says why.
    void aCountRefusesACommaAndSaysWhy()
    {
        m_box->setDecimals(0);
        m_box->setValue(Money());
        m_box->setFocus();
        m_box->selectAll();
        // The comma is refused as it is typed, so the text is just "2" and the tooltip already
        // explains why before the box is left.
        QTest::keyClicks(m_box, QStringLiteral("2,"));
        QCOMPARE(m_box->text(), QStringLiteral("2"));
        QVERIFY(!m_box->toolTip().isEmpty());
        leave();
    }

    void aValueSetByTheProgram()
    {
        m_box->setDecimals(2);
        // 123456 units is 12,3456. It is shown rounded to 12,35, but the value keeps all four
        // decimals while the box has not had focus.
        m_box->setValue(Money::fromUnits(123456)); // 12,3456
        QCOMPARE(m_box->text(), QStringLiteral("12,35"));
        QCOMPARE(m_box->value().units(), qint64(123456));
        QSignalSpy edited(m_box, &CurrencyEdit::valueEdited);
        m_box->setFocus();
        // Focus entering and leaving with no keys typed still rounds the value to the shown 12,35
        // (123500). No valueEdited is sent and changedByUser stays false.
        leave(); // passing through: the value becomes what is shown, and nobody is told of an edit
        QCOMPARE(m_box->value().units(), qint64(123500));
        QVERIFY(edited.isEmpty());
        QVERIFY(!m_box->changedByUser());
    }
};

// QTEST_MAIN sets up the QApplication the widgets need.
QTEST_MAIN(TstCurrencyEdit)
#include "tst_currency_edit.moc"
