#pragma once
// The boxes of "Gerar Parcelas" shared by receivables and supplier bills: "Valor", "Nº Parcelas",
// "Valor das Parcelas", "Dia venc." and "Início em (mês/ano)". Leaving "Nº Parcelas" sets "Valor das
// Parcelas" to "Valor" ÷ "Nº Parcelas" in fixed point (a zero count is ignored). The series shares
// out "Valor" in whole cents unless a value per instalment was typed (InstalmentSeriesInput).
#include "domain/instalment_series.h"

#include <QObject>

class QGridLayout;
class QLineEdit;
class QWidget;

namespace quelvara {
class CurrencyEdit;
}

namespace quelvara::finance {

class SeriesInputs : public QObject {
    Q_OBJECT
public:
    // Adds the labels and boxes to grid from row `row` on, two pairs per row.
    SeriesInputs(QWidget *parent, QGridLayout *grid, int row);
    // What the boxes hold now (each read back from its text, as leaving it does).
    InstalmentSeriesInput input();
    void divide();

    CurrencyEdit *value;
    CurrencyEdit *count;
    CurrencyEdit *instalmentValue;
    CurrencyEdit *dueDay;
    QLineEdit *start;
};

} // namespace quelvara::finance
