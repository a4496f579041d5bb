#pragma once
// Small rules of entry boxes that many windows share.
//
// Upper case: every letter typed or pasted becomes a capital as it enters the box (a patient's
// name, a state's two letters), so the field receives the text already in upper case.
//
// Masks: a box with an input mask ("(99)9999-9999") that the user began to fill and left half
// typed holds no valid value; windows refuse to save it and say which box it is.
#include <QList>
#include <QValidator>

class QLineEdit;

namespace quelvara {

class UpperCaseValidator : public QValidator {
    Q_OBJECT
public:
    using QValidator::QValidator;
    State validate(QString &input, int &position) const override;
};

void typeInUpperCase(QLineEdit *edit);

// The first of the boxes whose mask is partly filled (something typed, not every required
// position); nullptr when each masked box is empty or complete. Boxes without a mask pass.
QLineEdit *incompleteMaskedBox(const QList<QLineEdit *> &boxes);

} // namespace quelvara
