/*
 * Turns dates, times, numbers and stored values into the program's fixed text forms, and parses
 * dates and times back, whatever the locale. Dates and times are written by putDigits into a
 * preallocated string; numbers go through QString::number with the decimal point swapped, and
 * amounts go through Money. plainText picks among these writers by the QVariant's type. The
 * parsers accept only fixed patterns and leave range checks to the QDate and QTime constructors.
 */
#include "domain/formats.h"

#include "domain/money.h"

#include <QDateTime>
#include <QRegularExpression>

namespace quelvara {

namespace {

// Writes n as exactly `digits` decimal digits (n is never negative here).
void putDigits(QChar *&out, int n, int digits)
{
    // Fills from the rightmost position leftward, so 7 with two digits gives "07"; dateText limits
    // years to 1..9999 so that four digits always hold the year.
    for (int i = digits - 1; i >= 0; --i) {
        out[i] = QChar(u'0' + n % 10);
        n /= 10;
    }
    out += digits;
}

// Reports and grids format thousands of dates and times: these are written digit by digit rather
// than through the locale-aware pattern formatter, with the same result.
QString clockText(const QTime &time, bool seconds)
{
    // All 5 or 8 characters are written below, so no uninitialized character is left in the
    // result.
    QString text(seconds ? 8 : 5, Qt::Uninitialized);
    QChar *out = text.data();
    putDigits(out, time.hour(), 2);
    *out++ = u':';
    putDigits(out, time.minute(), 2);
    if (seconds) {
        *out++ = u':';
        putDigits(out, time.second(), 2);
    }
    return text;
}

} // namespace

QString dateText(const QDate &date)
{
    if (!date.isValid())
        return QString();
    // A year outside 1..9999 cannot be written in four digits, so Qt's formatter writes it
    // instead.
    if (date.year() < 1 || date.year() > 9999)
        return date.toString(QStringLiteral("dd/MM/yyyy"));
    QString text(10, Qt::Uninitialized);
    QChar *out = text.data();
    putDigits(out, date.day(), 2);
    *out++ = u'/';
    putDigits(out, date.month(), 2);
    *out++ = u'/';
    putDigits(out, date.year(), 4);
    return text;
}

QDate dateFromText(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral("^\\s*(\\d{1,2})/(\\d{1,2})/(\\d{4})\\s*$"));
    const auto match = pattern.match(text);
    if (!match.hasMatch())
        return QDate();
    // The QDate constructor rejects an impossible day, so a text like "31/02/2024" matches the
    // pattern but still gives an invalid date.
    return QDate(match.captured(3).toInt(), match.captured(2).toInt(), match.captured(1).toInt());
}

QString timeText(const QTime &time)
{
    return time.isValid() ? clockText(time, false) : QString();
}

QString timeTextWithSeconds(const QTime &time)
{
    return time.isValid() ? clockText(time, true) : QString();
}

QTime timeFromText(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral("^\\s*(\\d{1,2}):(\\d{1,2})(?::(\\d{1,2}))?\\s*$"));
    const auto match = pattern.match(text);
    if (!match.hasMatch())
        return QTime();
    const int seconds = match.captured(3).isEmpty() ? 0 : match.captured(3).toInt();
    // An out-of-range part, as in "25:00" or "10:60", makes the QTime invalid.
    return QTime(match.captured(1).toInt(), match.captured(2).toInt(), seconds);
}

QString numberText(double value)
{
    // Fifteen significant digits hide binary noise: 0.1 + 0.2 reads "0,3", not
    // "0,30000000000000004"; very large values switch to exponent form, such as "1e+20".
    QString text = QString::number(value, 'g', 15);
    text.replace(QLatin1Char('.'), QLatin1Char(','));
    return text;
}

QString moneyText(double amount)
{
    // Going through Money uses the double's shortest decimal first: 0.125 becomes 1250 units and
    // rounds half away from zero to "0,13".
    return Money::fromDouble(amount).toString(2);
}

QString plainText(const QVariant &value, TimeForm times)
{
    if (value.isNull())
        return {};
    const auto time = [times](const QTime &t) { return times == TimeForm::WithSeconds ? timeTextWithSeconds(t) : timeText(t); };
    switch (value.typeId()) {
    case QMetaType::QDate:
        return dateText(value.toDate());
    case QMetaType::QTime:
        return time(value.toTime());
    case QMetaType::QDateTime: {
        const QDateTime at = value.toDateTime();
        // An invalid date-time gives empty text rather than a half-written one.
        return at.isValid() ? dateText(at.date()) + QLatin1Char(' ') + time(at.time()) : QString();
    }
    case QMetaType::Double:
    case QMetaType::Float:
        return numberText(value.toDouble());
    case QMetaType::QByteArray:
        return QString::fromUtf8(value.toByteArray());
    default:
        return value.toString();
    }
}

} // namespace quelvara
