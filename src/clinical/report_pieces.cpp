/*
 * Helpers the clinical reports share: signature lines, text limited to a width, and row values
 * printed as text.
 */
#include "clinical/report_pieces.h"

#include "domain/formats.h"
#include "reports/text_metrics.h"

namespace quelvara {

QString underscoreLine(double widthMm, const TextStyle &style)
{
    const double one = metrics::textSize(QStringLiteral("_"), style).width();
    // Example: 60 wide with an underscore 2 wide gives 30 underscores. A width that is not
    // positive still yields one underscore.
    return QString(one > 0 ? qMax(1, int(widthMm / one)) : 1, QLatin1Char('_'));
}

TextElement &addTextUpTo(Band &band, double left, double top, double right, const QString &text, const TextStyle &style)
{
    // Height 0, and a width of at least 1 even when right is not past left.
    return band.addText(QRectF(left, top, qMax(1.0, right - left), 0), text, style);
}

QString valueText(const QVariant &value)
{
    return plainText(value, TimeForm::HoursMinutes);
}

QString amountText(const QVariant &value)
{
    return value.isNull() ? QString() : moneyText(value.toDouble());
}

} // namespace quelvara
