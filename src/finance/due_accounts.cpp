/*
 * Reads the due-date notice on a named connection of its own. It opens that connection, checks the
 * reader's level for each section, and runs one query per section, ordered by due date and then
 * code; each row becomes a due line. The bills query runs only for readers who are not restricted.
 * The receivables query gains a specialist filter when the reader is restricted. If the connection
 * does not open, both sections stay empty; if one query fails, only its section does.
 */
#include "finance/due_accounts.h"

#include "data/filter.h"

#include <QSqlDatabase>
#include <QSqlQuery>

namespace quelvara::finance {

// Adds the line values in list order. With no lines the result is a default-constructed Money.
Money DueSection::total() const
{
    Money sum;
    for (const DueLine &line : lines)
        sum += line.value;
    return sum;
}

namespace {

// The access rule of the windows, on this connection: the first level row, in module order,
// whose module begins with the name.
bool allowed(QSqlDatabase &db, const QString &module, int userLevel)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT `Nivel` FROM `niveis` WHERE `Modulo` LIKE ? ORDER BY `Modulo` LIMIT 1"));
    q.addBindValue(likePattern(module, true));
    // A failed query or a missing level row denies access. Otherwise the user's level must reach
    // the row's Nivel: level 3 passes against Nivel 3 and fails against Nivel 4.
    return q.exec() && q.next() && userLevel >= q.value(0).toInt();
}

// The binds are added in order, one per placeholder. Columns 0, 1 and 2 of the query must be the
// due date, the text and the value, in that order.
DueSection section(QSqlDatabase &db, const QString &sql, const QVariantList &binds)
{
    DueSection section;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.prepare(sql);
    for (const QVariant &bind : binds)
        q.addBindValue(bind);
    // A failed exec returns the section with no lines, the same as a query that finds no rows.
    if (!q.exec())
        return section;
    while (q.next())
        section.lines << DueLine{q.value(0).toDate(), q.value(1).toString(), Money::fromDouble(q.value(2).toDouble())};
    return section;
}

} // namespace

DueAccounts readDueAccounts(const ConnectionSettings &settings, const DueAccountsReader &reader, const QDate &today)
{
    DueAccounts due;
    ConnectionName name(QStringLiteral("due_alert"));
    // Without an open connection, the notice comes back with both sections empty.
    if (!openConnection(name.name(), settings).ok())
        return due;
    // The false argument fetches the connection opened above without opening it again.
    QSqlDatabase db = QSqlDatabase::database(name.name(), false);
    // The bills belong to the clinic, never to one specialist.
    if (!reader.restricted && allowed(db, QStringLiteral("pagamento de fornecedores"), reader.level))
        due.bills = section(db,
                            QStringLiteral("SELECT `Vencimento`, `Descricao`, `Valor` FROM `fornecedor_pagamentos` "
                                           "WHERE `Aviso` = 1 AND `Pago` = 0 AND `Vencimento` <= ? "
                                           "ORDER BY `Vencimento`, `Codigo`"),
                            {today.addDays(5)});
    // Receivables stop at today, while bills reach five days ahead. With today the 10th, bills due
    // up to the 15th are listed, but receivables only up to the 10th; overdue ones are included in
    // both.
    if (allowed(db, QStringLiteral("contas a receber"), reader.level)) {
        QString sql =
            QStringLiteral("SELECT `Vencimento`, `Nome`, `Valor` FROM `receber` WHERE `Pago` = 0 AND `Vencimento` <= ?");
        QVariantList binds{today};
        // The specialist placeholder follows the date placeholder, so the user code is appended
        // after today to keep the binds in placeholder order.
        if (reader.restricted) {
            sql += QStringLiteral(" AND `Especialista` = ?");
            binds << reader.userCode;
        }
        due.receivables = section(db, sql + QStringLiteral(" ORDER BY `Vencimento`, `Codigo`"), binds);
    }
    return due;
}

} // namespace quelvara::finance
