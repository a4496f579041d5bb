#pragma once

#include <QDate>
#include <QString>
#include <QTime>

namespace quelvara {

// Dates and times as every station shows and reads them, whatever its regional settings.

// "dd/mm/yyyy"; empty for an invalid date.
QString dateText(const QDate &date);
// "dd/mm/yyyy" (one-digit day and month accepted, blanks around ignored); an invalid QDate for
// anything else, an empty mask ("  /  /    ") included.
QDate dateFromText(const QString &text);

// "hh:mm"; empty for an invalid time.
QString timeText(const QTime &time);
// "hh:mm:ss"; empty for an invalid time.
QString timeTextWithSeconds(const QTime &time);
// "hh:mm" or "hh:mm:ss" (one-digit hours, minutes and seconds accepted, blanks around ignored);
// an invalid QTime for anything else.
QTime timeFromText(const QString &text);

} // namespace quelvara
