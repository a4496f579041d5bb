#pragma once
// The printed documents of the money windows: the budget, the day's movement of a cash register,
// the receipt of the receipt window, and the receipts of a cash-book entry (A4, two copies on one
// sheet, and the 40-column text of a narrow receipt printer). Each is built from plain values the
// window gathers; nothing here reads the database.
#include "domain/money.h"
#include "reports/clinic_data.h"
#include "reports/report_layout.h"

#include <QDate>
#include <QList>
#include <QStringList>
#include <QTime>
#include <optional>

namespace quelvara {
class Report;
class RowSource;
} // namespace quelvara

namespace quelvara::finance {

struct Totals;

struct BudgetPrint {
    QString code;
    QString treatment;
    QString patient;
    QString specialist;
    QString duration;
    Money value;
    Money discount;
    Money total;
    Money downPayment;
    QString instalments;      // "Parcelas" as stored ("3")
    QString instalmentValues; // "Valor das Parcelas": see instalmentValuesText()
    bool approved = false;
    struct Item {
        QString service;
        Money unitValue;
        QString quantity;
        Money total;
    };
    QList<Item> items;
};

// What the budget says each instalment is: `amount` in `count` lines by splitAmount, so when the
// cents do not divide evenly the first line carries what is left over ("1 x R$ 33,34 + 2 x
// R$ 33,33"); otherwise the one value ("R$ 25,00"). Empty without instalments.
QString instalmentValuesText(Money amount, qint64 count);

ReportLayout budgetReport(const ClinicData &clinic, const BudgetPrint &budget);

struct MovementLine {
    QString description;
    QString paymentForm;
    Money value;
    bool income = false; // Entrada = 1
    QDate date;
    QTime time;
    QString specialist;
    QString patient;
};
ReportLayout dailyMovementReport(const ClinicData &clinic, const QList<MovementLine> &lines);
// The same report over rows of the entries (Descricao, FormaPagamento, Valor in ten-thousandths,
// Entrada, Data, Hora, Especialista, Paciente), with their totals given.
Report movementReport(const ClinicData &clinic, RowSource *rows, const Totals &totals);

struct ReceiptPrint {
    qlonglong code = 0;
    QString payer;     // Favorecido
    QString reference; // Referente
    Money value;
    QDate date;
    struct Issuer {
        QString name;
        QString cpf;
    };
    std::optional<Issuer> issuer;
    QString amountInWords; // extenso of the value; empty out of range
};
ReportLayout receiptReport(const ClinicData &clinic, const ReceiptPrint &receipt);

// A cash-book entry as its receipts print it.
struct EntryReceipt {
    qlonglong code = 0;
    QString description;
    Money value;
    QString patient;
    QDate date;
    QString paymentForm;
};
ReportLayout entryReceiptA4(const ClinicData &clinic, const EntryReceipt &entry);

enum class FortyColumnTarget { Port, Report };
// The 40-column receipt's lines; the port gets more blank lines (paper feed) than the report.
QStringList fortyColumnReceipt(const ClinicData &clinic, const EntryReceipt &entry, FortyColumnTarget target);
// Those lines on the receipt printer's 150 × 150 mm paper.
ReportLayout fortyColumnReport(const ClinicData &clinic, const EntryReceipt &entry);

} // namespace quelvara::finance
