#pragma once

#include "domain/money.h"

#include <QDate>
#include <QList>
#include <QString>
#include <optional>

namespace quelvara {

// Message for a due day, start month or count that cannot make a series.
QString instalmentSeriesErrorMessage(); // "parâmetros incorretos.  tente de novo."

// The largest series "Gerar" makes (a hundred years of monthly instalments).
constexpr int MaximumInstalments = 1200;

// One instalment of a monthly series.
struct Instalment {
    int number = 0; // k, 1 to N
    QDate dueDate;
    Money value;
    QString label;   // "k/N", N as typed
    QString barcode; // treatment code, k, due date as "yyyyddmm"; empty without a treatment
};

struct InstalmentSeries {
    QList<Instalment> instalments;
    QString error; // empty when the series could be made
    bool ok() const { return error.isEmpty(); }
};

// The inputs of "Gerar" (treatment instalments, receivables, supplier bills).
struct InstalmentSeriesInput {
    int dueDay = 0;           // "Dia venc."
    QString startMonthYear;   // "Início em (mês/ano)", "mm/yyyy"
    QString count;            // "Nº Parcelas" as typed: a whole number
    Money value;              // "Valor das Parcelas" typed: every instalment gets it, in whole cents
    qint64 treatmentCode = 0; // the treatment whose instalments get barcodes; 0: no barcodes
    // "Valor" when "Valor das Parcelas" was worked out from it rather than typed: the series then
    // shares it out by splitAmount (whole cents, the first instalment carrying the cents left over).
    std::optional<Money> total;
};

// Instalment k (k = 1..N) falls in the k-th month counted from the start month (month 1), on the
// due day d of that month, except: in February a day above 28 becomes the 28th (leap years too);
// in another month shorter than d, the month's last day. The start date (d/month/year) must be a
// date, and N a whole number from 1 to MaximumInstalments; otherwise nothing is made and the
// error is instalmentSeriesErrorMessage(). The values: `total` split by splitAmount, or else
// `value` in whole cents for each.
InstalmentSeries gerarParcelas(const InstalmentSeriesInput &input);

// Due date of instalment k (1-based) of a series with due day d starting in the month of `start`.
QDate instalmentDueDate(int dueDay, const QDate &start, int k);

// "57" + "3" + "2024" + "10" + "05": the instalment's barcode number.
QString instalmentBarcode(qint64 treatmentCode, int k, const QDate &dueDate);

} // namespace quelvara
