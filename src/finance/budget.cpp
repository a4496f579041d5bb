/*
 * Applies the budget rules to the shared TDmDados tables. TblOrcamento holds the current budget,
 * TblOrcamento_itens takes line writes, and SqlOrcamento_itens is the read view that openItems
 * filters again on the current budget's key. Totals go from the item view through budgetTotals
 * into Valor, Total and ValorParcela. addService recomputes them, but the line changers and
 * removeLine leave that to the caller. Approval is one conditional UPDATE that the server decides,
 * and createTreatment writes the treatment and its service rows inside one Transaction, rolling
 * back and refreshing the table objects on any failure.
 */
#include "finance/budget.h"

#include "data/dm_dados.h"
#include "domain/clock.h"
#include "domain/formats.h"
#include "finance/amounts.h"
#include "finance/lookups.h"
#include "data/transaction.h"

#include <cmath>

namespace quelvara::finance {

namespace {

// Every amount column is read through a double, so a NULL or non-numeric value becomes zero.
Money moneyOf(const QVariant &v)
{
    return Money::fromDouble(v.toDouble());
}

// Sets a field only when its value changes (a recomputation that changes nothing writes nothing).
bool setMoney(TableObject &table, const QString &field, Money value)
{
    // An equal stored value is not written again, so an unchanged field never counts as modified.
    // A NULL field is always written, even with zero.
    const QVariant current = table.value(field);
    if (!current.isNull() && moneyOf(current) == value)
        return true;
    return table.setValue(field, value.toDouble());
}

void setError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

std::optional<qint64> instalmentsOf(const QVariant &v)
{
    // A NULL Parcelas means no instalment count, which differs from 0. A stored 2.6 rounds to 3
    // instead of being truncated.
    if (v.isNull())
        return std::nullopt;
    return qint64(std::llround(v.toDouble()));
}

} // namespace

BudgetTotals budgetTotals(Money itemsTotal, Money discount, Money downPayment, std::optional<qint64> instalments)
{
    BudgetTotals t;
    t.value = itemsTotal;
    // Both discount and down payment are subtracted: items 1000, Desconto 100 and Entrada 200 give
    // Total 700. The instalment value is set only for a non-zero count that splitLines accepts;
    // otherwise it stays empty.
    t.total = itemsTotal - discount - downPayment;
    if (instalments && *instalments != 0)
        if (const auto lines = splitLines(t.total, *instalments))
            t.instalmentValue = lines->others;
    return t;
}

Budget::Budget(TDmDados &dados)
    : m_dados(dados)
{
}

void Budget::openItems()
{
    TableObject &budgets = m_dados.TblOrcamento();
    QueryObject &items = m_dados.SqlOrcamento_itens();
    // A budget still being inserted has no saved key, so the view is filtered on -1 instead of on
    // a key the database does not hold yet.
    const bool saved = budgets.hasCurrentRow() && budgets.state() != TableObject::State::Insert;
    items.setCondition(Filter::equals(QStringLiteral("Orcamento"), saved ? budgets.key() : -1));
    items.open();
}

bool Budget::hasItems()
{
    // The items are reopened, so the answer follows the budget row that is current at call time.
    openItems();
    return !m_dados.SqlOrcamento_itens().isEmpty();
}

void Budget::recompute()
{
    TableObject &budgets = m_dados.TblOrcamento();
    // The item view is reopened before the early return, so it follows the current budget even
    // when nothing is recomputed.
    openItems();
    if (!budgets.hasCurrentRow() && !budgets.isEditing())
        return;
    QueryObject &items = m_dados.SqlOrcamento_itens();
    Money sum;
    // The line totals are summed as stored in the item view; Valor × Qtde is not computed again.
    for (items.first(); !items.eof(); items.next())
        sum += moneyOf(items.value(QStringLiteral("Total")));
    // A budget already in edit keeps that edit and is posted together with the user's other
    // changes. Otherwise an edit is opened only for the totals.
    const bool wasEditing = budgets.isEditing();
    if (!wasEditing && !budgets.edit())
        return;
    const BudgetTotals totals =
        budgetTotals(sum, moneyOf(budgets.value(QStringLiteral("Desconto"))), moneyOf(budgets.value(QStringLiteral("Entrada"))),
                     instalmentsOf(budgets.value(QStringLiteral("Parcelas"))));
    setMoney(budgets, QStringLiteral("Valor"), totals.value);
    setMoney(budgets, QStringLiteral("Total"), totals.total);
    // ValorParcela keeps its stored value when there is no instalment count or the count is 0.
    if (totals.instalmentValue)
        setMoney(budgets, QStringLiteral("ValorParcela"), *totals.instalmentValue);
    // setMoney skips equal values, so these flags are set only by real changes. When nothing
    // changed, an edit opened here is cancelled instead of posted.
    const bool changed = budgets.isModified(QStringLiteral("Valor")) || budgets.isModified(QStringLiteral("Total")) ||
                         budgets.isModified(QStringLiteral("ValorParcela"));
    if (wasEditing || changed)
        budgets.post();
    else
        budgets.cancel();
}

void Budget::recomputeInstalmentValue()
{
    TableObject &budgets = m_dados.TblOrcamento();
    // This runs only inside an edit the caller already holds and never posts. Valor is taken as
    // stored; it is not summed from the items again.
    if (!budgets.isEditing())
        return;
    const BudgetTotals totals =
        budgetTotals(moneyOf(budgets.value(QStringLiteral("Valor"))), moneyOf(budgets.value(QStringLiteral("Desconto"))),
                     moneyOf(budgets.value(QStringLiteral("Entrada"))), instalmentsOf(budgets.value(QStringLiteral("Parcelas"))));
    if (totals.instalmentValue)
        setMoney(budgets, QStringLiteral("ValorParcela"), *totals.instalmentValue);
}

bool Budget::addService(qlonglong serviceCode, qint64 quantity)
{
    TableObject &budgets = m_dados.TblOrcamento();
    // A budget in edit is posted first so that the saved row exists before a line refers to its
    // key. If that post fails, no line is added.
    if (budgets.isEditing() && !budgets.post())
        return false;
    const auto service = serviceByCode(m_dados, serviceCode);
    // The quantity must lie from 1 to MaximumQuantity (99999), and the service code must be found.
    if (!budgets.hasCurrentRow() || !service || quantity < 1 || quantity > MaximumQuantity)
        return false;
    // The price list's current row is the service whose price the line takes.
    m_dados.TblServicosGerais().locate(QStringLiteral("Codigo"), serviceCode);
    TableObject &items = m_dados.TblOrcamento_itens();
    // The price is copied from the service at this moment, with Total = price × quantity, for
    // example 80,00 × 3 = 240,00.
    if (!items.append())
        return false;
    const bool set = items.setValue(QStringLiteral("Orcamento"), budgets.key()) &&
                     items.setValue(QStringLiteral("Servico"), serviceCode) &&
                     items.setValue(QStringLiteral("Valor"), service->price.toDouble()) &&
                     items.setValue(QStringLiteral("Qtde"), double(quantity)) &&
                     items.setValue(QStringLiteral("Total"), (service->price * quantity).toDouble());
    // A failed field or post cancels the pending line, so no half-filled row stays in the table
    // object.
    if (!set || !items.post()) {
        items.cancel();
        return false;
    }
    // The budget totals are brought in step only after the line is saved.
    recompute();
    return true;
}

std::optional<std::pair<QString, QString>> Budget::lineTexts(qlonglong itemCode)
{
    TableObject &items = m_dados.TblOrcamento_itens();
    // locate moves the items table's current row to the line. An unknown code gives nothing.
    if (!items.locate(QStringLiteral("Codigo"), itemCode))
        return std::nullopt;
    // Both values pass through plainAmountText, so 12,5000 is offered as "12,5" and a quantity of
    // 2,0000 as "2".
    return std::pair{plainAmountText(moneyOf(items.value(QStringLiteral("Valor")))),
                     plainAmountText(moneyOf(items.value(QStringLiteral("Qtde"))))};
}

Budget::LineResult Budget::changeUnitValue(qlonglong itemCode, Money value)
{
    TableObject &items = m_dados.TblOrcamento_itens();
    if (!items.locate(QStringLiteral("Codigo"), itemCode))
        return LineResult::NotFound;
    const Money quantity = moneyOf(items.value(QStringLiteral("Qtde")));
    // The total is the new unit value times the stored quantity: 12,5 × 2 = 25. The budget totals
    // are not recomputed here; recompute has to run afterwards for Valor and Total to follow.
    if (!items.edit() || !items.setValue(QStringLiteral("Valor"), value.toDouble()) ||
        !items.setValue(QStringLiteral("Total"), value.multipliedBy(quantity).toDouble()) || !items.post()) {
        items.cancel();
        return LineResult::Failed;
    }
    return LineResult::Changed;
}

Budget::LineResult Budget::changeQuantity(qlonglong itemCode, Money quantity)
{
    TableObject &items = m_dados.TblOrcamento_itens();
    if (!items.locate(QStringLiteral("Codigo"), itemCode))
        return LineResult::NotFound;
    const Money unit = moneyOf(items.value(QStringLiteral("Valor")));
    // This works like changeUnitValue with the roles swapped. A fractional quantity is accepted
    // here, unlike the whole quantity of addService.
    if (!items.edit() || !items.setValue(QStringLiteral("Qtde"), quantity.toDouble()) ||
        !items.setValue(QStringLiteral("Total"), unit.multipliedBy(quantity).toDouble()) || !items.post()) {
        items.cancel();
        return LineResult::Failed;
    }
    return LineResult::Changed;
}

Budget::LineResult Budget::removeLine(qlonglong itemCode)
{
    TableObject &items = m_dados.TblOrcamento_itens();
    if (!items.locate(QStringLiteral("Codigo"), itemCode))
        return LineResult::NotFound;
    // Only the line is deleted; the budget totals wait for a later recompute.
    return items.remove() ? LineResult::Changed : LineResult::Failed;
}

Budget::Approval Budget::approve(QString *error)
{
    TableObject &budgets = m_dados.TblOrcamento();
    // Pending edits are saved first so the approval does not drop them. A failed save reports the
    // table's error.
    if (budgets.isEditing() && !budgets.post()) {
        setError(error, budgets.lastError());
        return Approval::Failed;
    }
    if (!budgets.hasCurrentRow())
        return Approval::Failed;
    const qlonglong code = budgets.key();
    // One statement decides: of two stations approving at once, only one finds it unapproved.
    auto q = m_dados.runner().run(
        QStringLiteral("UPDATE `orcamentos` SET `Aprovado` = 1 WHERE `Codigo` = ? AND (`Aprovado` IS NULL OR `Aprovado` = 0)"),
        {code}, error);
    if (!q)
        return Approval::Failed;
    // Zero affected rows means the WHERE found no unapproved row with this code, because it was
    // already approved or is gone. That case is reported as AlreadyApproved, not Failed.
    const int changed = q->numRowsAffected();
    // The table object is read again so it shows Aprovado = 1, whichever station set it.
    budgets.refresh();
    if (changed <= 0)
        return Approval::AlreadyApproved;
    // The log entry is written only when the refreshed current row is still this budget and its
    // declaration asks for save logging.
    if (budgets.hasCurrentRow() && budgets.key() == code && budgets.declaration().logSave)
        m_dados.log(budgets, QStringLiteral("salvar"), plainText(code));
    return Approval::Approved;
}

std::optional<qlonglong> Budget::createTreatment(QString *error)
{
    TableObject &budgets = m_dados.TblOrcamento();
    TableObject &treatments = m_dados.TblTratamentos();
    TableObject &services = m_dados.TblTratamento_servicos();
    if (!budgets.hasCurrentRow())
        return std::nullopt;
    // The item view is reopened for the current budget before the transaction starts, because its
    // rows become the treatment's services.
    openItems();
    Transaction transaction(m_dados.runner(), error);
    if (!transaction.isOpen())
        return std::nullopt;
    // Nothing of a failed attempt stays: the transaction is rolled back, then the table objects
    // read again what the database holds.
    const auto fail = [&](TableObject &table) -> std::optional<qlonglong> {
        // An error already set by the runner is kept; the table's own error fills the text only
        // when it is still empty.
        if (error && error->isEmpty())
            *error = table.lastError();
        // Pending rows are cancelled before the rollback. refresh then drops rows already posted
        // inside the transaction from the table objects.
        treatments.cancel();
        services.cancel();
        transaction.rollback();
        treatments.refresh();
        services.refresh();
        return std::nullopt;
    };
    if (!treatments.append())
        return fail(treatments);
    // The treatment copies these six fields from the budget unchanged; Entrada, Parcelas and
    // ValorParcela are not carried over.
    for (const char *field : {"Paciente", "Especialista", "Tratamento", "Desconto", "Valor", "Total"})
        if (!treatments.setValue(QString::fromLatin1(field), budgets.value(QString::fromLatin1(field))))
            return fail(treatments);
    if (!treatments.setValue(QStringLiteral("Finalizado"), 0) || !treatments.post())
        return fail(treatments);
    // The posted treatment's key links each service row to it.
    const qlonglong treatment = treatments.key();
    QueryObject &items = m_dados.SqlOrcamento_itens();
    // Each item line gives one service row with Realizado = 0. An empty item list still commits a
    // treatment that has no services.
    for (items.first(); !items.eof(); items.next()) {
        const bool set = services.append() && services.setValue(QStringLiteral("Tratamento"), treatment) &&
                         services.setValue(QStringLiteral("Servico"), items.value(QStringLiteral("CodServ"))) &&
                         services.setValue(QStringLiteral("Quantidade"), items.value(QStringLiteral("Quantidade"))) &&
                         services.setValue(QStringLiteral("Unidade"), items.value(QStringLiteral("Valor"))) &&
                         services.setValue(QStringLiteral("Total"), items.value(QStringLiteral("Total"))) &&
                         services.setValue(QStringLiteral("Realizado"), 0);
        if (!set || !services.post())
            return fail(services);
    }
    // After a failed commit, the table objects are read again so they show what the database
    // holds.
    if (!transaction.commit(error)) {
        treatments.refresh();
        services.refresh();
        return std::nullopt;
    }
    return treatment;
}

std::optional<qlonglong> Budget::createContract(QString *error)
{
    TableObject &budgets = m_dados.TblOrcamento();
    TableObject &contracts = m_dados.TblContrato();
    // No transaction is used here, because only a single row is written and a failure cancels it.
    if (!budgets.hasCurrentRow() || !contracts.append())
        return std::nullopt;
    bool set = true;
    for (const char *field : {"Paciente", "Especialista", "Valor", "Desconto", "Total", "Parcelas", "ValorParcela", "Entrada"})
        set = set && contracts.setValue(QString::fromLatin1(field), budgets.value(QString::fromLatin1(field)));
    // Data is today's date from the data module's clock, not a date taken from the budget.
    set = set && contracts.setValue(QStringLiteral("Data"), m_dados.clock().today());
    if (!set || !contracts.post()) {
        setError(error, contracts.lastError());
        contracts.cancel();
        return std::nullopt;
    }
    return contracts.key();
}

BudgetPrint Budget::printData()
{
    TableObject &budgets = m_dados.TblOrcamento();
    BudgetPrint p;
    // With no current budget, an empty BudgetPrint is returned.
    if (!budgets.hasCurrentRow())
        return p;
    p.code = budgets.text(QStringLiteral("Codigo"));
    p.treatment = budgets.value(QStringLiteral("Tratamento")).toString();
    p.patient = patientName(m_dados, budgets.value(QStringLiteral("Paciente")).toLongLong());
    p.specialist = specialistName(m_dados, budgets.value(QStringLiteral("Especialista")).toLongLong());
    p.duration = budgets.value(QStringLiteral("Tempo")).toString();
    p.value = moneyOf(budgets.value(QStringLiteral("Valor")));
    p.discount = moneyOf(budgets.value(QStringLiteral("Desconto")));
    p.total = moneyOf(budgets.value(QStringLiteral("Total")));
    p.downPayment = moneyOf(budgets.value(QStringLiteral("Entrada")));
    const auto instalments = instalmentsOf(budgets.value(QStringLiteral("Parcelas")));
    p.instalments = instalments ? plainText(*instalments) : QString();
    // With a positive instalment count, the text is rebuilt from Total by instalmentValuesText. A
    // NULL, zero or negative count prints the stored ValorParcela as currency.
    p.instalmentValues = instalments && *instalments > 0 ? instalmentValuesText(p.total, *instalments)
                                                         : currencyText(moneyOf(budgets.value(QStringLiteral("ValorParcela"))));
    // Only Aprovado = 1 counts as approved; NULL reads as 0.
    p.approved = budgets.value(QStringLiteral("Aprovado")).toInt() == 1;
    openItems();
    QueryObject &items = m_dados.SqlOrcamento_itens();
    for (items.first(); !items.eof(); items.next())
        p.items << BudgetPrint::Item{
            items.value(QStringLiteral("Servico")).toString(), moneyOf(items.value(QStringLiteral("Valor"))),
            plainAmountText(moneyOf(items.value(QStringLiteral("Quantidade")))), moneyOf(items.value(QStringLiteral("Total")))};
    return p;
}

} // namespace quelvara::finance
