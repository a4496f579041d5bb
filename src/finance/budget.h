#pragma once
// The budget's rules on the shared data: its totals kept in step with its items, the service
// lines added, changed and removed, the approval (once, settled by the server between stations)
// and what an approval creates — a treatment with its services, a contract — each written whole
// or not at all.
#include "domain/money.h"
#include "finance/finance_reports.h"

#include <QString>
#include <optional>

namespace quelvara {
class TDmDados;
}

namespace quelvara::finance {

struct BudgetTotals {
    Money value;                          // Valor: the items' totals added up
    Money total;                          // Total: Valor − Desconto − Entrada
    std::optional<Money> instalmentValue; // ValorParcela: see below; nothing for 0 instalments
};
// The totals of a budget. The instalments are Total split by splitAmount: ValorParcela keeps the
// value of every instalment but the first, in whole cents (the first carries the cents left
// over; instalmentValuesText prints both).
BudgetTotals budgetTotals(Money itemsTotal, Money discount, Money downPayment, std::optional<qint64> instalments);

// The most instalments and the largest quantity a budget takes.
inline constexpr qint64 MaximumBudgetInstalments = 1200;
inline constexpr qint64 MaximumQuantity = 99999;

class Budget {
public:
    explicit Budget(TDmDados &dados);

    // The item list (SqlOrcamento_itens) of the current budget, opened again.
    void openItems();
    bool hasItems();

    // calcula: the items' totals into Valor and Total, and (when the budget has a number of
    // instalments) the instalment value; the budget is saved when that changed anything or it
    // was being edited. Failures are ignored.
    void recompute();
    // Only the instalment value, while the budget is being edited ("Valores" boxes left).
    void recomputeInstalmentValue();

    // Adds a line of the service (its price from the price list) with a whole quantity, saving a
    // budget being edited first. False when there is no budget or no such service.
    bool addService(qlonglong serviceCode, qint64 quantity);
    // The line (by its code) with a new unit value or quantity; its total follows.
    enum class LineResult { Changed, NotFound, Failed };
    LineResult changeUnitValue(qlonglong itemCode, Money value);
    LineResult changeQuantity(qlonglong itemCode, Money quantity);
    LineResult removeLine(qlonglong itemCode);
    // The current line's unit value and quantity as the prompts suggest them ("12,5", "2").
    std::optional<std::pair<QString, QString>> lineTexts(qlonglong itemCode);

    // Marks the current budget approved unless it already is (here or at another station).
    enum class Approval { Approved, AlreadyApproved, Failed };
    Approval approve(QString *error = nullptr);
    // The treatment of the approved budget with one service per item, in one transaction: its
    // code, or nothing (and nothing written) on failure.
    std::optional<qlonglong> createTreatment(QString *error = nullptr);
    std::optional<qlonglong> createContract(QString *error = nullptr);

    // The current budget as it prints.
    BudgetPrint printData();

private:
    TDmDados &m_dados;
};

} // namespace quelvara::finance
