/*
 * Implements the cash book over the financeiro, planocontas and caixas tables through the runner
 * of m_dados and the TblFinanceiro and TblCaixas table objects. Balances and the movement report
 * are SQL statements with bound values. The balances statement sums each entry as whole
 * ten-thousandths, and unitsOf turns those sums back into Money. The commission split and the
 * register deletion each open a Transaction, lock the affected row with SELECT … FOR UPDATE, and
 * return before commit on any failure.
 */
#include "finance/cash_book.h"

#include "data/dm_dados.h"
#include "finance/amounts.h"
#include "data/transaction.h"

#include <cmath>

namespace quelvara::finance {

namespace {

// Each entry's value as a whole number of ten-thousandths, so the sum is exact.
const QString Units = QStringLiteral("CAST(ROUND(`Valor` * 10000) AS SIGNED)");

Money unitsOf(const QVariant &sum)
{
    // A SUM over no matching rows is NULL and gives zero.
    if (sum.isNull())
        return Money();
    // A double sum is rounded to the nearest unit. A sum given as text keeps only the part before
    // any '.' before conversion.
    if (sum.typeId() == QMetaType::Double)
        return Money::fromUnits(std::llround(sum.toDouble()));
    return Money::fromUnits(sum.toString().section(u'.', 0, 0).toLongLong());
}

void setError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

} // namespace

CashBook::CashBook(TDmDados &dados)
    : m_dados(dados)
{
}

Filter CashBook::view(qlonglong cashRegister, const QDate &date, const Session &session)
{
    Filter filter = Filter::equals(QStringLiteral("Caixa"), cashRegister) && Filter::equals(QStringLiteral("Data"), date);
    // A restricted user sees only the entries credited to their own specialist code.
    if (session.CurrentUserRestricted)
        filter = filter && Filter::equals(QStringLiteral("Especialista"), session.CurrentUserCode);
    return filter;
}

Statement CashBook::balancesStatement(qlonglong cashRegister, const QDate &date, const Session &session)
{
    // For the 15th of a month: monthStart is the 1st, previousMonthStart is the 1st of the month
    // before, previousMonthEnd is that month's last day and previousDay is the 14th.
    const QDate monthStart(date.year(), date.month(), 1);
    const QDate previousMonthStart = monthStart.addMonths(-1);
    const QDate previousMonthEnd = monthStart.addDays(-1);
    const QDate previousDay = date.addDays(-1);
    Statement s;
    // Each column appends its binds and then its direction value in placeholder order, so all
    // column binds come before the WHERE binds added last. CASE without ELSE gives NULL for other
    // rows, and SUM ignores them.
    const auto sum = [&s](const QString &condition, const QVariantList &binds, int direction) {
        s.binds << binds << direction;
        return QStringLiteral("SUM(CASE WHEN %1 AND `Entrada` = ? THEN %2 END)").arg(condition, Units);
    };
    QString day = QStringLiteral("`Data` = ?");
    QVariantList dayBinds{date};
    // Only the day columns carry the restriction; the previous-day and month sums cover every
    // specialist.
    if (session.CurrentUserRestricted) {
        day += QStringLiteral(" AND `Especialista` = ?");
        dayBinds << session.CurrentUserCode;
    }
    const QString previousDayCondition = QStringLiteral("`Data` = ?");
    const QString range = QStringLiteral("`Data` BETWEEN ? AND ?");
    QStringList columns;
    // The columns come in pairs, Entrada = 1 then Entrada = 0, for the day, the previous day, the
    // month to date and the previous month. These are indexes 0 to 7 in balances.
    for (int direction : {1, 0})
        columns << sum(day, dayBinds, direction);
    for (int direction : {1, 0})
        columns << sum(previousDayCondition, {previousDay}, direction);
    for (int direction : {1, 0})
        columns << sum(range, {monthStart, date}, direction);
    for (int direction : {1, 0})
        columns << sum(range, {previousMonthStart, previousMonthEnd}, direction);
    s.sql = QStringLiteral("SELECT %1 FROM `financeiro` WHERE `Caixa` = ? AND `Data` BETWEEN ? AND ?")
                .arg(columns.join(QStringLiteral(", ")));
    // qMin always yields previousMonthStart, which is never after previousDay, so the scan covers
    // the previous month's start up to the day.
    s.binds << cashRegister << qMin(previousMonthStart, previousDay) << date;
    return s;
}

std::optional<Balances> CashBook::balances(qlonglong cashRegister, const QDate &date, const Session &session,
                                           QString *error) const
{
    // An invalid date gives zero balances without any query.
    if (!date.isValid())
        return Balances{};
    const Statement s = balancesStatement(cashRegister, date, session);
    auto q = m_dados.runner().run(s.sql, s.binds, error);
    // A failed statement or a missing row gives nothing. An aggregate without matches still
    // returns one row of NULLs, and those read as zero.
    if (!q || !q->next())
        return std::nullopt;
    Balances b;
    b.day = {unitsOf(q->value(0)), unitsOf(q->value(1))};
    // The previous day and the previous month are kept only as net values, in minus out.
    b.previousDay = unitsOf(q->value(2)) - unitsOf(q->value(3));
    b.month = {unitsOf(q->value(4)), unitsOf(q->value(5))};
    b.previousMonth = unitsOf(q->value(6)) - unitsOf(q->value(7));
    return b;
}

std::optional<CashBook::Account> CashBook::accountStartingWith(const QString &typed) const
{
    // Empty text returns nothing instead of matching the first account of the chart.
    if (typed.isEmpty())
        return std::nullopt;
    // Ordering by Conta and then Codinterno keeps the choice stable when account names repeat.
    auto q = m_dados.runner().run(
        QStringLiteral("SELECT `Conta`, `Tipo` FROM `planocontas` WHERE `Conta` LIKE ? ORDER BY `Conta`, `Codinterno` LIMIT 1"),
        {likePattern(typed, true)});
    if (!q || !q->next())
        return std::nullopt;
    return Account{q->value(0).toString(), q->value(1).toString()};
}

CashBook::SplitResult CashBook::splitCommission(qint64 parts, Money valueRead, qlonglong cashRegister, const QDate &date,
                                                QString *error)
{
    TableObject &entries = m_dados.TblFinanceiro();
    // An amount that splitAmount rejects, more than MaximumParts (100) parts, no current entry or
    // an entry in edit all fail before the transaction opens.
    const auto amounts = splitAmount(valueRead, parts);
    if (!amounts || parts > MaximumParts || !entries.hasCurrentRow() || entries.isEditing()) {
        setError(error, QStringLiteral("divisão inválida"));
        return SplitResult::Failed;
    }
    // The key is taken before the transaction, so the row locked below is the one this station
    // showed.
    const qlonglong code = entries.key();
    Transaction transaction(m_dados.runner(), error);
    if (!transaction.isOpen())
        return SplitResult::Failed;
    // The entry as it is now, locked until the split is written: two stations cannot split it twice.
    auto locked =
        m_dados.runner().run(QStringLiteral("SELECT `Valor` FROM `financeiro` WHERE `Codigo` = ? FOR UPDATE"), {code}, error);
    if (!locked)
        return SplitResult::Failed;
    // A deleted row, or a stored value that differs from valueRead, returns ChangedElsewhere
    // before anything is written.
    if (!locked->next() || Money::fromDouble(locked->value(0).toDouble()) != valueRead) {
        setError(error, QStringLiteral("o lançamento foi alterado ou excluído em outra estação"));
        return SplitResult::ChangedElsewhere;
    }
    // The fields to copy are read before editing, so each new entry repeats the original's
    // description, direction, patient, commission and payment form.
    const QVariant description = entries.value(QStringLiteral("Descricao"));
    const QVariant paymentForm = entries.value(QStringLiteral("FormaPagamento"));
    const QVariant commission = entries.value(QStringLiteral("Comissao"));
    const QVariant direction = entries.value(QStringLiteral("Entrada"));
    const QVariant patient = entries.value(QStringLiteral("Paciente"));

    const auto fail = [&entries, error]() {
        if (error && error->isEmpty())
            *error = entries.lastError();
        entries.cancel();
        return SplitResult::Failed;
    };
    // The original keeps the first part and moves to cashRegister; its Data is left as it was.
    if (!entries.edit() || !entries.setValue(QStringLiteral("Valor"), amounts->first().toDouble()) ||
        !entries.setValue(QStringLiteral("Caixa"), cashRegister) || !entries.post())
        return fail();
    // Each remaining part becomes a new entry, so all parts together add up to the value read.
    for (qsizetype k = 1; k < amounts->size(); ++k) {
        if (!entries.append())
            return fail();
        const bool set =
            entries.setValue(QStringLiteral("Descricao"), description) &&
            entries.setValue(QStringLiteral("Entrada"), direction) && entries.setValue(QStringLiteral("Paciente"), patient) &&
            entries.setValue(QStringLiteral("Comissao"), commission) &&
            entries.setValue(QStringLiteral("FormaPagamento"), paymentForm) &&
            entries.setValue(QStringLiteral("Valor"), amounts->at(k).toDouble()) &&
            entries.setValue(QStringLiteral("Data"), date) && entries.setValue(QStringLiteral("Caixa"), cashRegister);
        if (!set || !entries.post())
            return fail();
    }
    // A failed commit reports Failed, not ChangedElsewhere.
    if (!transaction.commit(error))
        return SplitResult::Failed;
    return SplitResult::Done;
}

QList<MovementLine> CashBook::movement(qlonglong cashRegister, const QDate &date, const Session &session, QString *error) const
{
    // The LEFT JOINs keep entries whose specialist or patient code finds nobody. Their names come
    // back NULL and read as empty text.
    QString sql =
        QStringLiteral("SELECT f.`Descricao`, f.`FormaPagamento`, f.`Valor`, f.`Entrada`, f.`Data`, f.`Hora`, e.`Nome`, p.`Nome` "
                       "FROM `financeiro` f LEFT JOIN `especialistas` e ON e.`Codigo` = f.`Especialista` "
                       "LEFT JOIN `pacientes` p ON p.`Codigo` = f.`Paciente` WHERE f.`Caixa` = ? AND f.`Data` = ?");
    QVariantList binds{cashRegister, date};
    if (session.CurrentUserRestricted) {
        sql += QStringLiteral(" AND f.`Especialista` = ?");
        binds << session.CurrentUserCode;
    }
    // Entries sort by date and then by code.
    sql += QStringLiteral(" ORDER BY f.`Data`, f.`Codigo`");
    QList<MovementLine> lines;
    auto q = m_dados.runner().run(sql, binds, error);
    if (!q)
        return lines;
    while (q->next())
        lines << MovementLine{q->value(0).toString(),   q->value(1).toString(), Money::fromDouble(q->value(2).toDouble()),
                              q->value(3).toInt() == 1, q->value(4).toDate(),   q->value(5).toTime(),
                              q->value(6).toString(),   q->value(7).toString()};
    return lines;
}

bool CashBook::deleteRegister(QString *error)
{
    TableObject &registers = m_dados.TblCaixas();
    // A pending edit of the register is cancelled before the deletion.
    if (registers.isEditing())
        registers.cancel();
    if (!registers.hasCurrentRow()) {
        setError(error, QStringLiteral("nenhum caixa escolhido"));
        return false;
    }
    const qlonglong code = registers.key();
    Transaction transaction(m_dados.runner(), error);
    if (!transaction.isOpen())
        return false;
    // The register row is locked first, then its entries are deleted with SQL inside the
    // transaction, and the row itself is removed through the table object.
    if (!m_dados.runner().run(QStringLiteral("SELECT `Codigo` FROM `caixas` WHERE `Codigo` = ? FOR UPDATE"), {code}, error) ||
        !m_dados.runner().run(QStringLiteral("DELETE FROM `financeiro` WHERE `Caixa` = ?"), {code}, error))
        return false;
    if (!registers.remove()) {
        setError(error, registers.lastError());
        return false;
    }
    return transaction.commit(error);
}

} // namespace quelvara::finance
