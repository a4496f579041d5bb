/*
 * Builds the printed money documents as banded reports. Each function creates a Report with a page
 * setup and usually a clinic header band. It places text at fixed millimetre positions on detail,
 * header and summary bands and returns the report's layout. Budget items, movement lines and
 * receipt copies are loaded into MemoryRows, whose named columns the row bands read field by
 * field. The 40-column receipt is plain lines: either returned for a port or laid out by
 * linesReport.
 */
#include "finance/finance_reports.h"

#include "domain/formats.h"
#include "finance/amounts.h"
#include "finance/cash_book.h"
#include "reports/clinic_header.h"
#include "reports/line_printing.h"
#include "reports/memory_rows.h"
#include "reports/report.h"

namespace quelvara::finance {

namespace {

const TextStyle Plain = TextStyle::verdana(8);
const TextStyle Bold = TextStyle::verdana(8, true);
constexpr double Line = 4.6; // one line of Verdana 8 with its spacing, in millimetres

// Label then value on one line of a band.
void pair(Band &band, double x, double y, const QString &label, double valueX, const QString &value, const TextStyle &labelStyle,
          const TextStyle &valueStyle, double valueWidth = 0)
{
    band.addText(QPointF(x, y), label, labelStyle);
    // With a positive width the value goes into a box that wide with zero height. Otherwise it is
    // placed at a point with no width limit.
    if (valueWidth > 0)
        band.addText(QRectF(valueX, y, valueWidth, 0), value, valueStyle);
    else
        band.addText(QPointF(valueX, y), value, valueStyle);
}

} // namespace

// A split that yields nothing gives empty text, and equal lines give one value. Otherwise the
// count comes from the argument: count 3 prints "1 x first + 2 x others".
QString instalmentValuesText(Money amount, qint64 count)
{
    const auto lines = splitLines(amount, count);
    if (!lines)
        return {};
    if (lines->first == lines->others)
        return currencyText(lines->first);
    return QStringLiteral("1 x %1 + %2 x %3").arg(currencyText(lines->first)).arg(count - 1).arg(currencyText(lines->others));
}

ReportLayout budgetReport(const ClinicData &clinic, const BudgetPrint &budget)
{
    Report report(PageSetup::a4Portrait(10.0), QStringLiteral("Orçamento"));
    report.setTitle(clinicHeaderBand(clinic));

    // The height holds nine lines plus 6 mm. The five labelled lines run from y 3.0 to 26.0, and
    // one extra millimetre puts Valor at 27.0. Entrada follows at 31.6 and Aprovado at 37.2,
    // inside the 47.4 mm band.
    Band &detail = report.setDetail(Band(BandKind::Detail, 9 * Line + 6.0, QStringLiteral("orcamento")));
    constexpr double left = 2.1;
    constexpr double value = 30.0;
    double y = 3.0;
    for (const auto &[label, text] :
         {std::pair{QStringLiteral("Código"), budget.code}, std::pair{QStringLiteral("Tratamento"), budget.treatment},
          std::pair{QStringLiteral("Paciente"), budget.patient}, std::pair{QStringLiteral("Especialista"), budget.specialist},
          std::pair{QStringLiteral("Duração"), budget.duration}}) {
        // Labels start at 2.1 and values at 30.0. Each value gets 155 mm so long names fit on the
        // line.
        pair(detail, left, y, label, value, text, Bold, Plain, 155.0);
        y += Line;
    }
    y += 1.0;
    pair(detail, left, y, QStringLiteral("Valor"), value, currencyText(budget.value), Bold, Plain);
    pair(detail, 60.0, y, QStringLiteral("Desconto"), 78.0, currencyText(budget.discount), Bold, Plain);
    pair(detail, 100.0, y, QStringLiteral("Total"), 133.0, currencyText(budget.total), Bold, Plain);
    y += Line;
    pair(detail, left, y, QStringLiteral("Entrada"), value, currencyText(budget.downPayment), Bold, Plain);
    pair(detail, 60.0, y, QStringLiteral("Parcelas"), 78.0, budget.instalments, Bold, Plain);
    // The instalment values can be the two-part "1 x … + n x …" text, so they get a 55 mm box
    // starting at 133.
    pair(detail, 100.0, y, QStringLiteral("Valor das Parcelas"), 133.0, budget.instalmentValues, Bold, Plain, 55.0);
    y += Line + 1.0;
    pair(detail, left, y, QStringLiteral("Aprovado"), value, budget.approved ? QStringLiteral("Sim") : QStringLiteral("Não"),
         Bold, Plain);

    // The header and the item band share these x positions, so titles and values line up.
    constexpr double service = 2.1, unit = 110.0, quantity = 140.0, total = 160.0;
    Band header(BandKind::SubDetail, Line + 2.0, QStringLiteral("cabecalho_itens"));
    header.setFrame(FrameBottom);
    header.addText(QPointF(service, 1.0), QStringLiteral("Serviço"), Bold);
    header.addText(QPointF(unit, 1.0), QStringLiteral("Valor"), Bold);
    header.addText(QPointF(quantity, 1.0), QStringLiteral("Qtde"), Bold);
    header.addText(QPointF(total, 1.0), QStringLiteral("Total"), Bold);
    report.addSubDetail(std::move(header), nullptr);

    // These column names must match the field names read by the item band below.
    MemoryRows items({QStringLiteral("Servico"), QStringLiteral("Valor"), QStringLiteral("Qtde"), QStringLiteral("Total")});
    for (const BudgetPrint::Item &item : budget.items)
        items.append({item.service, printedAmountText(item.unitValue), item.quantity, printedAmountText(item.total)});
    Band line(BandKind::SubDetail, Line, QStringLiteral("item"));
    // The service box stops 2 mm before the unit column: 110.0 − 2.1 − 2.0 = 105.9 mm wide.
    line.addField(QRectF(service, 0.5, unit - service - 2.0, 0), QStringLiteral("Servico"), Plain);
    line.addField(QPointF(unit, 0.5), QStringLiteral("Valor"), Plain);
    line.addField(QPointF(quantity, 0.5), QStringLiteral("Qtde"), Plain);
    line.addField(QPointF(total, 0.5), QStringLiteral("Total"), Plain);
    // items is a local variable, so the layout is taken before returning while its address is
    // still valid.
    report.addSubDetail(std::move(line), &items);
    return report.layout();
}

ReportLayout dailyMovementReport(const ClinicData &clinic, const QList<MovementLine> &lines)
{
    MemoryRows rows({QStringLiteral("Descricao"), QStringLiteral("FormaPagamento"), QStringLiteral("Valor"),
                     QStringLiteral("Entrada"), QStringLiteral("Data"), QStringLiteral("Hora"), QStringLiteral("Especialista"),
                     QStringLiteral("Paciente")});
    Totals totals;
    for (const MovementLine &l : lines) {
        (l.income ? totals.in : totals.out) += l.value;
        rows.append({l.description, l.paymentForm, l.value.units(), l.income ? 1 : 0, l.date, l.time, l.specialist, l.patient});
    }
    // rows is local, so the layout is produced here, before the rows go out of scope.
    return movementReport(clinic, &rows, totals).layout();
}

// Returns the Report itself rather than its layout. The rows passed in must therefore stay alive
// until the layout is taken.
Report movementReport(const ClinicData &clinic, RowSource *rows, const Totals &totals)
{
    Report report(PageSetup::a4Landscape(10.0), QStringLiteral("Movimento Diário"));
    report.setTitle(compactClinicHeaderBand(clinic, true));

    struct Column {
        QString header;
        Content cell;
        double x;
        double width;
        Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignTop;
    };
    // Reads the named column of the row the band is printing.
    const auto value = [](const BandContext &c, const char *column) { return c.row->value(QString::fromLatin1(column)); };
    const QList<Column> columns{
        {QStringLiteral("Descrição"), field(QStringLiteral("Descricao")), 2.0, 70.0},
        {QStringLiteral("Forma Pagto"), field(QStringLiteral("FormaPagamento")), 74.0, 32.0},
        {QStringLiteral("Valor"),
         [value](const BandContext &c) { return QVariant(currencyText(Money::fromUnits(value(c, "Valor").toLongLong()))); },
         108.0, 26.0, Qt::AlignRight | Qt::AlignTop},
        {QStringLiteral("Tipo"),
         [value](const BandContext &c) {
             // Only Entrada equal to 1 prints "Entrada"; any other value prints "Saída".
             return QVariant(value(c, "Entrada").toInt() == 1 ? QStringLiteral("Entrada") : QStringLiteral("Saída"));
         },
         138.0, 15.0},
        {QStringLiteral("Data"), [value](const BandContext &c) { return QVariant(dateText(value(c, "Data").toDate())); }, 155.0,
         20.0},
        {QStringLiteral("Hora"), [value](const BandContext &c) { return QVariant(timeText(value(c, "Hora").toTime())); }, 177.0,
         13.0},
        {QStringLiteral("Especialista"), field(QStringLiteral("Especialista")), 192.0, 42.0},
        {QStringLiteral("Paciente"), field(QStringLiteral("Paciente")), 236.0, 40.0},
    };
    Band &header = report.setColumnHeader(Band(BandKind::ColumnHeader, Line + 2.0, QStringLiteral("colunas")));
    header.setFrame(FrameBottom);
    // The header and the detail band walk the same column list, so each title has the x, width and
    // alignment of its values.
    for (const Column &c : columns)
        header.addText(QRectF(c.x, 1.0, c.width, 0), c.header, Bold.aligned(c.alignment));

    report.setRows(rows);
    Band &detail = report.setDetail(Band(BandKind::Detail, Line, QStringLiteral("lancamento")));
    for (const Column &c : columns)
        detail.addValue(QRectF(c.x, 0.5, c.width, 0), c.cell, Plain.aligned(c.alignment));

    // Three total lines start at y 2.0, fitting the 3 × 4.6 + 4 = 17.8 mm band.
    Band &summary = report.setSummary(Band(BandKind::Summary, 3 * Line + 4.0, QStringLiteral("totais")));
    summary.setFrame(FrameTop);
    double y = 2.0;
    for (const auto &[label, amount] :
         {std::pair{QStringLiteral("Total de Entradas"), totals.in}, std::pair{QStringLiteral("Total de Saídas"), totals.out},
          std::pair{QStringLiteral("Total"), totals.net()}}) {
        summary.addText(QPointF(74.0, y), label, Bold);
        summary.addText(QRectF(108.0, y, 26.0, 0), currencyText(amount), Plain.aligned(Qt::AlignRight | Qt::AlignTop));
        y += Line;
    }
    return report;
}

ReportLayout receiptReport(const ClinicData &clinic, const ReceiptPrint &receipt)
{
    Report report(PageSetup::a4Portrait(10.0), QStringLiteral("Recibo"));
    report.setTitle(clinicHeaderBand(clinic));
    // The issuer block takes two lines plus 2 mm, 11.2 mm, and adds nothing when there is no
    // issuer.
    const double issuerHeight = receipt.issuer ? 2 * Line + 2.0 : 0.0;
    Band &detail = report.setDetail(Band(BandKind::Detail, issuerHeight + 13 * Line + 30.0, QStringLiteral("recibo")));
    double y = 3.0;
    if (receipt.issuer) {
        detail.addText(QPointF(2.1, y), QStringLiteral("Recibo emitido por"), Bold);
        detail.addText(QRectF(34.0, y, 100.0, 0), receipt.issuer->name, Bold);
        detail.addText(QPointF(140.0, y), QStringLiteral("Cpf:"), Plain);
        detail.addText(QPointF(148.0, y), receipt.issuer->cpf, Bold);
        y += issuerHeight;
    }
    // Prints a row of 130 asterisks across a 185 mm box as a divider.
    detail.addText(QRectF(2.1, y, 185.0, 0), QString(130, u'*'), Plain);
    y += 2 * Line;
    pair(detail, 2.1, y, QStringLiteral("Recibo Nº"), 34.0, plainText(receipt.code), Plain, Bold);
    y += 2 * Line;
    pair(detail, 2.1, y, QStringLiteral("Recebi(emos) de"), 34.0, receipt.payer, Plain, Bold, 150.0);
    y += 2 * Line;
    pair(detail, 2.1, y, QStringLiteral("a quantia de "), 34.0, currencyText(receipt.value), Plain, Bold);
    y += Line;
    // The amount in words wraps inside its 150 mm box. The three lines skipped after it leave room
    // for the wrapped text.
    detail.addText(QRectF(34.0, y, 150.0, 0), QStringLiteral("(") + receipt.amountInWords + QStringLiteral(")"), Bold).wordWrap =
        true;
    y += 3 * Line;
    pair(detail, 2.1, y, QStringLiteral("referente a(o)"), 34.0, receipt.reference, Plain, Bold, 150.0);
    y += 3 * Line;
    // The comma follows the city's last letter, as it is written: "Campinas, 17/12/2026".
    detail.addText(QRectF(90.0, y, 61.5, 0), clinic.cidade + u',', Bold.aligned(Qt::AlignRight | Qt::AlignTop));
    // The city box ends at 151.5, so the right-aligned "city," finishes just before the date
    // starting at 153.
    detail.addText(QPointF(153.0, y), dateText(receipt.date), Bold);
    y += 5 * Line;
    const QString signature = QStringLiteral("________________________________________________");
    detail.addText(QPointF(2.1, y), signature, Plain);
    detail.addText(QRectF(100.0, y, 87.0, 0), signature, Plain.aligned(Qt::AlignRight | Qt::AlignTop));
    return report.layout();
}

ReportLayout entryReceiptA4(const ClinicData &clinic, const EntryReceipt &entry)
{
    Report report(PageSetup::a4Portrait(10.0), QStringLiteral("Recibo"));
    // The same block twice, one above the other.
    MemoryRows copies({QStringLiteral("Via")}, {{1}, {2}});
    report.setRows(&copies);
    Band &block = report.setDetail(Band(BandKind::Detail, 130.0, QStringLiteral("recibo")));
    double y = 2.0;
    const auto line = [&block, &y](const QString &text) {
        block.addText(QRectF(2.0, y, 150.0, 0), text, Bold);
        y += Line;
    };
    line(clinic.nome);
    line(clinic.endereco);
    line(clinic.bairro);
    line(clinic.cep);
    line(clinic.cidade);
    line(clinic.uf);
    block.addText(QRectF(2.0, y, 60.0, 0), clinic.telefone, Bold);
    block.addText(QPointF(64.0, y), QStringLiteral("Fax"), Bold);
    block.addText(QRectF(72.0, y, 60.0, 0), clinic.fax, Bold);
    y += Line;
    line(clinic.email);
    line(clinic.site);
    block.addText(QRectF(2.0, y, 60.0, 0), clinic.cnpj, Bold);
    block.addText(QRectF(64.0, y, 60.0, 0), clinic.ie, Bold);
    y += Line;
    // The logo sits at the top right at a fixed position whatever y has reached, and only when
    // there is one.
    if (!clinic.logo.isEmpty())
        block.addImage(QRectF(160.0, 2.0, 27.0, 28.0), literal(clinic.logo));
    y += 2.0;
    block.addLine(QLineF(2.0, y, 188.0, y), Pen::dashed());
    y += 4.0;
    block.addText(QPointF(2.0, y), QStringLiteral("R E C I B O"), TextStyle::verdana(16, true));
    block.addText(QPointF(60.0, y + 2.0), plainText(entry.code), TextStyle::verdana(10, true));
    y += 12.0;
    // Description, value, patient and date each take one line plus 1 mm, 5.6 mm apiece.
    for (const QString &text : {entry.description, currencyText(entry.value), entry.patient, dateText(entry.date)}) {
        block.addText(QRectF(2.0, y, 185.0, 0), text, TextStyle::verdana(10));
        y += Line + 1.0;
    }
    y += 12.0;
    block.addText(QPointF(2.0, y), QStringLiteral("_______________________________________________"), Plain);
    return report.layout();
}

QStringList fortyColumnReceipt(const ClinicData &clinic, const EntryReceipt &entry, FortyColumnTarget target)
{
    // The port gets two blank lines instead of one before the city and the signature, and ten
    // instead of two at the end.
    const bool port = target == FortyColumnTarget::Port;
    const auto blank = [](int count) { return QStringList(count, QString()); };
    QStringList lines{clinic.nome, clinic.endereco, clinic.bairro + QStringLiteral("-") + clinic.cidade, clinic.telefone,
                      clinic.email};
    lines << blank(2) << QStringLiteral("***recibo***") << QString() << QStringLiteral("código: ") + plainText(entry.code)
          << QString() << QStringLiteral("paciente: ") + entry.patient << QStringLiteral("valor: ") + currencyText(entry.value)
          << entry.paymentForm << entry.description << blank(port ? 2 : 1)
          << clinic.cidade + QStringLiteral(", ") + dateText(entry.date) << blank(port ? 2 : 1)
          << QStringLiteral("_____________________________") << blank(port ? 10 : 2);
    return lines;
}

ReportLayout fortyColumnReport(const ClinicData &clinic, const EntryReceipt &entry)
{
    return lineprinting::linesReport(fortyColumnReceipt(clinic, entry, FortyColumnTarget::Report),
                                     lineprinting::receiptOptions());
}

} // namespace quelvara::finance
