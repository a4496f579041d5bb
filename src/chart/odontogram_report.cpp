/*
 * Builds the printed chart as one title band of a report, placing items by millimetre within the
 * band: the painted chart picture, a drawing of both arches seen from above, two digit rows with
 * an X for each tooth that has a radiograph, the patient's four lines and the treatment notes.
 * dentalArchesDrawing paints its picture at twelve pixels per millimetre with the same millimetre
 * coordinates it will occupy, so odontogramReport can place it at ArchesWidth × ArchesHeight
 * without rescaling.
 */
#include "chart/odontogram_report.h"

#include "reports/report.h"

#include <QPainter>
#include <QtMath>

namespace quelvara {

namespace {

// Spaces and the bar take a character's pitch like the digits, so a character's left edge is 4.2 +
// index × 1.5 mm: the "1" right after the bar is at index 18, left edge 31.2 mm.
constexpr auto DigitRow = "8 7 6 5 4 3 2 1 | 1 2 3 4 5 6 7 8";
constexpr double DigitPitch = 1.5; // mm per character of the digit rows
constexpr double ArchesLeft = 1.6, ArchesTop = 2.1, ArchesWidth = 51.6, ArchesHeight = 59.5;

// The teeth of one half-row of the digit rows, in the order the row prints them.
QList<int> rowTeeth(bool upper)
{
    // Upper gives 18…11 then 21…28, lower 48…41 then 31…38, matching the printed "8…1 | 1…8"
    // order.
    QList<int> teeth;
    const int left = upper ? 10 : 40, right = upper ? 20 : 30;
    for (int position = 8; position >= 1; --position)
        teeth << left + position;
    for (int position = 1; position <= 8; ++position)
        teeth << right + position;
    return teeth;
}

} // namespace

QImage dentalArchesDrawing()
{
    constexpr double Scale = 12.0; // pixels per mm
    QImage image(qRound(ArchesWidth * Scale), qRound(ArchesHeight * Scale), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(Scale, Scale);
    painter.setPen(QPen(Qt::black, 0.25));
    painter.setBrush(Qt::white);
    const double centreX = ArchesWidth / 2;
    // Each arch is half an ellipse; the teeth grow from the incisors to the molars.
    const auto arch = [&](double baseY, double depth, bool upper) {
        const double halfWidth = 20.0;
        for (int side : {-1, 1}) {
            for (int position = 1; position <= 8; ++position) {
                // Positions 1–8 spread over a quarter turn shrunk by 0.98: position 1 is at about
                // 5.5°, position 8 at about 82.7°, so the molars stop short of the horizontal.
                const double angle = (position - 0.5) / 8.0 * (M_PI / 2) * 0.98;
                const double x = centreX + side * halfWidth * qSin(angle);
                // The upper arch bulges upward: incisors (cos near 1) sit at baseY − depth, molars
                // near baseY; the lower arch mirrors it downward.
                const double y = upper ? baseY - depth * qCos(angle) : baseY + depth * qCos(angle);
                const double size = position <= 3 ? 2.6 : position <= 5 ? 3.2 : 4.2;
                painter.save();
                painter.translate(x, y);
                // The sign follows both side and arch, so every tooth turns along its own curve.
                painter.rotate(side * qRadiansToDegrees(angle) * (upper ? 1 : -1));
                // Positions 1–3 (incisors and canine) are the smallest and only 0.8 as tall as
                // wide.
                painter.drawRoundedRect(QRectF(-size / 2, -size / 2, size, size * (position <= 3 ? 0.8 : 1.0)), 0.8, 0.8);
                painter.restore();
            }
        }
    };
    // With depth 21 the upper incisors sit near y = 8 mm and the lower near 56.5 mm; the dashed
    // line at 32.25 lies midway between the bases 29 and 35.5.
    arch(29.0, 21.0, true);
    arch(35.5, 21.0, false);
    painter.setPen(QPen(Qt::black, 0.15, Qt::DashLine));
    painter.drawLine(QPointF(centreX, 6.0), QPointF(centreX, ArchesHeight - 2.0));
    painter.drawLine(QPointF(3.0, 32.25), QPointF(ArchesWidth - 3.0, 32.25));
    return image;
}

ReportLayout odontogramReport(const OdontogramPrint &print)
{
    Report report(PageSetup::a4Portrait(), QStringLiteral("Odontograma"));
    Band &band = report.setTitle(Band(BandKind::Title, 112.0, QStringLiteral("odontograma")));
    const TextStyle plain = TextStyle::verdana(8);
    const TextStyle bold = plain.bolded();

    // keepAspectRatio keeps the 562 × 273 chart from being stretched into the box.
    band.addImage(QRectF(57.1, 2.1, 131.5, 74.3), print.chart).keepAspectRatio = true;
    band.addImage(QRectF(ArchesLeft, ArchesTop, ArchesWidth, ArchesHeight), dentalArchesDrawing()).keepAspectRatio = true;
    band.addText(QRectF(ArchesLeft, ArchesTop + 0.5, ArchesWidth, 0), QStringLiteral("Radiografias"),
                 bold.aligned(Qt::AlignHCenter | Qt::AlignTop));

    // Two digit rows (upper teeth, then lower), an "X" over each tooth with a radiograph of the
    // upper row and under each of the lower row, like the arches they stand for.
    const QString digits = QString::fromUtf8(DigitRow);
    for (const bool upper : {true, false}) {
        const double rowTop = upper ? 65.6 : 69.8;
        // The upper row's X sits above its digits (62.2 < 65.6) and the lower row's below (73.2 >
        // 69.8).
        const double markTop = upper ? 62.2 : 73.2;
        const QList<int> teeth = rowTeeth(upper);
        int digit = 0;
        // i counts every character for the position, digit only the digits, so teeth.value(digit)
        // follows the printed numbers and the bar takes no tooth.
        for (qsizetype i = 0; i < digits.size(); ++i) {
            const QChar c = digits.at(i);
            if (c == u' ')
                continue;
            const double left = 4.2 + i * DigitPitch;
            band.addText(QPointF(left, rowTop), QString(c), plain);
            if (c.isDigit()) {
                if (print.radiographs.contains(teeth.value(digit)))
                    band.addText(QPointF(left, markTop), QStringLiteral("X"), bold);
                ++digit;
            }
        }
    }

    const QList<QPair<QString, QString>> lines{
        {QStringLiteral("Nome:"), print.patient.nome},
        {QStringLiteral("Endereço:"), print.patient.endereco},
        {QStringLiteral("Telefone:"), print.patient.telefone},
        {QStringLiteral("Indicação:"), print.patient.indicacao},
    };
    const TextStyle small = TextStyle::verdana(7);
    for (int i = 0; i < lines.size(); ++i) {
        const double top = 84.7 + i * 2.8;
        band.addText(QPointF(2.1, top), lines[i].first, small.bolded());
        band.addText(QRectF(20.1, top, 168.0, 0), lines[i].second, small);
    }

    band.addText(QPointF(2.1, 101.6), QStringLiteral("Tratamentos"), bold);
    QStringList treatments;
    for (const auto &[tooth, notes] : print.treatments)
        treatments << QStringLiteral("Dente %1: %2").arg(tooth).arg(notes);
    // One line per tooth, in the order print.treatments holds them, passed through literal before
    // being laid out as rich text.
    band.addRichText(QRectF(2.1, 108.0, 178.1, 4.0), literal(treatments.join(u'\n')), plain);
    return report.layout();
}

} // namespace quelvara
