#pragma once

#include "domain/money.h"

#include <QString>
#include <optional>

namespace quelvara {

// The rules of the entry box for amounts, counts and codes, apart from any widget: a widget
// forwards its keys and focus changes here and shows text() and cursorPosition().
//
// The box holds a fixed-point value and shows it with 0 or 2 decimals and "," as decimal
// separator; an amount (two decimals) is shown with its thousands grouped as people read it
// (1234,5 shows "1.234,50"), and while it is being typed into without them (editingText(),
// "1234,50"), so that a digit typed anywhere keeps a readable amount. It accepts digits, "-",
// backspace and Enter, and amounts typed the Brazilian way: "." groups thousands and "," starts
// the decimals ("1.234,56"); a text with no "," and a single "." reads the dot as the decimal
// separator ("12.5" is 12,50). A second "," (or a "." after it) is refused, and so is any
// separator in a box of whole numbers (a count of instalments is never "2,5"); other keys are
// ignored. On leaving the box a non-empty text is read back into the value and shown again, so a
// four-decimal value set by the program becomes the two-decimal value shown; an empty box holds
// 0. A text that is no amount (or a fraction in a box of whole numbers) is left as typed, the
// value stays what it was, and problem() says what is wrong so the box can tell the person.
class CurrencyEditModel {
public:
    enum class KeyResult {
        Accepted, // the text changed
        Refused,  // a second decimal separator, or any in a box of whole numbers: the widget says so
        Ignored,  // not a key of this box
        Enter,    // Enter: the widget passes it on (for instance to end a barcode reading)
    };

    explicit CurrencyEditModel(int decimals = 2);

    int decimals() const { return m_decimals; }
    // 0 or 2 (anything else is taken as 2); the shown text follows.
    void setDecimals(int decimals);

    Money value() const { return m_value; }
    // Set by the program: the value is kept as given (four decimals), the text shows it rounded.
    void setValue(Money value);

    QString text() const { return m_text; }
    // The value as it is shown to be typed into: without thousands grouping ("1234,50").
    QString editingText() const { return m_value.toString(m_decimals); }
    qsizetype cursorPosition() const { return m_cursor; }

    // The state of the widget before a key: its text, cursor and selection (replaced by typing).
    void setEditState(const QString &text, qsizetype cursor, qsizetype selectionStart = 0, qsizetype selectionLength = 0);

    // A typed character (digits, "-", ",", ".", '\r' or '\n' for Enter, '\b' for backspace).
    KeyResult typeCharacter(QChar character);
    KeyResult backspace();

    // Focus leaves the box: the text is read back into the value and shown again. A text that
    // cannot be read as an amount of this box stays as typed and keeps the previous value.
    void leave();

    // Why the last key was refused or the text left could not be read; empty when nothing is wrong.
    QString problem() const { return m_problem; }

    // The amount a typed text stands for in a box of these decimals ("1.234,56", "12.5", "7");
    // nothing for an empty text, a text that is no amount, or a fraction where only whole numbers
    // go.
    static std::optional<Money> read(const QString &text, int decimals);

private:
    void showValue();
    void insertAtCursor(const QString &piece);

    int m_decimals = 2;
    Money m_value;
    QString m_text;
    qsizetype m_cursor = 0;
    qsizetype m_selectionStart = 0;
    qsizetype m_selectionLength = 0;
    QString m_problem;
};

} // namespace quelvara
