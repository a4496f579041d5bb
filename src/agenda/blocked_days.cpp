/*
 * Checks what the user chose on the blocked-days screen, and reads and writes the blocked days of
 * a specialist in `bloqueio_agenda`. checkBlockSelection and readBlockDays return the first
 * message that applies, or an empty optional or the days when everything passes. BlockedDays adds
 * days without writing a duplicate and removes a row by its code. blockedDaysOf returns a
 * specialist's blocked dates, optionally bounded on either side.
 */
#include "agenda/blocked_days.h"

#include "data/dm_dados.h"
#include "data/sql_runner.h"

namespace quelvara {

namespace {

// Only ASCII 0 to 9 count; an empty text passes, so callers check the length or emptiness
// themselves.
bool digitsOnly(const QString &text)
{
    for (const QChar c : text)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

} // namespace

std::optional<QString> checkBlockSelection(const QString &yearText, int month, qlonglong specialist)
{
    // Checked in this order: "12a4" is reported as invalid rather than as the wrong length, and an
    // empty year passes here but fails the 4-digit check.
    if (!digitsOnly(yearText))
        return QStringLiteral("campo ano inválido.");
    if (yearText.size() != 4)
        return QStringLiteral("campo ano deve conter 4 dígitos.");
    if (yearText.toInt() == 0) // there is no year 0: no date of it can be stored
        return QStringLiteral("campo ano inválido.");
    if (month < 1 || month > 12)
        return QStringLiteral("campo mês deve estar selecionado.");
    if (specialist <= 0)
        return QStringLiteral("campo especialista deve estar selecionado.");
    return std::nullopt;
}

// Pieces are separated by ';' and trimmed, and empty pieces are skipped: " 1; 5;;12" gives 1, 5,
// 12, and empty text gives an empty list. Duplicates are kept. The first bad piece stops the
// reading with its message.
std::variant<QList<int>, QString> readBlockDays(const QString &text, int daysInMonth)
{
    QList<int> days;
    const QStringList pieces = text.split(u';');
    for (const QString &raw : pieces) {
        const QString piece = raw.trimmed();
        if (piece.isEmpty())
            continue;
        if (!digitsOnly(piece))
            return QStringLiteral("algum dia está inválido.");
        bool fits = false;
        const qlonglong day = piece.toLongLong(&fits); // too many digits for a number: beyond any month
        // "00" reads as 0 and gets the "greater than 0" message.
        if (fits && day == 0)
            return QStringLiteral("dia precisa ser maior que 0.");
        if (!fits || day > daysInMonth)
            return QStringLiteral("este mês possui apenas %1 dias.").arg(daysInMonth);
        days << int(day);
    }
    return days;
}

QString blockSelectionCaption(int month, const QString &yearText, const QString &specialistName)
{
    // The month is written without padding: month 3 gives "3/" followed by the year text as typed.
    return QStringLiteral("filtrado para: %1/%2 especialista: %3").arg(month).arg(yearText, specialistName);
}

Filter blockedDaysOfMonth(qlonglong specialist, int year, int month)
{
    const QDate first(year, month, 1);
    const QDate last(year, month, first.daysInMonth());
    return Filter::equals(QStringLiteral("Especialista"), specialist) && Filter::greaterOrEqual(QStringLiteral("Data"), first) &&
           Filter::lessOrEqual(QStringLiteral("Data"), last);
}

// Returns how many days were really added; a day already blocked counts 0. A second failure on one
// day gives nullopt, and the days added before it stay added.
std::optional<int> BlockedDays::block(qlonglong specialist, const QList<QDate> &days, QString *error)
{
    // The day is written only when no row has it yet, in the same statement. When two stations
    // add the same day at once, the server lets one wait for the other or turns one away; that
    // one tries once more and then finds the day blocked.
    const QString sql =
        QStringLiteral("INSERT INTO `bloqueio_agenda` (`Especialista`, `Data`) SELECT ?, ? FROM DUAL "
                       "WHERE NOT EXISTS (SELECT 1 FROM `bloqueio_agenda` WHERE `Especialista` = ? AND `Data` = ?)");
    int added = 0;
    for (const QDate &day : days) {
        const QVariantList binds{specialist, day, specialist, day};
        auto q = m_dados.runner().run(sql, binds, error);
        if (!q)
            q = m_dados.runner().run(sql, binds, error);
        if (!q)
            return std::nullopt;
        added += q->numRowsAffected() > 0 ? 1 : 0;
    }
    return added;
}

bool BlockedDays::unblock(qlonglong code, QString *error)
{
    // True when the statement ran, whether or not a row with that code existed.
    return m_dados.runner().run(QStringLiteral("DELETE FROM `bloqueio_agenda` WHERE `Codigo` = ?"), {code}, error).has_value();
}

// An invalid from or to leaves that side open. Returns nullopt when the query fails and an empty
// set when there are no blocked days.
std::optional<QSet<QDate>> blockedDaysOf(const SqlRunner &runner, qlonglong especialista, const QDate &from, const QDate &to)
{
    QString sql = QStringLiteral("SELECT `Data` FROM `bloqueio_agenda` WHERE `Especialista` = ?");
    QVariantList binds{especialista};
    if (from.isValid()) {
        sql += QStringLiteral(" AND `Data` >= ?");
        binds << from;
    }
    if (to.isValid()) {
        sql += QStringLiteral(" AND `Data` <= ?");
        binds << to;
    }
    auto q = runner.run(sql, binds);
    if (!q)
        return std::nullopt;
    QSet<QDate> days;
    while (q->next())
        days.insert(q->value(0).toDate());
    return days;
}

} // namespace quelvara
