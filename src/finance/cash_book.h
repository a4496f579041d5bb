#pragma once
// The cash book's rules on the shared data: which entries a window shows, the balances of a
// register, the account completion of the description, the commission split and the deletion
// of a register with its entries. Balances are sums in the database with bound values over the
// register's index; what changes several rows happens in one transaction.
#include "data/filter.h"
#include "domain/money.h"
#include "finance/finance_reports.h"

#include <QDate>
#include <QString>
#include <optional>

namespace quelvara {
class TDmDados;
struct Session;
} // namespace quelvara

namespace quelvara::finance {

struct Totals {
    Money in;  // Entrada = 1
    Money out; // Entrada = 0
    Money net() const { return in - out; }
};

struct Balances {
    Totals day;          // the entries in the view (a restricted user's own)
    Money previousDay;   // the register on the day before, every specialist
    Totals month;        // the register from the 1st of the month to the day, every specialist
    Money previousMonth; // the register over the whole previous month, every specialist
};

// One statement and its bound values (what the benchmark replays).
struct Statement {
    QString sql;
    QVariantList binds;
};

class CashBook {
public:
    explicit CashBook(TDmDados &dados);

    // The entries of one register on one day; for a restricted user only those credited to them.
    static Filter view(qlonglong cashRegister, const QDate &date, const Session &session);

    // The four balances of the window, read in one statement.
    std::optional<Balances> balances(qlonglong cashRegister, const QDate &date, const Session &session,
                                     QString *error = nullptr) const;
    static Statement balancesStatement(qlonglong cashRegister, const QDate &date, const Session &session);

    // The first account of the chart, in name order, whose name begins with the typed text.
    struct Account {
        QString name; // Conta
        QString kind; // Tipo: "Entrada", "Saída", "Composição de Saldo"
    };
    std::optional<Account> accountStartingWith(const QString &typed) const;

    // Splits the current entry of TblFinanceiro into `parts` entries whose values add up to its
    // value exactly (splitAmount): the entry keeps the first part, the others are new entries of
    // the same description, direction, patient, commission and payment form, on `date` and
    // `cashRegister`, without a specialist. The entry must still hold `valueRead` (the value this
    // station showed); another station's change in between makes the split fail and change nothing.
    enum class SplitResult { Done, Failed, ChangedElsewhere };
    SplitResult splitCommission(qint64 parts, Money valueRead, qlonglong cashRegister, const QDate &date,
                                QString *error = nullptr);

    // Deletes every entry of the register and then the register (the current row of TblCaixas),
    // in one transaction. False, with nothing deleted, when any of it fails.
    bool deleteRegister(QString *error = nullptr);

    // The lines of the day's movement report: the entries of the view with the names of their
    // specialist and patient (empty when the code finds nobody), in the view's order.
    QList<MovementLine> movement(qlonglong cashRegister, const QDate &date, const Session &session,
                                 QString *error = nullptr) const;

    // The most parts a commission is split into.
    static constexpr qint64 MaximumParts = 100;

private:
    TDmDados &m_dados;
};

} // namespace quelvara::finance
