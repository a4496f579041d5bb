// Masked boxes and phone boxes as a person uses them: a click into the box, then keys typed.
// Nothing here installs the click rule: every program with windows has it from the start.
#include "widgets/input_rules.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

using namespace quelvara;

class TstMaskedBoxes : public QObject {
    Q_OBJECT

    QWidget m_window;
    QLineEdit *m_box = nullptr;
    QLineEdit *m_next = nullptr;

    // A point of the box where a click puts the cursor at position (scanning from the left).
    QPoint pointOf(int position) const
    {
        const int y = m_box->height() / 2;
        for (int x = 0; x < m_box->width(); ++x)
            if (m_box->cursorPositionAt(QPoint(x, y)) == position)
                return QPoint(x, y);
        return QPoint(m_box->width() - 4, y);
    }

private Q_SLOTS:
    void initTestCase()
    {
        auto *layout = new QVBoxLayout(&m_window);
        m_box = new QLineEdit(&m_window);
        m_next = new QLineEdit(&m_window);
        m_box->setMinimumWidth(300); // wider than any mask's text, as boxes in a form are
        layout->addWidget(m_box);
        layout->addWidget(m_next);
        m_window.show();
        QApplication::setActiveWindow(&m_window);
        QVERIFY(QTest::qWaitForWindowActive(&m_window));
    }

    void aClickStartsTypingWhereTypingCan_data()
    {
        QTest::addColumn<QString>("mask");
        QTest::addColumn<QString>("before"); // typed before the click
        QTest::addColumn<int>("clickAt");    // -1: the right end of the box, else that position
        QTest::addColumn<int>("cursor");     // after the click
        QTest::addColumn<QString>("keys");   // typed after the click
        QTest::addColumn<QString>("text");
        QTest::newRow("empty date, click in the blanks") << "99/99/9999;_" << "" << 5 << 0 << "17122026" << "17/12/2026";
        QTest::newRow("empty date, click past the blanks") << "99/99/9999;_" << "" << -1 << 0 << "17122026"
                                                           << "17/12/2026";
        QTest::newRow("empty month of the letters") << "99" << "" << -1 << 0 << "12" << "12";
        QTest::newRow("empty CEP") << "99999-999" << "" << -1 << 0 << "13010000" << "13010-000";
        QTest::newRow("empty hour") << "99:99;_" << "" << 3 << 0 << "0830" << "08:30";
        QTest::newRow("half-typed date, click past it") << "99/99/9999;_" << "171" << -1 << 4 << "22026" << "17/12/2026";
        QTest::newRow("typed date, click among the digits") << "99/99/9999;_" << "17122026" << 1 << 1 << "8"
                                                            << "18/12/2026";
    }
    void aClickStartsTypingWhereTypingCan()
    {
        QFETCH(QString, mask);
        QFETCH(QString, before);
        QFETCH(int, clickAt);
        QFETCH(int, cursor);
        QFETCH(QString, keys);
        QFETCH(QString, text);
        m_box->setInputMask(mask);
        m_box->clear();
        m_next->setFocus();
        if (!before.isEmpty()) {
            m_box->setFocus(Qt::TabFocusReason);
            QTest::keyClicks(m_box, before);
            m_next->setFocus();
        }
        const QPoint click = clickAt < 0 ? QPoint(m_box->width() - 4, m_box->height() / 2) : pointOf(clickAt);
        QTest::mouseClick(m_box, Qt::LeftButton, {}, click);
        QVERIFY(m_box->hasFocus());
        QCOMPARE(m_box->cursorPosition(), cursor);
        QTest::keyClicks(m_box, keys);
        QCOMPARE(m_box->text(), text);
    }

    // Ten digits make a landline, eleven a mobile; each gets its hyphen before the last four.
    void phoneBoxes_data()
    {
        QTest::addColumn<QString>("mask");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("whole");
        for (const QString mask : {"(99)9999-9999", "(99)99999-9999;_"}) {
            QTest::addRow("landline, %s", qPrintable(mask)) << mask << "1932345678" << "(19)3234-5678" << true;
            QTest::addRow("mobile, %s", qPrintable(mask)) << mask << "19991234567" << "(19)99123-4567" << true;
            QTest::addRow("typed with its signs, %s", qPrintable(mask)) << mask << "(19)3234-5678" << "(19)3234-5678"
                                                                        << true;
            QTest::addRow("a twelfth digit is refused, %s", qPrintable(mask))
                << mask << "199912345678" << "(19)99123-4567" << true;
            QTest::addRow("half typed, %s", qPrintable(mask)) << mask << "19323" << "(19)323" << false;
        }
    }
    void phoneBoxes()
    {
        QFETCH(QString, mask);
        QFETCH(QString, keys);
        QFETCH(QString, text);
        QFETCH(bool, whole);
        setEntryMask(m_box, mask);
        m_box->clear();
        QTest::mouseClick(m_box, Qt::LeftButton, {}, QPoint(m_box->width() - 4, m_box->height() / 2));
        QTest::keyClicks(m_box, keys);
        QCOMPARE(m_box->text(), text);
        QCOMPARE(m_box->hasAcceptableInput(), whole);
        QCOMPARE(incompleteMaskedBox({m_box}), whole ? nullptr : m_box);
        m_box->setValidator(nullptr);
    }

    // Deleting a digit before the hyphen moves the hyphen back to where a landline has it.
    void aMobileShortenedBecomesALandline()
    {
        setEntryMask(m_box, QStringLiteral("(99)99999-9999"));
        m_box->clear();
        m_box->setFocus();
        QTest::keyClicks(m_box, QStringLiteral("19991234567"));
        m_box->setCursorPosition(5); // after "(19)9"
        QTest::keyClick(m_box, Qt::Key_Backspace);
        QCOMPARE(m_box->text(), QStringLiteral("(19)9123-4567"));
        QCOMPARE(m_box->cursorPosition(), 3); // after the same digit as before
        m_box->setValidator(nullptr);
    }

    // A stored text that is no phone of ours (an extension written after it) is shown as stored.
    void aStoredTextWithOtherSignsStaysAsItIs()
    {
        setEntryMask(m_box, QStringLiteral("(99)9999-9999"));
        m_box->setText(QStringLiteral("(19)3234-5678 r.21"));
        QCOMPARE(m_box->text(), QStringLiteral("(19)3234-5678 r.21"));
        m_box->setValidator(nullptr);
    }
};

QTEST_MAIN(TstMaskedBoxes)
#include "tst_masked_boxes.moc"
