/*
 * Supplier bills are written in three ways. A generated series goes through writeSeries on the
 * shared bills table object. Payment and the reminder switch change the row by statement and then
 * write the audit line through logBill. Payment runs in one transaction that locks the bill, sets
 * Pago and, with a register, appends the cash-book entry on the shared cash-book table object. Any
 * failure returns before the commit.
 */
#include "finance/supplier_bills.h"

#include "data/dm_dados.h"
#include "domain/clock.h"
#include "domain/money_split.h"
#include "data/series_writer.h"
#include "data/transaction.h"

namespace quelvara::finance {

namespace {

// The audit line of a bill changed by a statement of its own (as the table object's save writes it).
void logBill(TDmDados &dados, qlonglong bill)
{
    // The statement bypassed the shared table object, so the object is read again before the
    // audited row is located. An edit left open on it is cancelled first, and its unsaved changes
    // are lost. A bill not found after the refresh gets no audit line.
    TableObject &bills = dados.TblFornecedor_Pagamentos();
    if (bills.isEditing())
        bills.cancel();
    bills.refresh();
    if (bills.locate(QStringLiteral("Codigo"), bill))
        dados.log(bills, QStringLiteral("salvar"), QString::number(bill));
}

} // namespace

SupplierBills::SupplierBills(TDmDados &dados)
    : m_dados(dados)
{
}

std::optional<int> SupplierBills::generate(qlonglong supplier, const InstalmentSeriesInput &input, const QString &description,
                                           bool reminder, QString *notice)
{
    const InstalmentSeries series = gerarParcelas(input);
    // An invalid series returns nothing before any write and leaves notice untouched.
    if (!series.ok())
        return std::nullopt;
    TableObject &bills = m_dados.TblFornecedor_Pagamentos();
    const SeriesWritten result = writeSeries(m_dados.runner(), bills, int(series.instalments.size()), [&](int k) {
        const Instalment &i = series.instalments[k];
        return bills.setValue(QStringLiteral("Fornecedor"), supplier) &&
               bills.setValue(QStringLiteral("Vencimento"), i.dueDate) &&
               bills.setValue(QStringLiteral("Valor"), i.value.toDouble()) &&
               bills.setValue(QStringLiteral("Parcela"), i.label) && bills.setValue(QStringLiteral("Pago"), 0) &&
               bills.setValue(QStringLiteral("Aviso"), reminder ? 1 : 0) &&
               bills.setValue(QStringLiteral("Descricao"), description);
    });
    if (result.written)
        return int(series.instalments.size());
    if (notice)
        *notice = result.notice;
    return std::nullopt;
}

SupplierBills::PaymentResult SupplierBills::pay(qlonglong bill, std::optional<qlonglong> cashRegister, QString *error)
{
    Transaction transaction(m_dados.runner(), error);
    if (!transaction.isOpen())
        return PaymentResult::Failed;
    // Locked until the payment is written: two stations paying the same bill book it once.
    auto row = m_dados.runner().run(
        QStringLiteral("SELECT `Pago`, `Descricao`, `Valor` FROM `fornecedor_pagamentos` WHERE `Codigo` = ? FOR UPDATE"), {bill},
        error);
    if (!row)
        return PaymentResult::Failed;
    if (!row->next())
        return PaymentResult::NotFound;
    // Only Pago equal to 1 counts as paid; any other value lets the payment go on.
    if (row->value(0).toInt() == 1)
        return PaymentResult::AlreadyPaid;
    const QString description = row->value(1).toString();
    // Booked in whole cents, as every series stores its amounts.
    const double value = wholeCents(Money::fromDouble(row->value(2).toDouble())).toDouble();
    if (!m_dados.runner().run(QStringLiteral("UPDATE `fornecedor_pagamentos` SET `Pago` = 1 WHERE `Codigo` = ?"), {bill}, error))
        return PaymentResult::Failed;
    logBill(m_dados, bill);
    if (cashRegister) {
        TableObject &entries = m_dados.TblFinanceiro();
        // An edit left open on the shared cash book is dropped, so append starts a fresh row.
        if (entries.isEditing())
            entries.cancel();
        const bool booked =
            entries.append() &&
            entries.setValue(QStringLiteral("Descricao"), QString(QStringLiteral("[pagamento a fornecedor] ") + description)) &&
            entries.setValue(QStringLiteral("Valor"), value) && entries.setValue(QStringLiteral("Entrada"), 0) &&
            entries.setValue(QStringLiteral("Data"), m_dados.clock().today()) &&
            entries.setValue(QStringLiteral("Caixa"), *cashRegister) && entries.post();
        if (!booked) {
            if (error)
                *error = entries.lastError();
            // The half-filled entry is discarded and the return skips the commit, so Pago = 1 is
            // not committed either.
            entries.cancel();
            return PaymentResult::Failed;
        }
    }
    return transaction.commit(error) ? PaymentResult::Done : PaymentResult::Failed;
}

bool SupplierBills::toggleReminder(qlonglong bill, QString *error)
{
    // The flip is done in SQL on the stored value: 1 becomes 0, and 0 or null becomes 1. It runs
    // as a single statement outside any transaction.
    if (!m_dados.runner().run(
            QStringLiteral("UPDATE `fornecedor_pagamentos` SET `Aviso` = CASE WHEN `Aviso` = 1 THEN 0 ELSE 1 END "
                           "WHERE `Codigo` = ?"),
            {bill}, error))
        return false;
    logBill(m_dados, bill);
    return true;
}

} // namespace quelvara::finance
