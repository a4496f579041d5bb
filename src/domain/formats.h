#pragma once

#include <QDate>
#include <QString>
#include <QTime>
#include <QVariant>

namespace quelvara {

// Values as every station shows and reads them, whatever its regional settings. One formatter
// for the whole program: table objects (the audit log's values), grids, edit boxes, printed
// bands and the clinic generator all turn values into text here.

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

// Whether times read "hh:mm:ss" (plain texts, the audit log, grids) or "hh:mm" (edit boxes).
enum class TimeForm { WithSeconds, HoursMinutes };

// The plain text of a stored value: empty for NULL; dates "dd/mm/yyyy"; times as `times` says;
// date-times "dd/mm/yyyy hh:mm:ss" (or "... hh:mm"); numbers with "," as decimal separator,
// no thousands separators, whole numbers without decimals and at most 15 significant digits
// ("1234,5", "12"); bytes read as UTF-8; anything else as its own text.
QString plainText(const QVariant &value, TimeForm times = TimeForm::WithSeconds);
// A number as plain text ("1234,5", "12", "-0,25").
QString numberText(double value);
// An amount where money is shown: two decimals, "," as decimal separator, no thousands
// separators ("1234,50"); the amount is first taken to four decimals as stored amounts are.
QString moneyText(double amount);

} // namespace quelvara
