#pragma once
// The small pieces window builders make again and again: a box bound to a field, a date box, the
// record's code, a named button. Each gives the widget its usual object name ("Ed" + field for a
// box), so tests and relabelling find it.
#include <QString>

class QLineEdit;
class QPushButton;
class QWidget;

namespace quelvara {

class FieldBinding;

// A box named "Ed" + field and bound to the field; maxLength and mask when given.
QLineEdit *fieldEdit(QWidget *parent, FieldBinding &binding, const QString &field, int maxLength = 0, const QString &mask = {});

// A date box ("99/99/9999") named "Ed" + field, bound to the field, as wide as a date.
QLineEdit *dateFieldEdit(QWidget *parent, FieldBinding &binding, const QString &field);

// The record's code, "EdCodigo": shown, never typed (makeReadOnly), narrow when maxWidth is given.
QLineEdit *codeBox(QWidget *parent, FieldBinding &binding, int maxWidth = 0);

// A push button with its caption and object name.
QPushButton *namedButton(QWidget *parent, const QString &caption, const QString &objectName);

} // namespace quelvara
