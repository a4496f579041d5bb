#pragma once
// The layout rules every window keeps (CONTRIBUTING.md, "Layout guide"), checked on a shown
// window: it fits a 1366×768 screen; no label, button or check box is narrower or lower than
// its text (every tab page looked at); read-only text boxes look read-only and take no focus;
// Tab moves through the boxes to type into of each group box and tab page (every page looked at)
// in reading order, row by row and left to right, and through the widgets of one container
// likewise; Enter presses no button that was not made the default on purpose; every column of a
// grid is as wide as its header and the texts of the rows read so far (the first fifty), a
// column of amounts is right-aligned and the last column takes the room left; no caption, header or tip reads in English.
// Returns one line per fault, empty when there is none.
#include <QStringList>

class QWidget;

namespace quelvara::test {

QStringList layoutFaults(QWidget *window);

// The bound boxes of a shown window (its FieldBindings) that stand empty over a row of their
// table, or show another value than the row holds: typing into them would change a row the
// person cannot see. A binding whose table is inserting a new row shows that row. Boxes typed in
// capitals may show their text so. One line per fault, empty when there is none.
QStringList hiddenRecordFaults(QWidget *window);

} // namespace quelvara::test
