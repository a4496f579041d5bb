#pragma once
// Brazilian phone numbers as they are written: two digits of the area code in brackets, then a
// landline's eight digits or a mobile's nine, a hyphen before the last four ("(19)3234-5678",
// "(19)99123-4567").
#include <QString>

namespace quelvara {

// The digits written as a phone number, as far as they go while being typed: "(1", "(19)32",
// "(19)3234-5", "(19)3234-5678", "(19)99123-4567". More than eleven digits are not a phone
// number: the text is returned as given.
QString phoneText(const QString &digits);

// A phone number is whole with ten or eleven digits.
inline bool isWholePhone(const QString &digits)
{
    return digits.size() == 10 || digits.size() == 11;
}

} // namespace quelvara
