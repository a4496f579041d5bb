#pragma once
// The stock of materials: a withdrawal lowers a material's stock and records who took how much,
// in one transaction with the material's row locked, so two stations taking the last units at
// once can never leave a negative stock; and the two stock reports' rows.
#include "domain/money.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QTime>
#include <optional>

namespace quelvara {
class TDmDados;
}

namespace quelvara::finance {

enum class WithdrawalResult {
    Done,
    MoreThanInStock, // "quantidade solicitada é maior do que o estoque.  processo abortado"
    Failed,          // "erro ao realizar a baixa no estoque"
};

struct Withdrawal {
    qlonglong material = 0; // 0: none chosen (counts as a stock of 0)
    Money quantity;
    QString date; // as typed, dd/mm/yyyy
    QString responsible;
};

class Stock {
public:
    explicit Stock(TDmDados &dados);

    // Lowers the material's stock by the quantity and adds the withdrawal row (with the time of
    // the clock), all or nothing. The date is checked before anything changes. It writes through
    // statements and table objects of its own: when it is Done, the material's row and the
    // withdrawals (TblMateriais, TblEstoque) have changed, and a window showing them reads them
    // again.
    WithdrawalResult withdraw(const Withdrawal &withdrawal, QString *error = nullptr);

    struct WithdrawalLine {
        QString material; // empty when the material was deleted
        double quantity = 0;
        QDate date;
        QTime time;
        QString takenBy;
    };
    // The withdrawals from..to (both included), in date order; nothing on failure.
    std::optional<QList<WithdrawalLine>> withdrawals(const QDate &from, const QDate &to, QString *error = nullptr) const;

    struct LowLine {
        QString material;
        double inStock = 0;
        double difference = 0; // Estoque - Minimo
        QString supplier;
    };
    // The materials with an existing supplier (only that supplier's when one is given, only those
    // strictly below their minimum when asked), by name.
    std::optional<QList<LowLine>> lowStock(qlonglong supplier, bool belowMinimumOnly, QString *error = nullptr) const;

private:
    TDmDados &m_dados;
};

} // namespace quelvara::finance
