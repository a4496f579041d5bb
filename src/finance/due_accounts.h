#pragma once
// The due-date notice's data: the supplier bills marked for reminding that fall due within five
// days (overdue ones included) and the open receivables due by today, each with its total. Read
// on a connection of its own, so that the interface thread never waits for it. A user sees only
// what his access shows elsewhere: the bills need "pagamento de fornecedores", the receivables
// "contas a receber"; a user restricted to his own content sees no bills and only the
// receivables that are his.
#include "data/connection.h"
#include "domain/money.h"

#include <QDate>
#include <QList>
#include <QString>

namespace quelvara::finance {

struct DueLine {
    QDate due;
    QString text; // the bill's description, the receivable's name
    Money value;
};

struct DueSection {
    QList<DueLine> lines; // by due date
    Money total() const;
};

struct DueAccounts {
    DueSection bills;
    DueSection receivables;
    bool isEmpty() const { return bills.lines.isEmpty() && receivables.lines.isEmpty(); }
};

// Who asks: the session's level, whether he sees only his own content, and his code.
struct DueAccountsReader {
    int level = 0;
    bool restricted = false;
    qlonglong userCode = 0;
};

// Failures give empty sections.
DueAccounts readDueAccounts(const ConnectionSettings &settings, const DueAccountsReader &reader, const QDate &today);

} // namespace quelvara::finance
