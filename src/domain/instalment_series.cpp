/*
 * Builds monthly instalment series. gerarParcelas checks the typed start month and count, then
 * chooses the values: either a split total or one value repeated. Each instalment then gets a due
 * date from instalmentDueDate, a "k/N" label and, when there is a treatment code, a barcode from
 * instalmentBarcode. A failed check leaves the list empty and sets only the error text.
 */
#include "domain/instalment_series.h"

#include "domain/money_split.h"

#include <QRegularExpression>

namespace quelvara {

QString instalmentSeriesErrorMessage()
{
    return QStringLiteral("parâmetros incorretos.  tente de novo.");
}

QDate instalmentDueDate(int dueDay, const QDate &start, int k)
{
    // Counting from the first of the month keeps addMonths from clamping the day, and each month
    // is reached from the start rather than from the last due date: due day 31 from 01/2024 gives
    // 28/02/2024 for k = 2 and 30/04/2024 for k = 4.
    const QDate firstOfMonth = QDate(start.year(), start.month(), 1).addMonths(k - 1);
    int day = dueDay;
    if (firstOfMonth.month() == 2)
        day = qMin(day, 28);
    else
        day = qMin(day, firstOfMonth.daysInMonth());
    return QDate(firstOfMonth.year(), firstOfMonth.month(), day);
}

QString instalmentBarcode(qint64 treatmentCode, int k, const QDate &dueDate)
{
    return QString::number(treatmentCode) + QString::number(k) + dueDate.toString(QStringLiteral("yyyyddMM"));
}

InstalmentSeries gerarParcelas(const InstalmentSeriesInput &input)
{
    static const QRegularExpression monthYear(QStringLiteral("^\\s*(\\d{1,2})\\s*/\\s*(\\d{4})\\s*$"));
    static const QRegularExpression wholeNumber(QStringLiteral("^\\s*\\d{1,9}\\s*$"));

    InstalmentSeries series;
    const auto monthMatch = monthYear.match(input.startMonthYear);
    const QDate start =
        monthMatch.hasMatch() ? QDate(monthMatch.captured(2).toInt(), monthMatch.captured(1).toInt(), input.dueDay) : QDate();
    const int count = wholeNumber.match(input.count).hasMatch() ? input.count.trimmed().toInt() : 0;
    if (!start.isValid() || count < 1 || count > MaximumInstalments) {
        series.error = instalmentSeriesErrorMessage();
        return series;
    }

    const QString countText = input.count.trimmed();
    // The count has already been checked to be at least 1, so splitAmount always returns a list
    // here.
    const QList<Money> values = input.total ? *splitAmount(*input.total, count) : QList<Money>(count, wholeCents(input.value));
    series.instalments.reserve(count);
    for (int k = 1; k <= count; ++k) {
        Instalment instalment;
        instalment.number = k;
        instalment.dueDate = instalmentDueDate(input.dueDay, start, k);
        instalment.value = values[k - 1];
        instalment.label = QString::number(k) + u'/' + countText;
        if (input.treatmentCode != 0)
            instalment.barcode = instalmentBarcode(input.treatmentCode, k, instalment.dueDate);
        series.instalments.append(instalment);
    }
    return series;
}

} // namespace quelvara
