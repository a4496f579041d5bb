/*
 * These treatment rules work on three shared objects of the data module: the treatments table's
 * current row, the line-list query and the line table. openLines points the line query at the
 * current treatment. load then sums the lines into Valor and Total. The line changes here do not
 * recompute those totals, so they follow the lines only after load runs. deleteTreatment removes
 * the instalments by statement and the treatment through its table object, in one transaction.
 * printData fills a TreatmentPrint from the current row, and the print helpers build the report
 * layout from it.
 */
#include "finance/treatments.h"

#include "data/dm_dados.h"
#include "domain/formats.h"
#include "finance/amounts.h"
#include "finance/lookups.h"
#include "data/transaction.h"
#include "reports/clinic_header.h"
#include "reports/memory_rows.h"
#include "reports/report.h"

#include <cmath>

namespace quelvara::finance {

namespace {

// A null value converts to 0, so a missing amount reads as zero money.
Money moneyOf(const QVariant &v)
{
    return Money::fromDouble(v.toDouble());
}

// An equal value is left alone, so the field stays unmodified; load relies on this to decide
// whether to save.
bool setMoney(TableObject &table, const QString &field, Money value)
{
    const QVariant current = table.value(field);
    if (!current.isNull() && moneyOf(current) == value)
        return true;
    return table.setValue(field, value.toDouble());
}

QString yesNo(bool yes)
{
    return yes ? QStringLiteral("Sim") : QStringLiteral("Não");
}

const TextStyle Plain = TextStyle::verdana(8);
const TextStyle Bold = TextStyle::verdana(8, true);
constexpr double Line = 4.6;

} // namespace

// Fourteen lines in a fixed order: the header, the patient's statement, the date as dd/MM/yyyy,
// the time as hh:mm:ss, a signature line over the patient's name, and two empty lines at the end.
QStringList procedureVoucher(const QString &clinicName, const QString &patientName, const QDateTime &now)
{
    return {clinicName,
            QStringLiteral("*************************"),
            QStringLiteral("comprovante de procedimento"),
            QStringLiteral("*************************"),
            QString(QStringLiteral("eu, ") + patientName + QStringLiteral(", reconheço")),
            QStringLiteral("que realizei nesta clínica o tratamento"),
            QStringLiteral("acima."),
            now.date().toString(QStringLiteral("dd/MM/yyyy")),
            now.time().toString(QStringLiteral("hh:mm:ss")),
            QString(),
            QStringLiteral("______________________"),
            patientName,
            QString(),
            QString()};
}

ReportLayout treatmentReport(const ClinicData &clinic, const TreatmentPrint &t)
{
    Report report(PageSetup::a4Portrait(10.0), QStringLiteral("Tratamento"));
    report.setTitle(clinicHeaderBand(clinic));

    // The height fits the rows below. y runs 3.0, 7.6, 12.2 and 16.8 for the four labelled rows,
    // then 22.4 for the dates, 27.0 for the amounts and 32.6 for Finalizado. That last row ends at
    // 37.2, inside 8 × 4.6 + 6 = 42.8.
    Band &detail = report.setDetail(Band(BandKind::Detail, 8 * Line + 6.0, QStringLiteral("tratamento")));
    constexpr double left = 2.1, value = 30.0;
    double y = 3.0;
    for (const auto &[label, text] :
         {std::pair{QStringLiteral("Código"), t.code}, std::pair{QStringLiteral("Tratamento"), t.treatment},
          std::pair{QStringLiteral("Paciente"), t.patient}, std::pair{QStringLiteral("Especialista"), t.specialist}}) {
        detail.addText(QPointF(left, y), label, Bold);
        // A rect rather than a point, so the value gets a width of 155 from x 30.
        detail.addText(QRectF(value, y, 155.0, 0), text, Plain);
        y += Line;
    }
    y += 1.0;
    const auto pair = [&](double x, const QString &label, double vx, const QString &text) {
        detail.addText(QPointF(x, y), label, Bold);
        detail.addText(QPointF(vx, y), text, Plain);
    };
    pair(left, QStringLiteral("Início"), value, t.start.toString(QStringLiteral("dd/MM/yyyy")));
    pair(60.0, QStringLiteral("Término"), 78.0, t.end.toString(QStringLiteral("dd/MM/yyyy")));
    y += Line;
    pair(left, QStringLiteral("Valor"), value, currencyText(t.value));
    pair(60.0, QStringLiteral("Desconto"), 78.0, currencyText(t.discount));
    pair(100.0, QStringLiteral("Total"), 112.0, currencyText(t.total));
    y += Line + 1.0;
    pair(left, QStringLiteral("Finalizado"), value, yesNo(t.finished));

    // The x positions of the five columns are shared by the header and the line band, so each
    // title sits over its values.
    constexpr double service = 2.1, unit = 100.0, quantity = 128.0, total = 145.0, done = 172.0;
    Band header(BandKind::SubDetail, Line + 2.0, QStringLiteral("cabecalho_servicos"));
    header.setFrame(FrameBottom);
    header.addText(QPointF(service, 1.0), QStringLiteral("Serviço"), Bold);
    header.addText(QPointF(unit, 1.0), QStringLiteral("Valor"), Bold);
    header.addText(QPointF(quantity, 1.0), QStringLiteral("Qtde"), Bold);
    header.addText(QPointF(total, 1.0), QStringLiteral("Total"), Bold);
    header.addText(QPointF(done, 1.0), QStringLiteral("Finalizado"), Bold);
    report.addSubDetail(std::move(header), nullptr);

    // These column names must be the ones the line band's fields ask for below.
    MemoryRows lines({QStringLiteral("Servico"), QStringLiteral("Valor"), QStringLiteral("Qtde"), QStringLiteral("Total"),
                      QStringLiteral("Fin")});
    for (const TreatmentPrint::Line &l : t.lines)
        lines.append({l.service, printedAmountText(l.unitValue), l.quantity, printedAmountText(l.total), yesNo(l.done)});
    Band line(BandKind::SubDetail, Line, QStringLiteral("servico"));
    // The service text gets 100 − 2.1 − 2 = 95.9 of width, stopping 2 short of the Valor column.
    line.addField(QRectF(service, 0.5, unit - service - 2.0, 0), QStringLiteral("Servico"), Plain);
    line.addField(QPointF(unit, 0.5), QStringLiteral("Valor"), Plain);
    line.addField(QPointF(quantity, 0.5), QStringLiteral("Qtde"), Plain);
    line.addField(QPointF(total, 0.5), QStringLiteral("Total"), Plain);
    line.addField(QPointF(done, 0.5), QStringLiteral("Fin"), Plain);
    report.addSubDetail(std::move(line), &lines);
    return report.layout();
}

Treatments::Treatments(TDmDados &dados)
    : m_dados(dados)
{
}

void Treatments::openLines()
{
    TableObject &treatments = m_dados.TblTratamentos();
    QueryObject &lines = m_dados.SqlTratamentoServicos();
    // A treatment still being inserted has no saved key, so the filter uses -1 in place of one.
    const bool saved = treatments.hasCurrentRow() && treatments.state() != TableObject::State::Insert;
    lines.setCondition(Filter::equals(QStringLiteral("tratamento_servicos.Tratamento"), saved ? treatments.key() : -1));
    // Sorting by Realizado first puts open lines (0) before done ones (1); Cod orders the lines
    // within each group.
    lines.setOrder({QStringLiteral("Realizado"), QStringLiteral("Cod")});
    if (lines.open())
        lines.first();
}

void Treatments::load()
{
    TableObject &treatments = m_dados.TblTratamentos();
    openLines();
    if (!treatments.hasCurrentRow() || treatments.state() == TableObject::State::Insert)
        return;
    QueryObject &lines = m_dados.SqlTratamentoServicos();
    Money sum;
    // For example, line totals 150.00 and 50.00 with Desconto 20.00 give Valor 200.00 and Total
    // 180.00.
    for (lines.first(); !lines.eof(); lines.next())
        sum += moneyOf(lines.value(QStringLiteral("Total")));
    lines.first(); // the grid's current line is the first again
    const bool wasEditing = treatments.isEditing();
    // An edit is opened only if the row was not already being edited, and this is remembered for
    // the end.
    if (!wasEditing && !treatments.edit())
        return;
    setMoney(treatments, QStringLiteral("Valor"), sum);
    setMoney(treatments, QStringLiteral("Total"), sum - moneyOf(treatments.value(QStringLiteral("Desconto"))));
    const bool changed = treatments.isModified(QStringLiteral("Valor")) || treatments.isModified(QStringLiteral("Total"));
    // A row that was already being edited is always posted, so the window's own edits are saved
    // with the totals. A row opened here is posted only if the totals changed, and cancelled back
    // otherwise or when its post fails.
    if (wasEditing || changed) {
        if (!treatments.post() && !wasEditing)
            treatments.cancel();
    } else {
        treatments.cancel();
    }
}

bool Treatments::addService(qlonglong serviceCode, qint64 quantity)
{
    TableObject &treatments = m_dados.TblTratamentos();
    const auto service = serviceByCode(m_dados, serviceCode);
    // Everything is checked before anything is appended, so a false return adds nothing.
    if (!treatments.hasCurrentRow() || treatments.state() == TableObject::State::Insert || !service || quantity < 1 ||
        quantity > MaximumTreatmentQuantity)
        return false;
    TableObject &lines = m_dados.TblTratamento_servicos();
    if (!lines.append())
        return false;
    // The price is copied into the line: a price of 80.00 with quantity 3 stores Unidade 80.00 and
    // Total 240.00, and a later price change leaves the line as it is.
    const bool set = lines.setValue(QStringLiteral("Tratamento"), treatments.key()) &&
                     lines.setValue(QStringLiteral("Servico"), serviceCode) &&
                     lines.setValue(QStringLiteral("Unidade"), service->price.toDouble()) &&
                     lines.setValue(QStringLiteral("Quantidade"), double(quantity)) &&
                     lines.setValue(QStringLiteral("Total"), (service->price * quantity).toDouble()) &&
                     lines.setValue(QStringLiteral("Realizado"), 0);
    if (!set || !lines.post()) {
        // Drops the half-filled line from the shared line table.
        lines.cancel();
        return false;
    }
    return true;
}

Treatments::LineResult Treatments::removeLine(qlonglong lineCode)
{
    TableObject &lines = m_dados.TblTratamento_servicos();
    // Codes of 0 or less are NotFound without a search.
    if (lineCode <= 0 || !lines.locate(QStringLiteral("Codigo"), lineCode))
        return LineResult::NotFound;
    return lines.remove() ? LineResult::Done : LineResult::Failed;
}

Treatments::LineResult Treatments::markDone(qlonglong lineCode)
{
    TableObject &lines = m_dados.TblTratamento_servicos();
    if (lineCode <= 0 || !lines.locate(QStringLiteral("Codigo"), lineCode))
        return LineResult::NotFound;
    if (!lines.edit() || !lines.setValue(QStringLiteral("Realizado"), 1) || !lines.post()) {
        lines.cancel();
        return LineResult::Failed;
    }
    return LineResult::Done;
}

bool Treatments::deleteTreatment(QString *error)
{
    TableObject &treatments = m_dados.TblTratamentos();
    // An edit left open is dropped first, so remove acts on the row as saved.
    if (treatments.isEditing())
        treatments.cancel();
    if (!treatments.hasCurrentRow())
        return false;
    const qlonglong code = treatments.key();
    Transaction transaction(m_dados.runner(), error);
    if (!transaction.isOpen())
        return false;
    // Each early return from here on leaves the transaction uncommitted.
    if (!m_dados.runner().run(QStringLiteral("DELETE FROM `parcelas` WHERE `Tratamento` = ?"), {code}, error))
        return false;
    if (!treatments.remove()) {
        if (error)
            *error = treatments.lastError();
        return false;
    }
    if (!transaction.commit(error)) {
        // After a failed commit, the treatments are read again so the table object matches the
        // server.
        treatments.refresh();
        return false;
    }
    // The instalments were deleted by statement, so their table object is read again.
    m_dados.TblParcelas().refresh();
    return true;
}

qlonglong Treatments::patientCode()
{
    TableObject &treatments = m_dados.TblTratamentos();
    // Paciente is read as a double and rounded to the nearest whole code: 41.9999 gives 42.
    return treatments.hasCurrentRow() ? qlonglong(std::llround(treatments.value(QStringLiteral("Paciente")).toDouble())) : 0;
}

TreatmentPrint Treatments::printData()
{
    TableObject &t = m_dados.TblTratamentos();
    TreatmentPrint p;
    if (!t.hasCurrentRow())
        return p;
    p.code = t.text(QStringLiteral("Codigo"));
    p.treatment = t.value(QStringLiteral("Tratamento")).toString();
    p.patient = patientName(m_dados, patientCode());
    p.specialist = specialistName(m_dados, qlonglong(std::llround(t.value(QStringLiteral("Especialista")).toDouble())));
    p.start = t.value(QStringLiteral("Inicio")).toDate();
    p.end = t.value(QStringLiteral("Termino")).toDate();
    p.value = moneyOf(t.value(QStringLiteral("Valor")));
    p.discount = moneyOf(t.value(QStringLiteral("Desconto")));
    p.total = moneyOf(t.value(QStringLiteral("Total")));
    p.finished = t.value(QStringLiteral("Finalizado")).toInt() == 1;
    // The line query is opened again for the current treatment before its lines are read from the
    // first one.
    openLines();
    QueryObject &lines = m_dados.SqlTratamentoServicos();
    for (lines.first(); !lines.eof(); lines.next())
        p.lines.append({lines.value(QStringLiteral("Servico")).toString(), moneyOf(lines.value(QStringLiteral("Unidade"))),
                        plainAmountText(moneyOf(lines.value(QStringLiteral("Quantidade")))),
                        moneyOf(lines.value(QStringLiteral("Total"))), lines.value(QStringLiteral("Realizado")).toInt() == 1});
    return p;
}

} // namespace quelvara::finance
