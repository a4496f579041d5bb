/*
 * Turns what the printing window typed into a listing filter, and builds the report that prints
 * the listing. typedDate sorts a date box into blank, a date, or not a date. agendaPrintCondition
 * refuses the whole request when either box is not a date; otherwise it joins the specialist with
 * each criterion that was given. agendaReport lays out title, column-header and detail bands over
 * a RowSource. resetAgendaListing returns the listing to an unfiltered, date-and-time-ordered,
 * closed state.
 */
#include "agenda/agenda_print.h"

#include "agenda/agenda_grid.h"
#include "data/query_object.h"
#include "domain/formats.h"
#include "reports/clinic_header.h"
#include "reports/data_rows.h"
#include "reports/report.h"
#include "reports/units.h"

namespace quelvara {

using units::fromReportPixels;
using units::pxRect;

TypedDate typedDate(const QString &text)
{
    TypedDate typed;
    // Blank means no digit at all, so a box holding only separators or spaces, such as "  /  /
    // ", counts as empty. Any digit makes it a typed date that dateFromText must parse.
    typed.blank = std::none_of(text.begin(), text.end(), [](QChar c) { return c.isDigit(); });
    if (!typed.blank)
        typed.date = dateFromText(text);
    return typed;
}

std::optional<Filter> agendaPrintCondition(const AgendaPrintRequest &request)
{
    const TypedDate de = typedDate(request.de);
    const TypedDate ate = typedDate(request.ate);
    // A blank box never makes the request fail; only a box with digits that do not form a date
    // does. Returning nullopt lets the caller tell that apart from an unrestricted request.
    if (!de.valid() || !ate.valid())
        return std::nullopt;
    // The specialist condition is always present, even when especialista is 0.
    Filter condition = Filter::equals(QStringLiteral("agenda.Especialista"), request.especialista);
    // Both bounds are inclusive: De and Até both 01/03 select that one day. A De later than Até is
    // not rejected; the two bounds together then match no row.
    if (!de.blank)
        condition = condition && Filter::greaterOrEqual(QStringLiteral("Data"), de.date);
    if (!ate.blank)
        condition = condition && Filter::lessOrEqual(QStringLiteral("Data"), ate.date);
    if (!request.paciente.isEmpty())
        condition = condition && Filter::contains(QStringLiteral("Paciente"), request.paciente);
    if (!request.status.isEmpty())
        condition = condition && Filter::equals(QStringLiteral("Status"), request.status);
    return condition;
}

Report agendaReport(const ClinicData &clinic, RowSource *listing, const QSet<QDate> &blocked)
{
    // Where each column starts, in report pixels; a text stops short of the next column.
    struct Column {
        const char *caption;
        double left;
        double right;
    };
    // Each text box is right − left − 4 wide, so Paciente, from 176 to 384, gets 204 px.
    static const Column columns[] = {{"Data", 8, 88},        {"Horário", 88, 176},
                                     {"Paciente", 176, 384}, {"Especialista", 384, 640},
                                     {"Sala", 640, 800},     {"Retorno", 800, 1040}};
    Report report(PageSetup::a4Landscape(10.0), QStringLiteral("Agenda"));
    const double lineWidth = report.page().contentRect().width();
    report.setTitle(compactClinicHeaderBand(clinic, true));

    const TextStyle bold = TextStyle::verdana(8, true);
    Band &header = report.setColumnHeader(Band(BandKind::ColumnHeader, fromReportPixels(20), QStringLiteral("colunas")));
    for (const Column &c : columns)
        header.addText(pxRect(c.left, 3, c.right - c.left - 4, 0), QString::fromUtf8(c.caption), bold);
    // The rule sits 1 px above the foot of the 20 px header band.
    header.addLine(QLineF(0, fromReportPixels(19), lineWidth, fromReportPixels(19)));

    const TextStyle plain = TextStyle::verdana(8);
    Band &detail = report.setDetail(Band(BandKind::Detail, fromReportPixels(17), QStringLiteral("agendamento")));
    const auto box = [](const Column &c) { return pxRect(c.left, 1, c.right - c.left - 4, 0); };
    detail.addField(box(columns[0]), QStringLiteral("Data"), plain);
    // Only Hora is formatted, with seconds. The other fields print their values as they are.
    detail.addField(box(columns[1]), QStringLiteral("Hora"), plain,
                    [](const QVariant &v) { return timeTextWithSeconds(v.toTime()); });
    detail.addField(box(columns[2]), QStringLiteral("Paciente"), plain);
    detail.addField(box(columns[3]), QStringLiteral("Especialista"), plain);
    detail.addField(box(columns[4]), QStringLiteral("Sala"), plain);
    detail.addValue(
        box(columns[5]),
        [](const BandContext &context) {
            // "Sim" appears only when Retorno is 1. Any other value, or no current row, prints
            // "-".
            return context.row && context.row->value(QStringLiteral("Retorno")).toInt() == 1 ? QStringLiteral("Sim")
                                                                                             : QStringLiteral("-");
        },
        plain);
    // The same 1 px-from-the-foot rule as the header, on the 17 px detail band.
    detail.addLine(QLineF(0, fromReportPixels(16), lineWidth, fromReportPixels(16)));
    // The rows of a blocked day print in silver (a period without blocked days needs no look at
    // each row's date).
    if (!blocked.isEmpty()) {
        // blocked is copied into the closure, so the caller's set may go away. Returning true
        // still prints the band; only the colour changes.
        detail.beforePrint = [blocked](Band &band, const BandContext &context) {
            if (context.row && blocked.contains(context.row->value(QStringLiteral("Data")).toDate()))
                band.setTextColor(palette::Silver);
            return true;
        };
    }

    report.setRows(listing);
    return report;
}

void resetAgendaListing(QueryObject &listing)
{
    listing.setCondition(Filter());
    // Because the listing is closed after this, the empty condition and the order take effect on
    // its next open.
    listing.setOrder({QStringLiteral("Data"), QStringLiteral("Hora")});
    listing.close();
}

} // namespace quelvara
