/*
 * Pure appointment-book rules with no widget or database access: the status list, weekday names,
 * the start of a week, a row's tone and one line of the week printout.
 */
#include "agenda/agenda_rules.h"

#include "domain/formats.h"

namespace quelvara {

const QStringList &agendaStatuses()
{
    static const QStringList statuses{QStringLiteral("Aguardando chegada"), QStringLiteral("Atendendo"),
                                      QStringLiteral("Atendido"), QStringLiteral("Desistente"), QStringLiteral("Faltou")};
    return statuses;
}

QString diadasemana(const QDate &date)
{
    static const QStringList names{QStringLiteral("segunda-feira"), QStringLiteral("terça-feira"), QStringLiteral("quarta-feira"),
                                   QStringLiteral("quinta-feira"),  QStringLiteral("sexta-feira"), QStringLiteral("sábado"),
                                   QStringLiteral("domingo")};
    // An invalid date gives an empty string. Otherwise dayOfWeek, which runs 1 to 7, indexes the
    // names.
    return date.isValid() ? names[date.dayOfWeek() - 1] : QString();
}

QDate mondayOfWeek(const QDate &date)
{
    // Qt numbers Monday 1 to Sunday 7, so a Sunday goes back six days like every other day.
    return date.addDays(1 - date.dayOfWeek());
}

// Later checks overwrite earlier ones, so Attended beats Late and Late beats Return. A return
// appointment from yesterday is Late, and becomes Attended once its status is Atendido. A row with
// no patient is a free slot and stays Plain whatever else it holds.
RowTone agendaRowTone(const AgendaRowFacts &row, const QDateTime &now)
{
    if (row.paciente.isEmpty())
        return RowTone::Plain;
    RowTone tone = RowTone::Plain;
    if (row.retorno == 1)
        tone = RowTone::Return;
    // Today's appointment turns late only once its time has passed. An invalid time never makes
    // today's row late.
    if (row.data == now.date() && row.hora.isValid() && now.time() > row.hora)
        tone = RowTone::Late;
    if (row.data.isValid() && row.data < now.date())
        tone = RowTone::Late;
    if (row.status == QLatin1String("Atendido"))
        tone = RowTone::Attended;
    return tone;
}

QString weekPrintoutLine(const QTime &hora, const QString &paciente)
{
    // The line is the time with seconds, " - ", the name cut to 11 characters, then a CR. A
    // 15-character name keeps only its first 11 characters.
    return timeTextWithSeconds(hora) + QStringLiteral(" - ") + paciente.left(11) + QChar(13);
}

} // namespace quelvara
