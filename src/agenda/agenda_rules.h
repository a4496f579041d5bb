#pragma once
// The appointment book's rules that need no database: weekday names, the week of a date, the
// tone a listing row is painted in, and the lines of the week printout.
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QTime>

namespace quelvara {

// The five statuses the status lists offer, in order; every row the program creates by itself
// is stored with the first one written all in lower case.
const QStringList &agendaStatuses();
inline constexpr auto StatusAguardando = "aguardando chegada";     // as rows written by the program hold it
inline constexpr auto StatusAguardandoNovo = "Aguardando chegada"; // as "Novo" fills it in

// "domingo", "segunda-feira", ..., "sábado".
QString diadasemana(const QDate &date);

// The Monday of the week a date belongs to; a Sunday belongs to the week that ends on it.
QDate mondayOfWeek(const QDate &date);

// How a row of a listing is painted. Free slots stay plain whatever their date; a booked row is
// a return visit (green), late (red: its day has passed, or it is today and its time has passed)
// or attended (blue: the status exactly "Atendido"), each later rule overriding the earlier.
enum class RowTone { Plain, Return, Late, Attended };
struct AgendaRowFacts {
    QString paciente;
    int retorno = 0;
    QDate data;
    QTime hora;
    QString status;
};
RowTone agendaRowTone(const AgendaRowFacts &row, const QDateTime &now);

// One line of a day of the week printout: "08:30:00 - MARIA DA SIL" (the first 11 characters of
// the name), or "08:30:00 - " for a free slot; lines end with a carriage return.
QString weekPrintoutLine(const QTime &hora, const QString &paciente);

} // namespace quelvara
