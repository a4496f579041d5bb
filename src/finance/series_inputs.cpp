/*
 * Creates the instalment form's five boxes, places them in the caller's grid, and turns their
 * contents into an InstalmentSeriesInput. Leaving the count box recomputes the value per
 * instalment.
 */
#include "finance/series_inputs.h"

#include "widgets/currency_edit.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

namespace quelvara::finance {

SeriesInputs::SeriesInputs(QWidget *parent, QGridLayout *grid, int row)
    : QObject(parent)
    , value(new CurrencyEdit(parent, 2))
    , count(new CurrencyEdit(parent, 0))
    , instalmentValue(new CurrencyEdit(parent, 2))
    , dueDay(new CurrencyEdit(parent, 0))
    , start(new QLineEdit(parent))
{
    value->setObjectName(QStringLiteral("EdValor"));
    count->setObjectName(QStringLiteral("EdNumParcelas"));
    instalmentValue->setObjectName(QStringLiteral("EdValorParcelas"));
    dueDay->setObjectName(QStringLiteral("EdDiaVenc"));
    start->setObjectName(QStringLiteral("EdInicio"));
    start->setInputMask(QStringLiteral("99/9999"));
    const QList<std::pair<QString, QWidget *>> boxes{{QStringLiteral("Valor"), value},
                                                     {QStringLiteral("Nº Parcelas"), count},
                                                     {QStringLiteral("Valor das Parcelas"), instalmentValue},
                                                     {QStringLiteral("Dia venc."), dueDay},
                                                     {QStringLiteral("Início em (mês/ano)"), start}};
    for (int i = 0; i < boxes.size(); ++i) {
        // Box i goes to row row + i/2 and column pair (i%2)*2. With row 3, the fifth box (i = 4)
        // lands on row 5, with its label in column 0 and the box in column 1.
        grid->addWidget(new QLabel(boxes[i].first, parent), row + i / 2, (i % 2) * 2);
        grid->addWidget(boxes[i].second, row + i / 2, (i % 2) * 2 + 1);
    }
    connect(count, &QLineEdit::editingFinished, this, &SeriesInputs::divide);
}

void SeriesInputs::divide()
{
    const Money n = count->commit();
    // Only a whole, non-zero count divides: 2.5 or 0 leave "Valor das Parcelas" as it was.
    if (n.isZero() || n.fractionUnits() != 0)
        return;
    // When dividedBy gives nothing, the box keeps its value.
    if (const auto each = value->commit().dividedBy(n.wholePart()))
        instalmentValue->setValue(*each);
}

InstalmentSeriesInput SeriesInputs::input()
{
    InstalmentSeriesInput in;
    const Money day = dueDay->commit();
    // A day with a fraction, or one outside 0..99, becomes 0.
    in.dueDay = day.fractionUnits() == 0 && day.wholePart() >= 0 && day.wholePart() <= 99 ? int(day.wholePart()) : 0;
    // Start and count are passed as the text typed, for the series to read.
    in.startMonthYear = start->text();
    in.count = count->text();
    // A value typed per instalment is every instalment's value; otherwise "Valor" is shared out.
    if (instalmentValue->changedByUser())
        in.value = instalmentValue->commit();
    else
        in.total = value->commit();
    return in;
}

} // namespace quelvara::finance
