#pragma once
// The instalments of a treatment on the shared data: a series written whole, the payment that
// marks an instalment paid and books its cash-book entry in one transaction (of two stations
// paying the same instalment, the second is told it is already paid), the instalments a barcode
// number finds, and the booklet and instalment report as they print.
#include "data/filter.h"
#include "data/series_writer.h"
#include "domain/instalment_series.h"
#include "domain/money.h"
#include "reports/report.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

namespace quelvara {
class TDmDados;
class RowSource;
struct ClinicData;
} // namespace quelvara

namespace quelvara::finance {

// The refusal of "Pago" on an instalment already paid, naming when it was paid when that is known
// ("esta parcela já foi paga em 15/03/2024 às 10:20.  o pagamento não foi lançado de novo.").
QString instalmentAlreadyPaidMessage(const std::optional<QDateTime> &paidAt);

// An instalment as a payment, the barcode choice and the booklet see it.
struct InstalmentInfo {
    qlonglong code = 0;
    qlonglong treatment = 0;
    qlonglong patient = 0;
    QString patientName;
    QString label; // Parcela, "k/N"
    QDate dueDate;
    Money value;
    QString barcode;
    bool paid = false;
    qlonglong specialist = 0; // the treatment's specialist, 0 for none
    std::optional<Money> commission; // that specialist's Comissao (a percentage), when set
};

// The booklet's coupons: the treatment's patient once, then one coupon per instalment.
struct BookletPrint {
    QString patientName;
    QString address;      // street, number and complement
    QString cityState;    // Cidade + ", " + Uf, then " - " and the CEP when there is one
    QString instructions; // carne_cfg.Carne, rich text
    QList<InstalmentInfo> coupons;
};
ReportLayout bookletReport(const ClinicData &clinic, const BookletPrint &booklet);

// Which instalments the instalment report shows: always Codigo > 0; a due date from and to
// (either may be left out); paid, open or both.
struct InstalmentReportQuery {
    QDate from;
    QDate to;
    std::optional<bool> paid;
};
// The report's lines come from a row source over parcelas (PacienteNome, Valor, Vencimento,
// Pago) in due-date order; its totals are summed by the server.
struct InstalmentTotals {
    Money paid;
    Money open;
};
Filter instalmentReportFilter(const InstalmentReportQuery &query);

// The number a scanner sends for a coupon: the barcode, with Codabar's start and stop characters
// (A to D) taken off when it brings them, and blanks trimmed.
QString barcodeFromScan(const QString &scanned);

class Instalments {
public:
    explicit Instalments(TDmDados &dados);

    // Writes the series for the treatment in one transaction: every instalment or none (a commit
    // whose answer was lost is learned, never repeated). TblParcelas reads its rows again.
    SeriesWritten generate(qlonglong treatment, const InstalmentSeries &series);

    // The instalments (of every treatment) whose barcode is exactly `barcode`, at most `limit`.
    QList<InstalmentInfo> byBarcode(const QString &barcode, int limit = 50);
    std::optional<InstalmentInfo> byCode(qlonglong code);

    // Marks the instalment paid and books its entry (Valor, Entrada 1, today, the treatment's
    // patient, "pagamento parcela paciente <code> - <name>", the register, the treatment's
    // specialist and that specialist's commission) in one transaction, with the instalment's row
    // locked: an instalment already paid — also by another station a moment ago — is never paid
    // again (AlreadyPaid, nothing written). The payment writes through statements and table
    // objects of its own: when it is Paid, the instalment's row and the cash book (TblParcelas,
    // TblFinanceiro) have changed, and a window showing them reads them again.
    enum class Payment { Paid, AlreadyPaid, NotFound, Failed };
    Payment pay(qlonglong instalment, qlonglong cashRegister, QString *error = nullptr);
    // When a paid instalment was paid: the time of its last save in the audit log, after the save
    // that made it (the payment is the only change made to an instalment once generated). Nothing
    // when the log does not say.
    std::optional<QDateTime> paidAt(qlonglong instalment);

    // What is left to finance of a treatment: its Valor less its Desconto less the instalments
    // already entered for it (paid or not), never below 0; and its patient's name.
    struct ToFinance {
        Money amount;
        QString patientName;
    };
    std::optional<ToFinance> leftToFinance(qlonglong treatment, QString *error = nullptr);

    // The patient of the treatment and the payment instructions, for the booklet.
    std::optional<BookletPrint> bookletHeader(qlonglong treatment, QString *error = nullptr);
    QString paymentInstructions();

    // The sums of the report's instalments (paid and open), by the server.
    std::optional<InstalmentTotals> totals(const InstalmentReportQuery &query, QString *error = nullptr);

private:
    TDmDados &m_dados;
};

Report instalmentReport(const ClinicData &clinic, RowSource *rows, const InstalmentTotals &totals);

} // namespace quelvara::finance
