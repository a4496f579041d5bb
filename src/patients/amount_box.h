#pragma once
// A text box bound to an amount column: it shows the amount with two decimals ("33,33"; a whole
// count with none), takes digits, one "," (or ".") and "-", and writes the typed amount when the
// box is left.
class QLineEdit;
class QString;

namespace quelvara {

class FieldBinding;

void bindAmount(FieldBinding &binding, QLineEdit *box, const QString &field, int decimals = 2);

} // namespace quelvara
