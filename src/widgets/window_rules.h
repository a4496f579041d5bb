#pragma once
// What every window does the same way (CONTRIBUTING.md, "Layout guide"): read-only fields,
// tab order in reading order, the cursor in the first field of a new record.
#include <QList>

class QLineEdit;
class QWidget;

namespace quelvara {

// A field that shows a value but is never typed into: read-only, drawn in the window's colour
// rather than as a white box, and skipped by Tab and clicks.
void makeReadOnly(QLineEdit *edit);

// The tab order of a window's fields: the widgets in reading order (each row left to right,
// rows top to bottom). Widgets left out keep their place after the last one given.
void setReadingOrder(const QList<QWidget *> &readingOrder);

// Puts the cursor in the first field of the window: the first widget of its tab chain that
// takes input (a text, number, date or choice box, or a check box), skipping read-only ones.
// False when the window has none.
bool focusFirstField(QWidget *window);

} // namespace quelvara
