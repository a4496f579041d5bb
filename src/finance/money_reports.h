#pragma once
// The period report (entry by entry or summed by description and direction), the commissions of
// the specialists, and the printed lists of receivables, supplier bills, a supplier, withdrawals
// and materials below their minimum. The sums are set-based, in the database, over the cash
// book's indexes, with every value bound; the layouts are built from plain values.
#include "domain/money.h"
#include "finance/cash_book.h"
#include "finance/finance_reports.h"
#include "finance/stock.h"
#include "reports/report_document.h"

#include <QDate>
#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace quelvara {
class Report;
class RowSource;
class SqlRunner;
class TDmDados;
struct Session;
} // namespace quelvara

namespace quelvara::finance {

struct Statement;

// What the period report and the commissions are asked for.
struct PeriodChoice {
    QDate from; // invalid: no lower bound (commissions only)
    QDate to;
    qlonglong cashRegister = 0; // 0: every register (commissions only)
    QString paymentForm;        // empty: any
    qlonglong specialist = 0;
    qlonglong patient = 0;
    int direction = -1; // -1 all, 1 money in, 0 money out
};

struct SyntheticLine {
    QString description;
    bool income = false;
    Money value;
};

// What the commissions report prints at its end, summed by the server over the same entries.
struct CommissionTotals {
    Money plus;  // the commissions of money in
    Money minus; // of money out
};

struct CommissionLine {
    QString description;
    Money value;
    bool income = false;
    QString specialist;
    QString patient;
    Money percentage;
    Money commission; // value × percentage ÷ 100, fixed point
    QDate date;
};

// arredondar: to thousandths towards zero, then to cents with ties to even (2,5659 → 2,56).
Money arredondar(Money amount);

class PeriodReports {
public:
    explicit PeriodReports(TDmDados &dados);

    // The period's entries, as the cash book's movement report prints them (columns Descricao,
    // FormaPagamento, Valor in ten-thousandths, Entrada, Data, Hora, Especialista, Paciente).
    std::optional<QList<MovementLine>> analytic(const PeriodChoice &choice, const Session &session,
                                                QString *error = nullptr) const;
    static Statement analyticStatement(const PeriodChoice &choice, const Session &session);
    // The same entries as rows for the report, read a page at a time as it is laid out; null when
    // the statement failed.
    std::shared_ptr<RowSource> analyticRows(const PeriodChoice &choice, const Session &session, QString *error = nullptr) const;
    // The money in and out of the same entries, summed by the server.
    std::optional<Totals> analyticTotals(const PeriodChoice &choice, const Session &session, QString *error = nullptr) const;
    static Statement analyticTotalsStatement(const PeriodChoice &choice, const Session &session);
    // One line per description and direction, by description then direction.
    std::optional<QList<SyntheticLine>> synthetic(const PeriodChoice &choice, const Session &session,
                                                  QString *error = nullptr) const;
    static Statement syntheticStatement(const PeriodChoice &choice, const Session &session);
    // The entries credited to a specialist, with the specialist's current percentage (columns
    // Descricao, Valor and Porcentagem in ten-thousandths, Entrada, Especialista, Paciente, Data).
    std::optional<QList<CommissionLine>> commissions(const PeriodChoice &choice, QString *error = nullptr) const;
    static Statement commissionsStatement(const PeriodChoice &choice);
    // The same statement with its values (dates and codes) written in, as its rows stream.
    static QString streamedCommissionsStatement(const PeriodChoice &choice);
    // Their totals: the server counts the entries of each value and percentage, and each
    // commission is rounded as the report's line rounds it.
    std::optional<CommissionTotals> commissionTotals(const PeriodChoice &choice, QString *error = nullptr) const;
    static Statement commissionTotalsStatement(const PeriodChoice &choice);
    // The commissions report: its rows stream from the server on a connection of their own while
    // the totals are summed on another, awaited only when the last page lays them out; closing the
    // document stops both. Null when the statement failed.
    std::optional<ReportDocument> commissionsDocument(const ClinicData &clinic, const PeriodChoice &choice,
                                                      QString *error = nullptr) const;

private:
    TDmDados &m_dados;
};

ReportLayout syntheticReport(const ClinicData &clinic, const QList<SyntheticLine> &lines);
// One line per row of commissionsStatement(), the totals at the end, asked for only when the
// summary is laid out; nothing when they could not be summed, and the summary then prints
// CommissionTotalsFailed in their place.
Report commissionsReport(const ClinicData &clinic, RowSource *rows, std::function<std::optional<CommissionTotals>()> totals);
inline const QString CommissionTotalsFailed = QStringLiteral("não consegui somar os totais");
// value × percentage ÷ 100 as a line of the report computes it.
Money commissionOf(Money value, Money percentage);

struct ReceivableLine {
    QString name, description;
    QDate due;
    Money value;
    QString instalment;
    bool paid = false;
    QString kind, bank, branch, account, cheque, holder;
};
ReportLayout receivablesReport(const ClinicData &clinic, const QList<ReceivableLine> &lines);

struct BillLine {
    QString supplier, description;
    QDate due;
    Money value;
    QString instalment;
    bool paid = false;
};
ReportLayout billsReport(const ClinicData &clinic, const QList<BillLine> &lines);

// Label and value pairs of one supplier, in the printed order.
ReportLayout supplierReport(const ClinicData &clinic, const QList<std::pair<QString, QString>> &fields);

ReportLayout withdrawalsReport(const ClinicData &clinic, const QList<Stock::WithdrawalLine> &lines);
ReportLayout lowStockReport(const ClinicData &clinic, const QList<Stock::LowLine> &lines);

} // namespace quelvara::finance
