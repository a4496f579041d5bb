#pragma once
// The generated rows of each table, written through BulkWriter. Every function writes a fixed
// part of the clinic and calls done(table, rows) for each table it finished; false with error
// set when the server refused a statement.
#include "clinic_plan.h"

#include <QSqlDatabase>

#include <functional>

namespace quelvara::seed {

using TableDone = std::function<void(const QString &table, qint64 rows)>;

struct WriteContext {
    QSqlDatabase db;
    const ClinicPlan &plan;
    TableDone done;
    QString passwordHash; // stored for every generated login
    QString error;
};

// Staff, plans and their indices, patients with their plans and specialists, blocked days.
bool writeRegistry(WriteContext &context);
// Price list, registers, chart of accounts, treatments with lines and instalments, budgets,
// receivables, suppliers and their bills, materials and stock withdrawals.
bool writeTreatmentsAndFinance(WriteContext &context);
// What the clinic's documents start from: a few disease codes of the dentist's daily work (the
// national table comes in with quelvara-admin import-cid), a contract template, exam result
// templates and the dental chart's services; rows already there (by code or name) are left as
// they are.
bool writeDocumentTemplates(WriteContext &context);
// Agenda rows firstRow .. lastRow - 1.
bool writeAgenda(WriteContext &context, qint64 firstRow, qint64 lastRow);
// Cash-book rows firstRow .. lastRow - 1.
bool writeCashBook(WriteContext &context, qint64 firstRow, qint64 lastRow);
// Audit-log lines of the history days firstDay .. lastDay - 1.
bool writeLog(WriteContext &context, int firstDay, int lastDay);

// The clinic's own data in the one row of dados, when it has no name yet.
bool writeClinicData(WriteContext &context);

// Name of a treatment after its first service.
QString treatmentName(const Treatment &treatment);

} // namespace quelvara::seed
