/*
 * Builds the printed layouts of prescriptions, certificates and attendance declarations. Each
 * function fills a Report with bands of positioned text, lines and boxes in millimetres, then
 * returns the report's layout. The A4 variants put the clinic header in the title band and measure
 * against the fixed 190 mm content width. The own-stationery variants add no header and take their
 * right edge and rich-text width from the given page. City, date and signature go in the summary
 * band, except on the stationery certificate, which moves city and date to a page footer.
 */
#include "clinical/document_reports.h"

#include "clinical/report_pieces.h"
#include "clinical/stationery.h"
#include "domain/formats.h"
#include "reports/clinic_header.h"
#include "reports/report.h"

namespace quelvara {

namespace {

// Verdana styles shared by every document here; their variants come from aligned, sized and
// bolded.
const TextStyle Regular10 = TextStyle::verdana(10);
const TextStyle Bold10 = TextStyle::verdana(10, true);
const TextStyle Regular8 = TextStyle::verdana(8);
const TextStyle Bold8 = TextStyle::verdana(8, true);
const TextStyle Title16 = TextStyle::verdana(16, true);

constexpr double ContentWidth = 190.0; // A4 less its 10 mm margins
// A4 rich texts start at x 4.2, so they end at 4.2 + 182.3 = 186.5 mm, inside the 190 mm content
// width.
constexpr double A4TextWidth = 182.3;

// The buyer's and the supplier's identification of a controlled prescription.
Band controlledBlocks()
{
    // A 52.9 mm child band holding two 74.3 × 48.9 mm boxes side by side: the buyer's at x 2.1 and
    // the supplier's at x 101.6, which ends at 175.9.
    Band band(BandKind::Child, 52.9, QStringLiteral("controlada"));
    constexpr double width = 74.3;
    constexpr double height = 48.9;
    const double step = 6.3;
    const QPointF buyer(2.1, 2.1);
    band.addBox(QRectF(buyer, QSizeF(width, height)));
    // Text starts 1.6 mm inside the box. Rows go down by the 6.3 mm step, plus an extra 1.0 mm
    // under the heading, so the first row is at 2.1 + 1.6 + 6.3 + 1.0 = 11.0.
    const double in = buyer.x() + 1.6;
    band.addText(QPointF(in, buyer.y() + 1.6), QStringLiteral("IDENTIFICAÇÃO DO COMPRADOR"), Bold8);
    double top = buyer.y() + 1.6 + step + 1.0;
    band.addText(QPointF(in, top), QStringLiteral("Nome completo: _______________________"), Regular8);
    top += step;
    band.addText(QPointF(in, top), QStringLiteral("_____________________________________"), Regular8);
    top += step;
    band.addText(QPointF(in, top), QStringLiteral("Ident.:_______________"), Regular8);
    band.addText(QPointF(in + 37.0, top), QStringLiteral("O. Emiss.________"), Regular8);
    top += step;
    band.addText(QPointF(in, top), QStringLiteral("Endereço:_____________________________"), Regular8);
    top += step;
    band.addText(QPointF(in, top), QStringLiteral("Cidade:__________________"), Regular8);
    band.addText(QPointF(in + 45.0, top), QStringLiteral("UF:________"), Regular8);
    top += step;
    band.addText(QPointF(in, top), QStringLiteral("Telefone:_____________________________"), Regular8);

    const QPointF supplier(101.6, 2.1);
    band.addBox(QRectF(supplier, QSizeF(width, height)));
    const double sin = supplier.x() + 1.6;
    band.addText(QPointF(sin, supplier.y() + 1.6), QStringLiteral("IDENTIFICAÇÃO DO FORNECEDOR"), Bold8);
    // The signature rule sits at a fixed 33.6 mm. Its caption is centred 4.2 mm lower, across the
    // box's inner width of 74.3 − 3.2 = 71.1 mm.
    band.addText(QPointF(sin, 33.6), QStringLiteral("______________________________________"), Regular8);
    band.addText(QRectF(sin, 33.6 + 4.2, width - 3.2, 0), QStringLiteral("Assinatura do Farmacêutico"),
                 Regular8.aligned(Qt::AlignHCenter | Qt::AlignTop));
    // The date is right-aligned in the same inner width, 5.6 mm above the box's bottom edge: 2.1 +
    // 48.9 − 5.6 = 45.4.
    band.addText(QRectF(sin, supplier.y() + height - 5.6, width - 3.2, 0), QStringLiteral("Data: ______/_____/__________"),
                 Regular8.aligned(Qt::AlignRight | Qt::AlignTop));
    return band;
}

// Every date in these documents is formatted through dateText.
QString dateOf(const QDate &date)
{
    return dateText(date);
}

} // namespace

// Prescriptions ------------------------------------------------------------------------------------

ReportLayout prescriptionA4(const PrescriptionPrint &p)
{
    // Only the prescription sets ruleLeftMm, to 150.3; the certificate and declaration headers use
    // default options.
    Report report(PageSetup::a4Portrait(), QStringLiteral("Receita"));
    ClinicHeaderOptions header;
    header.ruleLeftMm = 150.3;
    report.setTitle(clinicHeaderBand(p.clinic, header));
    Band &detail = report.setDetail(Band(BandKind::Detail, 32.0, QStringLiteral("receita")));
    // The label is at x 4.2 and the patient's name follows at 15.9, bounded on the right by
    // ContentWidth.
    detail.addText(QPointF(4.2, 14.8), QStringLiteral("Sr(a)."), Bold10);
    addTextUpTo(detail, 15.9, 14.8, ContentWidth, p.patient, Bold10);
    // The element is named after the column it shows; the stored RTF is passed through literal.
    detail.addRichText(QRectF(4.2, 23.3, A4TextWidth, 0), literal(p.text), Regular10).name = QStringLiteral("Prescricao");

    Band &summary = report.setSummary(Band(BandKind::Summary, 31.8, QStringLiteral("assinatura")));
    addTextUpTo(summary, 2.6, 2.1, ContentWidth, p.clinic.cidade, Bold10);
    summary.addText(QPointF(2.6, 7.1), dateOf(p.date), Bold10);
    // The underscore signature line runs from x 42.1 and is 100 mm wide, ending at 142.1 within
    // the content.
    summary.addText(QPointF(42.1, 16.9), underscoreLine(100.0, Regular10), Regular10);
    addTextUpTo(summary, 42.3, 21.2, ContentWidth, p.specialistLine, Bold10);
    // A controlled prescription adds the buyer's and supplier's blocks as a child band of the
    // summary.
    if (p.controlled)
        summary.addChild(controlledBlocks());
    return report.layout();
}

ReportLayout prescriptionOwnStationery(const PrescriptionPrint &p, const PageSetup &page)
{
    Report report(page, QStringLiteral("Receita"));
    // Every position is bounded by the stationery's content width, and no letterhead is added.
    const double right = page.contentRect().width();
    Band &detail = report.setDetail(Band(BandKind::Detail, 32.0, QStringLiteral("receita")));
    // Unlike on A4, the Sr(a). label here is regular, not bold.
    detail.addText(QPointF(4.2, 14.8), QStringLiteral("Sr(a)."), Regular10);
    addTextUpTo(detail, 15.9, 14.8, right, p.patient, Bold10);
    detail.addRichText(QRectF(4.2, 23.3, stationeryTextWidth(page, 4.2), 0), literal(p.text), Regular10).name =
        QStringLiteral("Prescricao");

    Band &summary = report.setSummary(Band(BandKind::Summary, 31.8, QStringLiteral("assinatura")));
    addTextUpTo(summary, 2.6, 2.1, right, p.clinic.cidade, Bold10);
    summary.addText(QPointF(2.6, 7.1), dateOf(p.date), Bold10);
    // The signature rule is a drawn line of at most 100 mm that never passes the right edge. For
    // example, an 80 mm content width gives 80 − 2.1 = 77.9 mm.
    const double lineWidth = qMin(100.0, right - 2.1);
    summary.addLine(QLineF(2.1, 20.6, 2.1 + lineWidth, 20.6));
    addTextUpTo(summary, 2.1, 21.2, right, p.specialistLine, Bold10);
    return report.layout();
}

// Certificates -------------------------------------------------------------------------------------

namespace {

// Both certificate layouts share these texts.
const QString Atestado = QStringLiteral("A T E S T A D O");
const QString Atesto = QStringLiteral("Atesto que o sr(a). ");
const QString Afastado = QStringLiteral("deve manter-se afastado(a) de suas atividades por ");

} // namespace

ReportLayout certificateA4(const CertificatePrint &p)
{
    Report report(PageSetup::a4Portrait(), QStringLiteral("Atestado"));
    report.setTitle(clinicHeaderBand(p.clinic));
    Band &detail = report.setDetail(Band(BandKind::Detail, 51.1, QStringLiteral("atestado")));
    detail.addText(QPointF(72.0, 2.1), Atestado, Title16);
    detail.addText(QPointF(4.2, 14.8), Atesto, Regular10);
    addTextUpTo(detail, 41.3, 14.8, ContentWidth, p.patient, Bold10);
    detail.addText(QPointF(4.2, 23.3), Afastado, Regular10);
    // Days stays the raw QVariant of Dias, so valueText formats it.
    detail.addText(QPointF(97.4, 23.3), valueText(p.days), Bold10);
    detail.addText(QPointF(108.0, 23.3), QStringLiteral("dias."), Regular10);
    detail.addText(QPointF(4.2, 31.8), QStringLiteral("a partir do dia"), Regular10);
    detail.addText(QPointF(31.8, 31.8), dateOf(p.date), Bold10);
    detail.addText(QPointF(63.5, 31.8), QStringLiteral("às"), Regular10);
    detail.addText(QPointF(69.8, 31.8), timeText(p.time), Bold10);
    detail.addText(QPointF(89.4, 31.8), QStringLiteral("."), Regular10);
    detail.addText(QPointF(4.2, 44.5), QStringLiteral("CID"), Regular10);
    // The CID is in 8 pt bold on A4, while the stationery version prints it in 10 pt.
    addTextUpTo(detail, 12.7, 44.5, ContentWidth, p.cid, Bold8);

    // Observations form a child band of the detail, so they follow the certificate's rows.
    Band notes(BandKind::Child, 14.0, QStringLiteral("observacoes"));
    notes.addText(QPointF(4.2, 2.1), QStringLiteral("Observações"), Regular10);
    notes.addRichText(QRectF(4.2, 8.5, A4TextWidth, 0), literal(p.observations), Regular10).name = QStringLiteral("Prescricao");
    detail.addChild(std::move(notes));

    Band &summary = report.setSummary(Band(BandKind::Summary, 50.8, QStringLiteral("assinatura")));
    // The consent sentence wraps within 190 − 2.1 = 187.9 mm and ends in a blank for the patient's
    // signature.
    TextElement &consent = summary.addText(
        QRectF(2.1, 6.3, ContentWidth - 2.1, 0),
        QStringLiteral("Estou ciente e de acordo com a inserção da codificação (CID) no atestado.  ________________________"),
        Regular10);
    consent.wordWrap = true;
    addTextUpTo(summary, 2.6, 14.8, ContentWidth, p.clinic.cidade, Bold10);
    summary.addText(QPointF(2.6, 23.8), dateOf(p.date), Bold10);
    // The specialist's underscore line spans 110 mm from x 27.0, ending near 137 mm.
    summary.addText(QPointF(27.0, 40.2), underscoreLine(110.0, Regular10), Regular10);
    addTextUpTo(summary, 27.3, 44.5, ContentWidth, p.specialistLine, Bold10);
    return report.layout();
}

ReportLayout certificateOwnStationery(const CertificatePrint &p, const PageSetup &page)
{
    Report report(page, QStringLiteral("Atestado"));
    const double right = page.contentRect().width();
    Band &detail = report.setDetail(Band(BandKind::Detail, 57.9, QStringLiteral("atestado")));
    detail.addText(QPointF(2.1, 2.1), Atestado, Title16);
    detail.addText(QPointF(2.1, 14.8), Atesto, Regular10);
    // The name wraps in a box that starts at 39.2 and is at most 79.6 mm wide. It is narrower when
    // the content ends sooner: a 100 mm content gives 100 − 39.2 = 60.8 mm.
    TextElement &name = detail.addText(QRectF(39.2, 14.8, qMin(79.6, right - 39.2), 0), p.patient, Bold10);
    name.wordWrap = true;
    detail.addText(QPointF(2.1, 23.3), Afastado, Regular10);
    detail.addText(QPointF(95.3, 23.3), valueText(p.days), Bold10);
    detail.addText(QPointF(105.9, 23.3), QStringLiteral("dias."), Regular10);
    detail.addText(QPointF(2.1, 28.8), QStringLiteral("a partir do dia"), Regular10);
    detail.addText(QPointF(31.8, 28.8), dateOf(p.date), Bold10);
    detail.addText(QPointF(59.3, 28.8), QStringLiteral("às"), Regular10);
    detail.addText(QPointF(67.7, 28.8), timeText(p.time), Bold10);
    detail.addText(QPointF(95.8, 28.8), QStringLiteral("."), Regular10);
    detail.addText(QPointF(2.1, 44.5), QStringLiteral("CID"), Regular10);
    // Here the CID goes on its own row under its label, at y 50.8.
    addTextUpTo(detail, 2.1, 50.8, right, p.cid, Bold10);

    Band notes(BandKind::Child, 10.0, QStringLiteral("observacoes"));
    notes.addText(QPointF(0.0, 2.1), QStringLiteral("Observações"), Regular10);
    // The observations come from the Prescricao column, hence the element's name.
    notes.addRichText(QRectF(2.1, 6.3, stationeryTextWidth(page, 2.1), 0), literal(p.observations), Regular10).name =
        QStringLiteral("Prescricao");
    detail.addChild(std::move(notes));

    Band &summary = report.setSummary(Band(BandKind::Summary, 42.0, QStringLiteral("assinatura")));
    TextElement &consent =
        summary.addText(QRectF(0.0, 2.1, right, 0),
                        QStringLiteral("estou ciente e de acordo com a inserção da codificação (cid) no atestado."), Regular10);
    consent.wordWrap = true;
    const TextStyle centred = Regular10.aligned(Qt::AlignHCenter | Qt::AlignTop);
    // The patient's signature line takes the stationery text width from x 0, centred across the
    // content.
    const double patientLine = stationeryTextWidth(page, 0.0);
    summary.addText(QRectF(0.0, 12.7, right, 0), underscoreLine(patientLine, Regular10), centred);
    // The specialist's line is at most 136 mm, or the content width if that is less.
    summary.addText(QRectF(0.0, 29.6, right, 0), underscoreLine(qMin(136.0, right), Regular10), centred);
    // Only the specialist's name, not the council line, is printed under the signature on
    // stationery.
    summary.addText(QRectF(0.0, 36.0, right, 0), p.specialistName, centred.bolded());

    // On stationery, city and date go to a page footer instead of the summary.
    Band &footer = report.setPageFooter(Band(BandKind::PageFooter, 14.0, QStringLiteral("rodape")));
    addTextUpTo(footer, 2.9, 3.4, right, p.clinic.cidade, Bold10);
    footer.addText(QPointF(2.9, 9.3), dateOf(p.date), Bold10);
    return report.layout();
}

// Attendance declarations -----------------------------------------------------------------------------

namespace {

const QString Declaracao = QStringLiteral("D E C L A R A Ç Ã O  D E  C O M P A R E C I M E N T O");

// The rows of the declaration: "Declaro que", "compareceu no dia", "neste consultório para".
void declarationRows(Band &band, const DeclarationPrint &p, double right, const double tops[3], double nameLeft, double dateLeft,
                     double periodLabel, double periodLeft)
{
    // tops gives the y of the three rows. nameLeft, dateLeft, periodLabel and periodLeft give the
    // x where the name, the date, the Período da label and the period start, and these differ
    // between A4 and stationery.
    band.addText(QPointF(4.2, tops[0]), QStringLiteral("Declaro que o sr(a). "), Regular8);
    addTextUpTo(band, nameLeft, tops[0], right, p.patient, Bold8);
    band.addText(QPointF(4.2, tops[1]), QStringLiteral("compareceu no dia"), Regular8);
    band.addText(QPointF(dateLeft, tops[1]), dateOf(p.date), Bold8);
    band.addText(QPointF(periodLabel, tops[1]), QStringLiteral("Período da"), Regular8);
    addTextUpTo(band, periodLeft, tops[1], right, p.period, Bold8);
    // The caller adds the reason itself as rich text under this last row.
    band.addText(QPointF(4.2, tops[2]), QStringLiteral("neste consultório para"), Regular8);
}

} // namespace

ReportLayout declarationA4(const DeclarationPrint &p)
{
    Report report(PageSetup::a4Portrait(), QStringLiteral("Declaração de Comparecimento"));
    report.setTitle(clinicHeaderBand(p.clinic));
    Band &detail = report.setDetail(Band(BandKind::Detail, 48.9, QStringLiteral("declaracao")));
    detail.addText(QPointF(15.6, 2.1), Declaracao, Title16);
    // Rows are 4.2 to 4.3 mm apart; the reason starts 6.3 mm under the last one, at 38.1.
    const double tops[3] = {23.3, 27.5, 31.8};
    declarationRows(detail, p, ContentWidth, tops, 38.1, 34.7, 65.6, 84.7);
    detail.addRichText(QRectF(4.2, 38.1, A4TextWidth, 0), literal(p.reason), Regular8).name = QStringLiteral("Motivo");

    Band &summary = report.setSummary(Band(BandKind::Summary, 16.0, QStringLiteral("assinatura")));
    summary.addText(QPointF(42.1, 6.3), underscoreLine(100.0, Regular8), Regular8);
    addTextUpTo(summary, 44.5, 10.6, ContentWidth, p.specialistName, Bold8);
    return report.layout();
}

ReportLayout declarationOwnStationery(const DeclarationPrint &p, const PageSetup &page)
{
    Report report(page, QStringLiteral("Declaração de Comparecimento"));
    const double right = page.contentRect().width();
    Band &detail = report.setDetail(Band(BandKind::Detail, 34.0, QStringLiteral("declaracao")));
    // The title is reduced to 12 pt on stationery.
    detail.addText(QPointF(2.9, 2.1), Declaracao, Title16.sized(12));
    const double tops[3] = {12.7, 16.9, 21.2};
    declarationRows(detail, p, right, tops, 38.1, 34.7, 63.5, 82.5);
    detail.addRichText(QRectF(4.2, 27.5, stationeryTextWidth(page, 4.2), 0), literal(p.reason), Regular8).name =
        QStringLiteral("Motivo");

    Band &summary = report.setSummary(Band(BandKind::Summary, 16.0, QStringLiteral("assinatura")));
    // A drawn signature line from x 6.3, at most 100 mm and stopping at the right edge: a right
    // edge of 90 gives 83.7 mm.
    summary.addLine(QLineF(6.3, 9.9, 6.3 + qMin(100.0, right - 6.3), 9.9));
    addTextUpTo(summary, 6.3, 10.6, right, p.specialistName, Bold8);
    return report.layout();
}

} // namespace quelvara
