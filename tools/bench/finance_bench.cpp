/*
 * Builds three timed operations on one register's cash book: the balances of a day, the balances
 * of the first day of that day's month, and what opening the cash-book window reads. The register
 * and day are chosen once, before any run. The chosen day is the latest date with entries on or
 * before today, and the register is the one with the most entries on that day. The closures of all
 * three hold copies of one shared pointer, so they share a single CashBook that outlives this
 * function. Each run points the runner's observer at the harness's recorder, when it is given one,
 * and clears it again at the end.
 */
#include "finance_bench.h"

#include "data/dm_dados.h"
#include "finance/cash_book.h"
#include "finance/lookups.h"

#include <QSqlRecord>

#include <memory>

namespace quelvara::bench {

QList<Operation> financeOperations(TDmDados &dados, const QString &size, int repetitions)
{
    // These stay 0 and an invalid date when the query fails or finds no entry on or before today;
    // the operations are then built on those values as they are.
    qlonglong cashRegister = 0;
    QDate cashDay;
    // The inner SELECT finds the latest date up to today. Grouping that day's rows by register and
    // ordering by count keeps the busiest one: registers 1 with 30 entries and 2 with 12 give
    // register 1.
    if (auto q = dados.runner().run(
            QStringLiteral("SELECT Caixa, Data FROM financeiro WHERE Data = (SELECT MAX(Data) FROM financeiro WHERE Data <= "
                           "CURDATE()) GROUP BY Caixa ORDER BY COUNT(*) DESC LIMIT 1"));
        q && q->next()) {
        cashRegister = q->value(0).toLongLong();
        cashDay = q->value(1).toDate();
    }
    auto cashBook = std::make_shared<finance::CashBook>(dados);
    // A null pointer installs an empty Observer. Each run ends with a null call, so statements
    // sent after this operation are not appended to its recorded list.
    const auto recordOn = [&dados](const std::function<void(const QString &, const QVariantList &)> *record) {
        dados.runner().setObserver(record ? *record : SqlRunner::Observer());
    };

    QList<Operation> operations;
    operations.append({QStringLiteral("financeiro: saldos do dia e do mês"),
                       size,
                       {},
                       [=, &dados](const auto *record) {
                           recordOn(record);
                           cashBook->balances(cashRegister, cashDay, dados.session());
                           recordOn(nullptr);
                       },
                       false,
                       repetitions});
    operations.append({QStringLiteral("financeiro: saldos do 1º dia do mês"),
                       size,
                       {},
                       [=, &dados](const auto *record) {
                           recordOn(record);
                           // The first day of the same month: a chosen day of 17 March gives 1
                           // March, with the same register.
                           cashBook->balances(cashRegister, QDate(cashDay.year(), cashDay.month(), 1), dados.session());
                           recordOn(nullptr);
                       },
                       false,
                       repetitions});
    // What opening the cash-book window asks: the registers, the day's entries of the first one
    // (as the grid shows them) and the balances.
    operations.append({QStringLiteral("financeiro: abrir o livro-caixa"),
                       size,
                       [&dados] { dados.TblFinanceiro().clearFilter(); },
                       [=, &dados](const auto *record) {
                           recordOn(record);
                           finance::registers(dados);
                           finance::specialists(dados);
                           TableObject &entries = dados.TblFinanceiro();
                           // The filter from view() narrows the table to this register's day
                           // before the grid's rows are read.
                           entries.setFilter(finance::CashBook::view(cashRegister, cashDay, dados.session()));
                           // At most 40 rows are read, with seven columns each, from the table's
                           // buffer as the grid would draw them: 25 buffered rows are read in
                           // full, 90 stop at 40.
                           for (int row = 0; row < entries.bufferedRowCount() && row < 40; ++row)
                               for (const char *field : {"Codigo", "Descricao", "Valor", "Entrada", "Data", "Usuario", "Hora"})
                                   entries.bufferedValue(row, entries.fieldIndex(QString::fromLatin1(field)));
                           cashBook->balances(cashRegister, cashDay, dados.session());
                           recordOn(nullptr);
                       },
                       false,
                       repetitions});
    return operations;
}

} // namespace quelvara::bench
