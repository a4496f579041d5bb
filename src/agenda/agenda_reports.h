#pragma once
// The appointment book's printouts: the appointment reminder of one row and the week overview.
#include "reports/clinic_data.h"
#include "reports/report_layout.h"

#include <QDate>
#include <QList>
#include <QStringList>
#include <QTime>

namespace quelvara {

class TDmDados;
class QueryObject;

// The clinic's own data, as its one row of `dados` holds it now.
ClinicData readClinicData(TDmDados &dados);

// "Lembrete de agendamento": A4 portrait, one band with the clinic's data and the appointment's
// date, time and specialist.
ReportLayout reminderReport(const ClinicData &clinic, const QDate &data, const QTime &hora, const QString &especialista);

// One day of the week printout, walked from its listing: its text (one line per row) and its
// colour, red when the day is blocked for the row's specialist.
struct WeekDayText {
    QString text;
    bool blocked = false;
};
template <typename Blocked>
WeekDayText weekDayText(QueryObject &listing, const QDate &day, Blocked isBlocked);

// The week overview: A4 landscape, the clinic's data, the specialist and the seven days side by
// side, Monday to Sunday.
ReportLayout weekReport(const ClinicData &clinic, const QString &especialista, const QList<WeekDayText> &days);

} // namespace quelvara

#include "agenda/agenda_rules.h"
#include "data/query_object.h"

namespace quelvara {

template <typename Blocked>
WeekDayText weekDayText(QueryObject &listing, const QDate &day, Blocked isBlocked)
{
    WeekDayText out;
    if (!listing.isOpen())
        return out;
    for (listing.first(); !listing.eof() && listing.currentIndex() >= 0; listing.next()) {
        out.text += weekPrintoutLine(listing.value(QStringLiteral("Hora")).toTime(),
                                     listing.value(QStringLiteral("Paciente")).toString());
        out.blocked = isBlocked(listing.value(QStringLiteral("EspecialistaCodigo")).toLongLong(), day);
    }
    return out;
}

} // namespace quelvara
