#pragma once
// Small rules of entry boxes that many windows share.
//
// Upper case: every letter typed or pasted becomes a capital as it enters the box (a patient's
// name, a state's two letters), so the field receives the text already in upper case.
//
// Masks: a box with an input mask ("99/99/9999") that the user began to fill and left half
// typed holds no valid value; windows refuse to save it and say which box it is. A click into a
// masked box that holds no digit yet starts typing at its first position, and a click past the
// digits typed so far at the first blank after them (a click among them keeps its place): this
// holds for every masked box of the program, without any window asking for it.
//
// Phones: a box given a phone mask takes numbers of ten digits and of eleven, and writes each with
// its hyphen in place as it is typed ("(19)3234-5678", "(19)99123-4567").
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

// Gives a box its typing mask ("99/99/9999;_", "99999-999"); a phone mask ("(99)9999-9999" or
// "(99)99999-9999") makes it a phone box instead.
void setEntryMask(QLineEdit *box, const QString &mask);

// Phone numbers of ten or eleven digits, written as they are typed. Acceptable when empty or
// whole; a text with other characters than digits and the phone's own ("()- ") is left alone.
class PhoneValidator : public QValidator {
    Q_OBJECT
public:
    using QValidator::QValidator;
    State validate(QString &input, int &position) const override;
};

// The position a click into a masked box should leave the cursor at, given where the click put
// it: the first position when the box holds no digit, the first blank after the last character
// typed when the click fell past it, else where it fell. Position -1 for a box without a mask.
int maskedClickPosition(const QLineEdit *box, int clicked);

// The first of the boxes whose mask is partly filled (something typed, not every required
// position) or whose phone is not whole; nullptr when each such box is empty or complete. Other
// boxes pass.
QLineEdit *incompleteMaskedBox(const QList<QLineEdit *> &boxes);

} // namespace quelvara
