/*
 * A withdrawal runs inside one transaction. The input is checked first, then the material's row is
 * locked and its stock compared. The stock update and the withdrawal row then go through table
 * objects created for this call, and only a successful commit gives Done. Each early return after
 * the transaction opens leaves it uncommitted. The two report queries copy rows into plain
 * structs: nothing when the statement fails, an empty list when no row matches.
 */
#include "finance/stock.h"

#include "data/dm_dados.h"
#include "domain/clock.h"
#include "domain/formats.h"
#include "data/transaction.h"

namespace quelvara::finance {

Stock::Stock(TDmDados &dados)
    : m_dados(dados)
{
}

WithdrawalResult Stock::withdraw(const Withdrawal &w, QString *error)
{
    const QDate date = dateFromText(w.date);
    if (!date.isValid() || w.quantity.isNegative() || (w.material == 0 && w.quantity.isZero())) {
        if (error)
            *error = QStringLiteral("retirada inválida");
        // A missing material with a positive quantity reports MoreThanInStock even when only the
        // date is bad: material 0, quantity 2 and an unparsable date give MoreThanInStock with the
        // error text set.
        return w.material == 0 && w.quantity.units() > 0 ? WithdrawalResult::MoreThanInStock : WithdrawalResult::Failed;
    }
    // Reached with a valid date and a positive quantity; this is decided before any transaction
    // opens, so nothing is touched.
    if (w.material == 0)
        return WithdrawalResult::MoreThanInStock;
    Transaction transaction(m_dados.runner(), error);
    if (!transaction.isOpen())
        return WithdrawalResult::Failed;
    // The material's row stays locked until the withdrawal is written: a second station taking
    // from it waits here and then sees the stock this one left.
    auto locked = m_dados.runner().run(QStringLiteral("SELECT `Estoque` FROM `materiais` WHERE `Codigo` = ? FOR UPDATE"),
                                       {w.material}, error);
    if (!locked)
        return WithdrawalResult::Failed;
    // No row for the code: a zero quantity fails, and any other quantity is more than the absent
    // stock.
    if (!locked->next())
        return w.quantity.isZero() ? WithdrawalResult::Failed : WithdrawalResult::MoreThanInStock;
    const Money inStock = Money::fromDouble(locked->value(0).toDouble());
    // Taking exactly what is there is allowed: stock 5 and quantity 5 leave 0.
    if (w.quantity > inStock)
        return WithdrawalResult::MoreThanInStock;
    // Table objects of the withdrawal's own (their saves write the audit lines): the windows'
    // rows and current rows stay as they are.
    const auto materials = m_dados.newTableObject(QStringLiteral("TblMateriais"));
    const auto rows = m_dados.newTableObject(QStringLiteral("TblEstoque"));
    if (!materials || !rows)
        return WithdrawalResult::Failed;
    // An error already set by an earlier step is kept; only an empty one takes the table's last
    // error.
    const auto fail = [error](TableObject &table) {
        if (error && error->isEmpty())
            *error = table.lastError();
        return WithdrawalResult::Failed; // the transaction is rolled back on the way out
    };
    const Money left = inStock - w.quantity;
    // The filter must leave the material as the current row before edit; a filter that finds
    // nothing fails here.
    if (!materials->setFilter(Filter::equals(QStringLiteral("Codigo"), w.material)) || !materials->hasCurrentRow() ||
        !materials->edit() || !materials->setValue(QStringLiteral("Estoque"), left.toDouble()) || !materials->post())
        return fail(*materials);
    const QTime now = m_dados.clock().time();
    // Milliseconds are dropped from the time: 14:03:07.845 is stored as 14:03:07.
    if (!rows->append() || !rows->setValue(QStringLiteral("Material"), w.material) ||
        !rows->setValue(QStringLiteral("Quantidade"), w.quantity.toDouble()) || !rows->setValue(QStringLiteral("Data"), date) ||
        !rows->setValue(QStringLiteral("Hora"), QTime(now.hour(), now.minute(), now.second())) ||
        !rows->setValue(QStringLiteral("Usuario"), w.responsible) || !rows->post())
        return fail(*rows);
    return transaction.commit(error) ? WithdrawalResult::Done : WithdrawalResult::Failed;
}

std::optional<QList<Stock::WithdrawalLine>> Stock::withdrawals(const QDate &from, const QDate &to, QString *error) const
{
    // LEFT JOIN keeps withdrawals of deleted materials, whose name reads as an empty string;
    // BETWEEN includes both dates, and Codigo orders the rows within one day.
    auto q =
        m_dados.runner().run(QStringLiteral("SELECT m.`Nome`, e.`Quantidade`, e.`Data`, e.`Hora`, e.`Usuario` FROM `estoque` e "
                                            "LEFT JOIN `materiais` m ON m.`Codigo` = e.`Material` WHERE e.`Data` BETWEEN ? AND ? "
                                            "ORDER BY e.`Data`, e.`Codigo`"),
                             {from, to}, error);
    if (!q)
        return std::nullopt;
    QList<WithdrawalLine> lines;
    while (q->next())
        lines << WithdrawalLine{q->value(0).toString(), q->value(1).toDouble(), q->value(2).toDate(), q->value(3).toTime(),
                                q->value(4).toString()};
    return lines;
}

std::optional<QList<Stock::LowLine>> Stock::lowStock(qlonglong supplier, bool belowMinimumOnly, QString *error) const
{
    // baixa is negative below the minimum: stock 3 with minimum 10 gives -7. The inner join leaves
    // out materials whose supplier row does not exist.
    QString sql = QStringLiteral("SELECT m.`Nome` AS nome, m.`Estoque` AS estoque, m.`Estoque` - m.`Minimo` AS baixa, "
                                 "f.`Nome` AS fornecedor FROM `materiais` m INNER JOIN `fornecedores` f "
                                 "ON f.`Codigo` = m.`Fornecedor` WHERE 1 = 1");
    QVariantList binds;
    // Supplier 0 means every supplier.
    if (supplier != 0) {
        sql += QStringLiteral(" AND m.`Fornecedor` = ?");
        binds << supplier;
    }
    if (belowMinimumOnly)
        sql += QStringLiteral(" AND m.`Minimo` > m.`Estoque`");
    sql += QStringLiteral(" ORDER BY m.`Nome`, m.`Codigo`");
    auto q = m_dados.runner().run(sql, binds, error);
    if (!q)
        return std::nullopt;
    QList<LowLine> lines;
    while (q->next())
        lines << LowLine{q->value(0).toString(), q->value(1).toDouble(), q->value(2).toDouble(), q->value(3).toString()};
    return lines;
}

} // namespace quelvara::finance
