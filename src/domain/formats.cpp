#include "domain/formats.h"

#include "domain/money.h"

#include <QDateTime>
#include <QRegularExpression>

namespace quelvara {

QString dateText(const QDate &date)
{
    return date.isValid() ? date.toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

QDate dateFromText(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral("^\\s*(\\d{1,2})/(\\d{1,2})/(\\d{4})\\s*$"));
    const auto match = pattern.match(text);
    if (!match.hasMatch())
        return QDate();
    return QDate(match.captured(3).toInt(), match.captured(2).toInt(), match.captured(1).toInt());
}

QString timeText(const QTime &time)
{
    return time.isValid() ? time.toString(QStringLiteral("hh:mm")) : QString();
}

QString timeTextWithSeconds(const QTime &time)
{
    return time.isValid() ? time.toString(QStringLiteral("hh:mm:ss")) : QString();
}

QTime timeFromText(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral("^\\s*(\\d{1,2}):(\\d{1,2})(?::(\\d{1,2}))?\\s*$"));
    const auto match = pattern.match(text);
    if (!match.hasMatch())
        return QTime();
    const int seconds = match.captured(3).isEmpty() ? 0 : match.captured(3).toInt();
    return QTime(match.captured(1).toInt(), match.captured(2).toInt(), seconds);
}

QString numberText(double value)
{
    QString text = QString::number(value, 'g', 15);
    text.replace(QLatin1Char('.'), QLatin1Char(','));
    return text;
}

QString moneyText(double amount)
{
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
