#pragma once
// The entry box for amounts, counts and codes: a line edit that follows the currency box rules of
// CurrencyEditModel (digits, "-", one decimal separator, backspace and Enter; the text read back
// into the value when the box is left). It holds a fixed-point Money value, never a double.
#include "domain/currency_edit_model.h"

#include <QLineEdit>

namespace quelvara {

class CurrencyEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit CurrencyEdit(QWidget *parent = nullptr, int decimals = 2);

    Money value() const { return m_model.value(); }
    // Set by the program: kept with its four decimals, shown rounded.
    void setValue(Money value);
    int decimals() const { return m_model.decimals(); }
    void setDecimals(int decimals);
    // Whole numbers in a box of 0 decimals ("Nº Parcelas"); empty box: 0.
    qint64 wholeValue() const { return m_model.value().rounded(0).wholePart(); }

    // Reads the typed text into the value now, as leaving the box does (a window that acts on a
    // button pressed while the cursor is still in the box calls it first).
    void commit();

Q_SIGNALS:
    // The box was left (or Enter pressed) after the user changed its text; value() is the new value.
    void valueEdited(quelvara::Money value);
    // Enter was pressed in the box.
    void enterPressed();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void showModel();

    CurrencyEditModel m_model;
    bool m_typed = false;
};

} // namespace quelvara
