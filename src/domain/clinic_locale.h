#pragma once
// The number, date and time formats of every station, whatever its regional settings:
// "," decimals, "." thousands, dates "dd/mm/yyyy", times "hh:mm".
#include <QLocale>

namespace quelvara {

// The Brazilian locale every window and report uses.
QLocale clinicLocale();
// Makes clinicLocale() the default for the whole run (widgets, QLocale()). Call once at start,
// before any window exists.
void applyFormats();

} // namespace quelvara
