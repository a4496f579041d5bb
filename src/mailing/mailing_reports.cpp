/*
 * Builds the four Report layouts of the mailing windows from ClinicData and a RowSource. Each
 * function sets the page and title, adds bands, places fixed texts, fields named by column and
 * computed values, and then hands the patients' rows to the report. Positions are in report pixels
 * converted by the units helpers, except in patientListReport, which places everything in
 * millimetres. Detail bands that start a new page give one letter or one envelope per row.
 */
#include "mailing/mailing_reports.h"

#include "domain/formats.h"
#include "domain/postal_address.h"
#include "reports/clinic_header.h"
#include "reports/row_source.h"
#include "reports/text_metrics.h"
#include "reports/units.h"

namespace quelvara {

using units::fromReportPixels;
using units::pxPoint;
using units::pxRect;

namespace {

// Styles shared by every layout: Verdana 8 plain, bold, and bold underlined for the patient's
// name.
const TextStyle Plain = TextStyle::verdana(8);
const TextStyle Bold = TextStyle::verdana(8, true);
const TextStyle NameLine = Bold.underlined();

// A text from left to right (report pixels), one line high, cut at its right end.
QRectF pxLine(double left, double top, double right)
{
    // The width leaves a 4-pixel gap before the right end, so neighbouring texts don't touch.
    // Example: pxLine(8, 16, 705) gives a width of 693.
    return pxRect(left, top, right - left - 4, 0);
}
// The same in millimetres.
QRectF mmLine(double left, double top, double right)
{
    // The gap here is 1 mm. Example: mmLine(2.1, 2.1, 163.0) gives a width of 159.9.
    return QRectF(left, top, right - left - 1.0, 0);
}

QString rowText(const BandContext &context, const QString &column)
{
    // A band without a current row gets an empty string instead of a value.
    return context.row ? context.row->value(column).toString() : QString();
}
// The patient's street and house number, for a layout with the complement on a line of its own.
Content streetAndNumberOfRow()
{
    return [](const BandContext &c) -> QVariant {
        // Joins the Endereco and Numero columns of the current row. The complement is printed on
        // its own line by envelopeReport.
        return streetAndNumber(rowText(c, QStringLiteral("Endereco")), rowText(c, QStringLiteral("Numero")));
    };
}
// The patient's street, house number and complement on one line.
Content streetLineOfRow()
{
    return [](const BandContext &c) -> QVariant {
        return streetLine(rowText(c, QStringLiteral("Endereco")), rowText(c, QStringLiteral("Numero")),
                          rowText(c, QStringLiteral("Complemento")));
    };
}
QString cepOf(const QVariant &value)
{
    // Used as the Formatter of the Cep fields in both the envelope and the list.
    return cepText(value.toString());
}

} // namespace

Report letterReport(const ClinicData &clinic, RowSource *patients, std::shared_ptr<const QTextDocument> letter)
{
    Report report(PageSetup::a4Portrait(10.0), QStringLiteral("Cartas"));
    report.setPageHeader(compactClinicHeaderBand(clinic, false, BandKind::PageHeader));
    Band &detail = report.setDetail(Band(BandKind::Detail, fromReportPixels(64), QStringLiteral("carta")));
    // Together with the 64-pixel height this gives one page per patient, with the letterhead from
    // the page header on each.
    detail.startsNewPage = true; // one letter per page
    detail.addField(pxLine(8, 16, 705), QStringLiteral("Nome"), NameLine);
    // The same letter document is shared by every row. Only the Nome field changes from page to
    // page.
    detail.addRichText(pxRect(8, 40, 697, 16), std::move(letter), TextStyle::ofPixels(QStringLiteral("Verdana"), 16));
    report.setRows(patients);
    return report;
}

Report envelopeReport(const ClinicData &clinic, RowSource *patients, int widthMm, int heightMm)
{
    // The page has the envelope's own size, with 10 mm margins on each side.
    Report report(PageSetup::custom(widthMm, heightMm, QMarginsF(10, 10, 10, 10)), QStringLiteral("Envelopes"));
    Band &band = report.setDetail(Band(BandKind::Detail, fromReportPixels(331), QStringLiteral("envelope")));
    band.startsNewPage = true;
    // The printable width converted to report pixels. Example: a 220 mm envelope leaves 200 mm
    // between the margins.
    const double right = units::toReportPixels(widthMm - 20.0);
    band.addText(pxLine(8, 8, 328), clinic.nome, Bold);
    band.addText(pxLine(8, 24, 328), clinic.endereco, Bold);
    band.addText(pxLine(8, 40, 328), clinic.bairro, Bold);
    // The state at 64, or just after a city name too long for the room before it.
    const double state = qMax(64.0, 8 + units::toReportPixels(metrics::textSize(clinic.cidade, Bold).width()) + 10);
    band.addText(pxLine(8, 56, state), clinic.cidade, Bold);
    band.addText(pxLine(state, 56, 328), clinic.uf, Bold);
    band.addText(pxLine(8, 72, 328), clinic.cep, Bold);
    band.addText(pxLine(8, 88, 328), clinic.site, Bold);
    // The logo sits to the right of the sender texts, which end at 328.
    if (!clinic.logo.isEmpty())
        band.addImage(pxRect(328, 8, 89, 89), literal(clinic.logo));
    // Keeps each address line at least 76 pixels wide (160 - 80 - 4) on a narrow envelope.
    const double addressRight = qMax(right, 160.0);
    band.addField(pxLine(80, 152, addressRight), QStringLiteral("Nome"), NameLine);
    band.addValue(pxLine(80, 168, addressRight), streetAndNumberOfRow(), Plain);
    band.addField(pxLine(80, 184, addressRight), QStringLiteral("Complemento"), Plain);
    band.addField(pxLine(80, 200, addressRight), QStringLiteral("Bairro"), Plain);
    // The city ends at a fixed 256, where the state begins, whatever the envelope's width.
    band.addField(pxLine(80, 216, 256), QStringLiteral("Cidade"), Plain);
    band.addField(pxLine(256, 216, addressRight), QStringLiteral("Uf"), Plain);
    band.addField(pxLine(80, 232, addressRight), QStringLiteral("Cep"), Plain, cepOf);
    report.setRows(patients);
    return report;
}

Report birthdayReport(const ClinicData &clinic, RowSource *patients)
{
    Report report(PageSetup::a4Portrait(10.0), QStringLiteral("Relatório de Aniversariantes"));
    report.setPageHeader(compactClinicHeaderBand(clinic, false, BandKind::PageHeader));
    Band &columns = report.setColumnHeader(Band(BandKind::ColumnHeader, fromReportPixels(40), QStringLiteral("colunas")));
    columns.addText(pxPoint(8, 16), QStringLiteral("PACIENTE"), Bold);
    // The column titles start at 8 and 632, the same left edges as the detail fields below them.
    columns.addText(pxPoint(632, 16), QStringLiteral("DT. NASC."), Bold);
    Band &line = report.setDetail(Band(BandKind::Detail, fromReportPixels(22), QStringLiteral("aniversariante")));
    line.addField(pxLine(8, 3, 628), QStringLiteral("Nome"), NameLine);
    // Only the DtNasc date is shown, through dateText.
    line.addField(pxPoint(632, 3), QStringLiteral("DtNasc"), Plain, [](const QVariant &v) { return dateText(v.toDate()); });
    report.setRows(patients);
    return report;
}

Report patientListReport(const ClinicData &clinic, RowSource *patients)
{
    Report report(PageSetup::a4Portrait(10.0), QStringLiteral("Impressão Pacientes"));
    // This band height is in millimetres, like every position in this report.
    Band &title = report.setTitle(Band(BandKind::Title, 28.3, QStringLiteral("cabecalho")));
    title.setFrame(FrameAll);
    title.addText(mmLine(2.1, 2.1, 163.0), clinic.nome, Bold);
    title.addText(mmLine(2.1, 6.3, 163.0), clinic.endereco, Bold);
    title.addText(mmLine(2.1, 10.6, 61.4), clinic.bairro, Bold);
    title.addText(mmLine(61.4, 10.6, 91.0), clinic.cep, Bold);
    title.addText(mmLine(91.0, 10.6, 148.2), clinic.cidade, Bold);
    title.addText(mmLine(148.2, 10.6, 163.0), clinic.uf, Bold);
    title.addText(mmLine(2.1, 14.8, 82.5), clinic.telefone, Bold);
    // The label is printed only when there is a fax number. The value field is added either way,
    // so it stays empty when there is none.
    if (!clinic.fax.isEmpty())
        title.addText(QPointF(82.5, 14.8), QStringLiteral("Fax"), Bold);
    title.addText(mmLine(91.0, 14.8, 163.0), clinic.fax, Bold);
    title.addText(mmLine(2.1, 19.1, 163.0), clinic.email, Bold);
    title.addText(mmLine(2.1, 23.3, 124.9), clinic.site, Bold);
    if (!clinic.logo.isEmpty())
        title.addImage(QRectF(163.0, 2.1, 23.5, 23.5), literal(clinic.logo));
    addDecorativeRule(title, QPointF(124.9, 25.4), 36.2);

    Band &detail = report.setDetail(Band(BandKind::Detail, 24.1, QStringLiteral("paciente")));
    detail.setFrame(FrameAll);
    // Puts a bold label at left, top when the label is not empty, then a field from valueLeft to
    // right, with an optional formatter.
    const auto labelled = [&](double left, double top, const QString &label, double valueLeft, const QString &column,
                              double right, Formatter format = {}) {
        if (!label.isEmpty())
            detail.addText(QPointF(left, top), label, Bold);
        detail.addField(mmLine(valueLeft, top, right), column, Plain, std::move(format));
    };
    labelled(2.1, 2.1, QStringLiteral("Nome"), 14.8, QStringLiteral("Nome"), 188.0);
    detail.addText(QPointF(2.1, 6.3), QStringLiteral("Endereço"), Bold);
    // Street, number and complement share one line here, unlike the envelope.
    detail.addValue(mmLine(21.2, 6.3, 188.0), streetLineOfRow(), Plain);
    labelled(2.1, 10.6, QStringLiteral("Bairro"), 14.8, QStringLiteral("Bairro"), 61.4);
    labelled(61.4, 10.6, QStringLiteral("Cep"), 69.8, QStringLiteral("Cep"), 110.1, cepOf);
    labelled(110.1, 10.6, QStringLiteral("Cidade"), 124.4, QStringLiteral("Cidade"), 188.0);
    labelled(2.1, 14.8, QStringLiteral("Telefones"), 21.2, QStringLiteral("Telefone"), 61.4);
    // No label of its own: Celular follows the phone at 61.4, under the label "Telefones".
    labelled(61.4, 14.8, QString(), 61.4, QStringLiteral("Celular"), 110.1);
    labelled(2.1, 19.1, QStringLiteral("E-mail"), 14.8, QStringLiteral("Email"), 188.0);
    report.setRows(patients);
    return report;
}

} // namespace quelvara
