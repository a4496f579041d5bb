#pragma once
// The agenda printed over a period ("Imprimir Agenda"): the conditions of the agenda listing for a
// specialist, a period, part of a patient's name and a status, and the agenda report (A4 landscape: the clinic's data, then one
// line per appointment).
#include "data/filter.h"
#include "reports/clinic_data.h"
#include "reports/report.h"

#include <QDate>
#include <QSet>
#include <QString>
#include <optional>

namespace quelvara {

class QueryObject;

// What the printing window asks for, as typed.
struct AgendaPrintRequest {
    qlonglong especialista = 0;
    QString de;  // "dd/mm/yyyy"; blank (no digit typed) for an open start
    QString ate; // the same, for an open end
    QString paciente;
    QString status; // empty: any
};

// A date box's text: nothing typed (an open end), a date, or not a date.
struct TypedDate {
    bool blank = true;
    QDate date; // invalid when typed but not a date
    bool valid() const { return blank || date.isValid(); }
};
TypedDate typedDate(const QString &text);

// The conditions of the listing: the specialist; the date from "De" and up to "Até" when typed;
// the patient's name containing the text typed anywhere (any case); the status, exactly. Nothing
// when a date typed is not a date.
std::optional<Filter> agendaPrintCondition(const AgendaPrintRequest &request);

// The agenda report of the rows of an open listing (walked from its first row, e.g. QueryRows over
// SqlAgenda): the clinic's data on the first page, the column captions on every page, one line per
// row — in silver on the days in blocked.
Report agendaReport(const ClinicData &clinic, RowSource *listing, const QSet<QDate> &blocked);

// The listing's plain form: no condition, ordered by date and time. It is left closed: the
// window that shows it opens it with its own conditions.
void resetAgendaListing(QueryObject &listing);

} // namespace quelvara
