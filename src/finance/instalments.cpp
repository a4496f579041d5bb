/*
 * Reads and writes the instalments (parcelas) of treatments. It turns a generated series into
 * table rows, finds instalments by barcode or by code, and pays one inside a transaction that also
 * books an entry in the financial table. It also works out how much of a treatment is still to be
 * split into instalments, and lays out the booklet and the instalment report. Queries run through
 * m_dados.runner() with bound values. InfoSelect and infoOf together read an instalment with its
 * treatment's patient and specialist. Money sums come from the server as ten-thousandths rounded
 * row by row, and go to Money::fromUnits.
 */
#include "finance/instalments.h"

#include "data/dm_dados.h"
#include "data/series_writer.h"
#include "domain/clock.h"
#include "domain/postal_address.h"
#include "finance/amounts.h"
#include "data/transaction.h"
#include "reports/clinic_data.h"
#include "reports/clinic_header.h"
#include "reports/memory_rows.h"
#include "reports/report.h"

#include <QRegularExpression>
#include <cmath>

namespace quelvara::finance {

namespace {

Money moneyOf(const QVariant &v)
{
    return Money::fromDouble(v.toDouble());
}

qlonglong codeOf(const QVariant &v)
{
    // Rounds to the nearest whole number, so 12.0 gives 12. A null value reads as 0.0, so a row
    // the LEFT JOINs did not find gives 0.
    return qlonglong(std::llround(v.toDouble()));
}

void setError(QString *error, const QString &text)
{
    // Only the first error is kept: later ones do not overwrite it, and a null pointer is skipped.
    if (error && error->isEmpty())
        *error = text;
}

// An instalment with its treatment's patient: the columns InstalmentInfo is read from.
const QString InfoSelect = QStringLiteral(
    "SELECT p.`Codigo`, p.`Tratamento`, t.`Paciente`, pa.`Nome`, p.`Parcela`, p.`Vencimento`, p.`Valor`, p.`Barras`, p.`Pago`, "
    "t.`Especialista`, es.`Comissao` "
    "FROM `parcelas` p LEFT JOIN `tratamentos` t ON t.`Codigo` = p.`Tratamento` "
    "LEFT JOIN `pacientes` pa ON pa.`Codigo` = t.`Paciente` "
    "LEFT JOIN `especialistas` es ON es.`Codigo` = t.`Especialista` ");

InstalmentInfo infoOf(const QSqlQuery &q)
{
    InstalmentInfo i;
    // The indexes follow InfoSelect's column order, so the two change together.
    i.code = q.value(0).toLongLong();
    i.treatment = codeOf(q.value(1));
    i.patient = codeOf(q.value(2));
    i.patientName = q.value(3).toString();
    i.label = q.value(4).toString();
    i.dueDate = q.value(5).toDate();
    i.value = moneyOf(q.value(6));
    i.barcode = q.value(7).toString();
    i.paid = q.value(8).toInt() == 1;
    i.specialist = codeOf(q.value(9));
    // The commission is read only when there is a specialist and its Comissao is not null.
    // Otherwise it stays unset.
    if (i.specialist > 0 && !q.value(10).isNull())
        i.commission = moneyOf(q.value(10));
    return i;
}

const TextStyle Plain = TextStyle::verdana(8);
const TextStyle Bold = TextStyle::verdana(8, true);
const TextStyle Small = TextStyle::verdana(7);
// Height of one report line, in the same page units as the A4 sizes below.
constexpr double Line = 4.6;

} // namespace

QString instalmentAlreadyPaidMessage(const std::optional<QDateTime> &paidAt)
{
    // With no known time, the message gives no date.
    if (!paidAt)
        return QStringLiteral("esta parcela já está paga.  o pagamento não foi lançado de novo.");
    return QStringLiteral("esta parcela já foi paga em %1 às %2.  o pagamento não foi lançado de novo.")
        .arg(paidAt->date().toString(QStringLiteral("dd/MM/yyyy")), paidAt->time().toString(QStringLiteral("HH:mm")));
}

QString barcodeFromScan(const QString &scanned)
{
    // Strips one leading and one trailing letter A to D, but only when both are there, then trims
    // what is inside. Example: "A123456B" gives "123456", while "123456" comes back as it is.
    static const QRegularExpression startStop(QStringLiteral("^[A-Da-d](.*)[A-Da-d]$"));
    const QString text = scanned.trimmed();
    if (const auto match = startStop.match(text); match.hasMatch())
        return match.captured(1).trimmed();
    return text;
}

Filter instalmentReportFilter(const InstalmentReportQuery &query)
{
    // Codigo > 0 gives every filter a first term to join onto, and matches the WHERE clause that
    // totals starts from.
    Filter f = Filter::greater(QStringLiteral("Codigo"), 0);
    if (query.from.isValid())
        f = f && Filter::greaterOrEqual(QStringLiteral("Vencimento"), query.from);
    if (query.to.isValid())
        f = f && Filter::lessOrEqual(QStringLiteral("Vencimento"), query.to);
    // An unset paid keeps both paid and unpaid instalments.
    if (query.paid)
        f = f && Filter::equals(QStringLiteral("Pago"), *query.paid ? 1 : 0);
    return f;
}

Instalments::Instalments(TDmDados &dados)
    : m_dados(dados)
{
}

SeriesWritten Instalments::generate(qlonglong treatment, const InstalmentSeries &series)
{
    // A treatment code of 0 or less, or a series that is not ok, writes nothing and returns an
    // empty result.
    if (treatment <= 0 || !series.ok())
        return {};
    TableObject &instalments = m_dados.TblParcelas();
    // writeSeries gets the count and a setter for row k. The && chain stops at the first setValue
    // that fails and returns false.
    return writeSeries(m_dados.runner(), instalments, int(series.instalments.size()), [&](int k) {
        const Instalment &i = series.instalments[k];
        // Every instalment is written as unpaid.
        return instalments.setValue(QStringLiteral("Vencimento"), i.dueDate) &&
               instalments.setValue(QStringLiteral("Valor"), i.value.toDouble()) &&
               instalments.setValue(QStringLiteral("Parcela"), i.label) && instalments.setValue(QStringLiteral("Pago"), 0) &&
               instalments.setValue(QStringLiteral("Tratamento"), treatment) &&
               instalments.setValue(QStringLiteral("Barras"), i.barcode);
    });
}

QList<InstalmentInfo> Instalments::byBarcode(const QString &barcode, int limit)
{
    QList<InstalmentInfo> found;
    // An empty barcode runs no query.
    if (barcode.isEmpty())
        return found;
    // The earliest due date comes first, with the code breaking ties, and limit caps how many come
    // back.
    auto q = m_dados.runner().run(InfoSelect + QStringLiteral("WHERE p.`Barras` = ? ORDER BY p.`Vencimento`, p.`Codigo` LIMIT ?"),
                                  {barcode, limit});
    // A failed query returns an empty list, the same as no match.
    while (q && q->next())
        found << infoOf(*q);
    return found;
}

std::optional<InstalmentInfo> Instalments::byCode(qlonglong code)
{
    auto q = m_dados.runner().run(InfoSelect + QStringLiteral("WHERE p.`Codigo` = ?"), {code});
    if (q && q->next())
        return infoOf(*q);
    return std::nullopt;
}

Instalments::Payment Instalments::pay(qlonglong instalment, qlonglong cashRegister, QString *error)
{
    // Every return below that comes before commit leaves the work uncommitted.
    Transaction transaction(m_dados.runner(), error);
    if (!transaction.isOpen())
        return Payment::Failed;
    // The instalment's row stays locked until the payment is committed or undone: a second
    // station paying it waits here and then sees it paid.
    auto locked =
        m_dados.runner().run(QStringLiteral("SELECT `Pago` FROM `parcelas` WHERE `Codigo` = ? FOR UPDATE"), {instalment}, error);
    if (!locked)
        return Payment::Failed;
    // Both NotFound here and AlreadyPaid below come back before anything is written.
    if (!locked->next())
        return Payment::NotFound;
    if (locked->value(0).toInt() == 1)
        return Payment::AlreadyPaid;
    // Read under the lock, for the patient, value, specialist and commission the entry needs.
    const auto info = byCode(instalment);
    if (!info)
        return Payment::NotFound;

    // Table objects of the payment's own (their saves write the audit lines): the windows' rows
    // and current rows stay as they are.
    const auto instalments = m_dados.newTableObject(QStringLiteral("TblParcelas"));
    const auto entries = m_dados.newTableObject(QStringLiteral("TblFinanceiro"));
    if (!instalments || !entries)
        return Payment::Failed;
    const auto fail = [&](TableObject &table) {
        setError(error, table.lastError());
        return Payment::Failed; // the transaction is rolled back on the way out
    };
    // Filtering on the code must leave a current row, or the payment fails.
    if (!instalments->setFilter(Filter::equals(QStringLiteral("Codigo"), instalment)) || !instalments->hasCurrentRow())
        return fail(*instalments);
    // Pago is set before the entry is written. If the entry then fails, the rollback undoes this
    // too.
    if (!instalments->edit() || !instalments->setValue(QStringLiteral("Pago"), 1) || !instalments->post())
        return fail(*instalments);
    // The amount booked is the instalment's in whole cents (as every series now stores it).
    const bool set =
        entries->append() && entries->setValue(QStringLiteral("Valor"), wholeCents(info->value).toDouble()) &&
        entries->setValue(QStringLiteral("Entrada"), 1) && entries->setValue(QStringLiteral("Data"), m_dados.clock().today()) &&
        entries->setValue(QStringLiteral("Paciente"), info->patient) &&
        entries->setValue(
            QStringLiteral("Descricao"),
            QStringLiteral("pagamento parcela paciente %1 - %2").arg(QString::number(info->patient), info->patientName)) &&
        entries->setValue(QStringLiteral("Caixa"), cashRegister) &&
        (info->specialist <= 0 || entries->setValue(QStringLiteral("Especialista"), info->specialist)) &&
        (!info->commission || entries->setValue(QStringLiteral("Comissao"), info->commission->toDouble()));
    if (!set || !entries->post())
        return fail(*entries);
    // Paid only when the commit succeeds. A failed commit reports Failed.
    return transaction.commit(error) ? Payment::Paid : Payment::Failed;
}

std::optional<QDateTime> Instalments::paidAt(qlonglong instalment)
{
    // The save lines logged for this instalment, newest first, at most two.
    auto q = m_dados.runner().run(QStringLiteral("SELECT `Data`, `Hora` FROM `log` WHERE `Tabela` = 'TblParcelas' AND "
                                                 "`Referencia` = ? AND `Operacao` = 'salvar' ORDER BY `Data` DESC, `Hora` DESC, "
                                                 "`Codigo` DESC LIMIT 2"),
                                  {QString::number(instalment)});
    // The last of at least two lines: a single line is the instalment's making, not its payment.
    if (!q || !q->next())
        return std::nullopt;
    const QDateTime last(q->value(0).toDate(), q->value(1).toTime());
    // A second line is required, and an invalid date or time also gives nothing.
    if (!q->next() || !last.isValid())
        return std::nullopt;
    return last;
}

std::optional<Instalments::ToFinance> Instalments::leftToFinance(qlonglong treatment, QString *error)
{
    // Ten-thousandths added up exactly by the server.
    auto q = m_dados.runner().run(
        QStringLiteral("SELECT ROUND(COALESCE(t.`Valor`, 0) * 10000) - ROUND(COALESCE(t.`Desconto`, 0) * 10000), pa.`Nome`, "
                       "(SELECT COALESCE(SUM(ROUND(p.`Valor` * 10000)), 0) FROM `parcelas` p WHERE p.`Tratamento` = t.`Codigo`) "
                       "FROM `tratamentos` t LEFT JOIN `pacientes` pa ON pa.`Codigo` = t.`Paciente` WHERE t.`Codigo` = ?"),
        {treatment}, error);
    if (!q || !q->next())
        return std::nullopt;
    // Example: Valor 1000.00 and Desconto 100.00 give 9000000 units, and instalments of 300.00 and
    // 300.00 give 6000000, so 3000000 units (300.00) are left. A negative remainder is returned as
    // Money().
    const Money left = Money::fromUnits(q->value(0).toLongLong() - q->value(2).toLongLong());
    return ToFinance{left.isNegative() ? Money() : left, q->value(1).toString()};
}

std::optional<BookletPrint> Instalments::bookletHeader(qlonglong treatment, QString *error)
{
    // An inner JOIN: a treatment without a patient row gives nothing.
    auto q = m_dados.runner().run(
        QStringLiteral("SELECT pa.`Nome`, pa.`Endereco`, pa.`Numero`, pa.`Complemento`, pa.`Cidade`, pa.`Uf`, pa.`Cep` "
                       "FROM `tratamentos` t JOIN `pacientes` pa ON pa.`Codigo` = t.`Paciente` WHERE t.`Codigo` = ?"),
        {treatment}, error);
    if (!q || !q->next())
        return std::nullopt;
    BookletPrint b;
    b.patientName = q->value(0).toString();
    b.address = streetLine(q->value(1).toString(), q->value(2).toString(), q->value(3).toString());
    b.cityState = q->value(4).toString() + QStringLiteral(", ") + q->value(5).toString();
    // The CEP is appended only when cepText gives a non-empty text.
    if (const QString cep = cepText(q->value(6).toString()); !cep.isEmpty())
        b.cityState += QStringLiteral(" - ") + cep;
    return b;
}

QString Instalments::paymentInstructions()
{
    // The row with the lowest Codigo. With no row, or a failed query, the text is empty.
    auto q = m_dados.runner().run(QStringLiteral("SELECT `Carne` FROM `carne_cfg` ORDER BY `Codigo` LIMIT 1"));
    return q && q->next() ? q->value(0).toString() : QString();
}

std::optional<InstalmentTotals> Instalments::totals(const InstalmentReportQuery &query, QString *error)
{
    // Ten-thousandths added up exactly by the server.
    QString sql = QStringLiteral("SELECT COALESCE(SUM(CASE WHEN `Pago` = 1 THEN ROUND(`Valor` * 10000) ELSE 0 END), 0), "
                                 "COALESCE(SUM(CASE WHEN `Pago` = 1 THEN 0 ELSE ROUND(`Valor` * 10000) END), 0) "
                                 "FROM `parcelas` WHERE `Codigo` > 0");
    QVariantList binds;
    if (query.from.isValid()) {
        sql += QStringLiteral(" AND `Vencimento` >= ?");
        binds << query.from;
    }
    if (query.to.isValid()) {
        sql += QStringLiteral(" AND `Vencimento` <= ?");
        binds << query.to;
    }
    if (query.paid) {
        sql += QStringLiteral(" AND `Pago` = ?");
        binds << (*query.paid ? 1 : 0);
    }
    auto q = m_dados.runner().run(sql, binds, error);
    if (!q || !q->next())
        return std::nullopt;
    return InstalmentTotals{Money::fromUnits(q->value(0).toLongLong()), Money::fromUnits(q->value(1).toLongLong())};
}

ReportLayout bookletReport(const ClinicData &clinic, const BookletPrint &booklet)
{
    // A4 in millimetres. Margins are left, top and right 10 and bottom 3, in QMarginsF order.
    Report report(PageSetup(QSizeF(210.0, 297.0), QMarginsF(10.0, 10.0, 10.0, 3.0)), QStringLiteral("Carnê"));
    // Every cell is text formatted here. The column names are the field names the bands below
    // print.
    MemoryRows coupons(
        {QStringLiteral("Vencimento"), QStringLiteral("Parcela"), QStringLiteral("Valor"), QStringLiteral("Barras")});
    for (const InstalmentInfo &c : booklet.coupons)
        coupons.append({c.dueDate.toString(QStringLiteral("dd/MM/yyyy")), c.label, currencyText(c.value), c.barcode});

    // Each side is 95 wide: a 68 main column and a 27 right column. The detail band is 74 high,
    // the 72 of the boxes plus 2.
    constexpr double half = 95.0, main = 68.0, column = half - main, height = 72.0;
    const QColor light(0xE3, 0xE3, 0xE3);
    Band &coupon = report.setDetail(Band(BandKind::Detail, height + 2.0, QStringLiteral("cupom")));
    const QString clinicText = clinic.endereco + QStringLiteral(" - ") + clinic.bairro + QStringLiteral(" - ") + clinic.telefone;
    // Two copies of the coupon sit side by side: side 0 is white at x = 0, and side 1 is shaded at
    // x = 95.
    for (int side = 0; side < 2; ++side) {
        const double x = side * half;
        const QColor fill = side == 1 ? light : QColor(Qt::white);
        // Every box takes its side's fill. A label is printed in bold at the box's top left.
        const auto box = [&](double bx, double y, double w, double h, const QString &label) {
            coupon.addBox(QRectF(bx, y, w, h), Pen{}, fill);
            if (!label.isEmpty())
                coupon.addText(QPointF(bx + 1.0, y + 0.5), label, Bold);
        };
        // The main column stacks 9 + 9 + 12 + 26 + 16 = 72, the coupon's height.
        double y = 0.0;
        box(x, y, main, 9.0, QStringLiteral("Local de Pagamento"));
        coupon.addText(QPointF(x + 1.0, y + 4.5), QStringLiteral("Somente no Consultório"), Plain);
        y += 9.0;
        box(x, y, main, 9.0, QStringLiteral("Paciente"));
        coupon.addText(QRectF(x + 1.0, y + 4.5, main - 2.0, 0), booklet.patientName, Small);
        y += 9.0;
        box(x, y, main, 12.0, QStringLiteral("Endereço"));
        coupon.addText(QRectF(x + 1.0, y + 4.5, main - 2.0, 0), booklet.address, Small);
        coupon.addText(QRectF(x + 1.0, y + 8.0, main - 2.0, 0), booklet.cityState, Small);
        y += 12.0;
        box(x, y, main, 26.0, QString());
        RichTextElement &instructions =
            coupon.addRichText(QRectF(x + 1.0, y + 1.0, main - 2.0, 24.0), literal(booklet.instructions), Small);
        // The instructions stay inside their 24-high box instead of growing the band.
        instructions.grows = false;
        y += 26.0;
        box(x, y, main, 16.0, QString());
        coupon.addText(QRectF(x + 1.0, y + 1.0, main - 2.0, 0), clinic.nome, Bold);
        TextElement &address = coupon.addText(QRectF(x + 1.0, y + 5.0, main - 2.0, 10.0), clinicText, Small);
        address.wordWrap = true;

        const double cx = x + main;
        double cy = 0.0;
        // Five 9-high boxes fill 45 of the right column. Desconto and Valor cobrado have no field
        // and are printed blank.
        for (const auto &[label, field] :
             {std::pair{QStringLiteral("Vencimento"), QStringLiteral("Vencimento")},
              std::pair{QStringLiteral("Parcela"), QStringLiteral("Parcela")},
              std::pair{QStringLiteral("Valor"), QStringLiteral("Valor")}, std::pair{QStringLiteral("Desconto"), QString()},
              std::pair{QStringLiteral("Valor cobrado"), QString()}}) {
            box(cx, cy, column, 9.0, label);
            if (!field.isEmpty())
                coupon.addField(QRectF(cx + 1.0, cy + 4.5, column - 2.0, 0), field, Plain);
            cy += 9.0;
        }
        if (side == 0) {
            // On side 0 the authentication box takes the remaining 72 − 45 = 27.
            box(cx, cy, column, height - cy, QStringLiteral("Autenticação"));
            TextElement &via = coupon.addText(QRectF(cx, height - 4.5, column - 1.0, 0), QStringLiteral("via cliente"), Small);
            via.style.alignment = Qt::AlignRight | Qt::AlignTop;
        }
    }

    // The strip prints once under each coupon, across both sides: the barcode text, its bars, and
    // a dashed line at 18.5 spanning 2 × 95 = 190.
    Band strip(BandKind::Child, 20.0, QStringLiteral("codigo_de_barras"));
    strip.addField(QPointF(0.0, 0.5), QStringLiteral("Barras"), Bold);
    BarcodeElement &bars =
        strip.addBarcode(QRectF(0.0, 5.0, 150.0, 11.0), field(QStringLiteral("Barras")), BarcodeSymbology::Codabar, false);
    bars.moduleWidthMm = 0.3048; // narrow module of 12 thousandths of an inch, wide bars twice as wide
    addDecorativeRule(strip, QPointF(160.0, 8.0), 30.0);
    strip.addLine(QLineF(0.0, 18.5, 2 * half, 18.5), Pen::dashed());
    coupon.addChild(std::move(strip));
    // coupons is local, and the layout is produced before it goes out of scope.
    report.setRows(&coupons);
    return report.layout();
}

Report instalmentReport(const ClinicData &clinic, RowSource *rows, const InstalmentTotals &totals)
{
    Report report(PageSetup::a4Portrait(10.0), QStringLiteral("Relatório Parcelas"));
    report.setTitle(compactClinicHeaderBand(clinic, false));
    // Column x positions across the page.
    constexpr double patient = 2.0, value = 110.0, due = 140.0, paid = 170.0;
    Band &header = report.setColumnHeader(Band(BandKind::ColumnHeader, Line + 2.0, QStringLiteral("colunas")));
    header.setFrame(FrameBottom);
    header.addText(QPointF(patient, 1.0), QStringLiteral("Paciente"), Bold);
    // Right-aligned in a 25-wide box ending at x = 110, the same box as the detail's amount.
    TextElement &valueHeader = header.addText(QRectF(value - 25.0, 1.0, 25.0, 0), QStringLiteral("Valor"), Bold);
    valueHeader.style.alignment = Qt::AlignRight | Qt::AlignTop;
    header.addText(QPointF(due, 1.0), QStringLiteral("Vencimento"), Bold);
    header.addText(QPointF(paid, 1.0), QStringLiteral("Pago"), Bold);

    Band &line = report.setDetail(Band(BandKind::Detail, Line, QStringLiteral("parcela")));
    // The name box is 80 wide, so it ends 5 before the amount's box begins.
    line.addField(QRectF(patient, 0.3, value - 30.0, 0), QStringLiteral("PacienteNome"), Plain);
    TextElement &amount = line.addField(QRectF(value - 25.0, 0.3, 25.0, 0), QStringLiteral("Valor"), Plain,
                                        [](const QVariant &v) { return currencyText(moneyOf(v)); });
    amount.style.alignment = Qt::AlignRight | Qt::AlignTop;
    line.addField(QPointF(due, 0.3), QStringLiteral("Vencimento"), Plain);
    line.addField(QPointF(paid, 0.3), QStringLiteral("Pago"), Plain,
                  [](const QVariant &v) { return v.toInt() == 1 ? QStringLiteral("Sim") : QStringLiteral("Não"); });

    Band &summary = report.setSummary(Band(BandKind::Summary, 3 * Line + 4.0, QStringLiteral("totais")));
    summary.setFrame(FrameTop);
    double y = 2.0;
    for (const auto &[label, sum] :
         {std::pair{QStringLiteral("Total Pago"), totals.paid}, std::pair{QStringLiteral("Total Não Pago"), totals.open},
          std::pair{QStringLiteral("Total"), totals.paid + totals.open}}) {
        summary.addText(QPointF(patient, y), label, Bold);
        summary.addText(QPointF(40.0, y), currencyText(sum), Plain);
        y += Line;
    }
    // Unlike bookletReport, the Report itself is returned, reading the caller's row source.
    report.setRows(rows);
    return report;
}

} // namespace quelvara::finance
