#pragma once
// Days blocked in a specialist's agenda (table bloqueio_agenda), as the agenda settings keep
// them: the check of the chosen specialist, month and year, the reading of the days typed, and
// the changes — one row per specialist and day, never two.
#include "data/filter.h"

#include <QDate>
#include <QList>
#include <QSet>
#include <QString>
#include <optional>
#include <variant>

namespace quelvara {

class SqlRunner;
class TDmDados;

// The selection check: the message of the first thing missing or wrong — a year with anything
// but digits (or the year 0000), a year of other than 4 characters, no month (1 to 12), no
// specialist (a code not greater than 0) — or nothing when the selection is complete.
std::optional<QString> checkBlockSelection(const QString &yearText, int month, qlonglong specialist);

// The days typed ("5; 5;12"): split at ";", each piece trimmed, empty pieces dropped. Each piece
// in turn must be digits only ("algum dia está inválido."), not 0 ("dia precisa ser maior que
// 0.") and not beyond the month ("este mês possui apenas 28 dias."); the first failure is the
// result. Otherwise the days, in the order typed (repeats kept).
std::variant<QList<int>, QString> readBlockDays(const QString &text, int daysInMonth);

// "filtrado para: 2/2015 especialista: Dra. Ana"
QString blockSelectionCaption(int month, const QString &yearText, const QString &specialistName);

// The rows of bloqueio_agenda of one specialist within one month, both ends included.
Filter blockedDaysOfMonth(qlonglong specialist, int year, int month);

// The days blocked for the specialist from..to (an invalid date leaves that end open), in one
// query; nothing when the query fails.
std::optional<QSet<QDate>> blockedDaysOf(const SqlRunner &runner, qlonglong especialista, const QDate &from, const QDate &to);

class BlockedDays {
public:
    explicit BlockedDays(TDmDados &dados)
        : m_dados(dados)
    {
    }

    // Blocks each day for the specialist unless it is blocked already; each day is checked and
    // written in one statement, so two stations adding the same day leave one row. The number
    // of rows added, or nothing with the database's message in error.
    std::optional<int> block(qlonglong specialist, const QList<QDate> &days, QString *error = nullptr);
    // Removes one blocked day by its code.
    bool unblock(qlonglong code, QString *error = nullptr);

private:
    TDmDados &m_dados;
};

} // namespace quelvara
