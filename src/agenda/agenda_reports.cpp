/*
 * Builds the reminder and week printouts and reads the clinic data at their head. readClinicData
 * takes the first row of the dados table, or a default ClinicData when the query fails or finds no
 * row. reminderReport places fixed texts in one tall detail band. weekReport puts the seven day
 * texts side by side in one detail band that can grow, with a child band drawing the rule beneath
 * it. Both return the report's layout rather than the Report itself.
 */
#include "agenda/agenda_reports.h"

#include "data/dm_dados.h"
#include "domain/formats.h"
#include "reports/clinic_header.h"
#include "reports/report.h"
#include "reports/text_metrics.h"
#include "reports/units.h"

#include <QSqlRecord>

namespace quelvara {

using units::fromReportPixels;
using units::pxPoint;
using units::pxRect;

ClinicData readClinicData(TDmDados &dados)
{
    auto q = dados.runner().run(QStringLiteral("SELECT * FROM `dados` LIMIT 1"));
    // A failed query and an empty table both give an empty ClinicData.
    if (!q || !q->next())
        return {};
    return ClinicData::fromRecord(q->record());
}

ReportLayout reminderReport(const ClinicData &clinic, const QDate &data, const QTime &hora, const QString &especialista)
{
    Report report(PageSetup::a4Portrait(10.0), QStringLiteral("Lembrete de agendamento"));
    Band &band = report.setDetail(Band(BandKind::Detail, fromReportPixels(227), QStringLiteral("lembrete")));
    const TextStyle title = TextStyle::ofPixels(QStringLiteral("Tahoma"), 16).coloured(Qt::red);
    const TextStyle plain = TextStyle::ofPixels(QStringLiteral("Arial"), 13);
    const TextStyle bold = plain.bolded();
    band.addText(pxPoint(264, 8), QStringLiteral("Lembrete de agendamento"), title);
    // Values at the left stop short of the column at 448.
    const auto left = [&](double top, const QString &text) { band.addText(pxRect(16, top, 428, 0), text, plain); };
    left(24, clinic.nome);
    left(40, clinic.endereco);
    band.addText(pxPoint(448, 40), clinic.complemento, plain);
    left(56, clinic.bairro);
    band.addText(pxPoint(448, 56), clinic.cidade, plain);
    left(72, clinic.telefone);
    left(88, clinic.email);
    // A label and its value; where the face standing in for Arial is wider than Arial, the value
    // moves right rather than run into its label.
    const auto labelled = [&](double top, const QString &label, double valueLeft, const QString &value) {
        band.addText(pxPoint(16, top), label, bold);
        // labelEnd is the label's start plus its measured width plus a 4 px gap. For example, a 60
        // px label gives max(72, 80), so the value starts at 80.
        const double labelEnd = 16 + units::toReportPixels(metrics::textSize(label, bold).width()) + 4;
        band.addText(pxPoint(std::max(valueLeft, labelEnd), top), value, plain);
    };
    labelled(144, QStringLiteral("Data"), 72, dateText(data));
    labelled(168, QStringLiteral("Horário"), 72, timeTextWithSeconds(hora));
    // Especialista is the longest label, so its value starts further right, at 104.
    labelled(192, QStringLiteral("Especialista"), 104, especialista);
    return report.layout();
}

ReportLayout weekReport(const ClinicData &clinic, const QString &especialista, const QList<WeekDayText> &days)
{
    // Monday to Thursday sit 160 px apart in 153 px boxes, and Friday gets 145. Saturday and
    // Sunday are 120 apart in 113 px boxes, so Sunday ends at 1041, the length of the rule below.
    static const double lefts[] = {8, 168, 328, 488, 648, 808, 928};
    static const double widths[] = {153, 153, 153, 153, 145, 113, 113};
    static const char *headings[] = {"Segunda-feira", "Terça-feira", "Quarta-feira", "Quinta-feira",
                                     "Sexta-feira",   "Sábado",      "Domingo"};

    Report report(PageSetup::a4Landscape(10.0), QStringLiteral("Agenda"));
    Band title = compactClinicHeaderBand(clinic, true);
    // The title is made taller so it can hold the specialist line at 90 and the day headings at
    // 122.
    title.setHeight(fromReportPixels(139));
    const TextStyle bold = TextStyle::verdana(8, true);
    const TextStyle highlighted = bold.coloured(Qt::blue).underlined();
    title.addText(pxPoint(344, 90), QStringLiteral("ESPECIALISTA"), highlighted);
    title.addText(pxPoint(448, 90), especialista, highlighted);
    for (int i = 0; i < 7; ++i)
        title.addText(pxPoint(lefts[i], 122), QString::fromUtf8(headings[i]), bold);
    report.setTitle(std::move(title));

    Band &detail = report.setDetail(Band(BandKind::Detail, fromReportPixels(20), QStringLiteral("dias")));
    // At most seven days print. Fewer leave the later columns empty, and any extra days are
    // ignored.
    for (int i = 0; i < 7 && i < days.size(); ++i) {
        QString text = days[i].text;
        // Swapping CR for LF makes the text break into lines. Chopping the final LF avoids an
        // empty last line.
        text.replace(QChar(13), QChar(10)); // the lines of a day end with carriage returns
        if (text.endsWith(QChar(10)))
            text.chop(1);
        // One line high as drawn (side by side, none below another), each growing on its own.
        TextElement &day = detail.addText(pxRect(lefts[i], 2, widths[i], 16), text,
                                          TextStyle::verdana(8).coloured(days[i].blocked ? Qt::red : Qt::black));
        day.wordWrap = true;
        // With grows set, the band takes the height of its tallest day.
        day.grows = true;
        day.name = QStringLiteral("dia%1").arg(i + 1);
    }
    // The line under the band, at its foot however far it grows.
    detail.addChild(Band(BandKind::Child, 0.3, QStringLiteral("linha"))).addLine(QLineF(0, 0, units::fromReportPixels(1041), 0));
    return report.layout();
}

} // namespace quelvara
