/*
 * Builds the printed clinical record, exam result and full patient record, and reads the rows they
 * print. The read functions run parameterised queries through the data module's runner and turn
 * each result row into a map keyed by column name; a failed query only leaves that part empty.
 * clinicalRecordReport and examResultReport share commonPatientRows, which places fixed millimetre
 * positions in a framed title band; the result lifts them 4.2 mm to fit its shorter band.
 * fullRecordReport lays out the patient block, then one sub-detail band per document kind, fed
 * from in-memory rows that the returned document keeps alive.
 */
#include "clinical/clinical_reports.h"

#include "clinical/document_lookups.h"
#include "clinical/report_pieces.h"
#include "data/dm_dados.h"
#include "domain/age.h"
#include "domain/formats.h"
#include "reports/clinic_header.h"
#include "reports/memory_rows.h"
#include "reports/report.h"
#include "reports/text_metrics.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace quelvara {

namespace {

const TextStyle Label = TextStyle::verdana(8, true);
const TextStyle Value = TextStyle::verdana(8);
// 190 mm is the A4 width less the two 10 mm margins; most right edges below are measured from it.
constexpr double ContentWidth = 190.0;

// Copies every column of the current row under its field name; q must already be positioned on a
// row.
QVariantMap rowOf(const QSqlQuery &q)
{
    QVariantMap row;
    const QSqlRecord record = q.record();
    for (int i = 0; i < record.count(); ++i)
        row.insert(record.fieldName(i), q.value(i));
    return row;
}

// Binds the patient as the query's only value and collects every row. A failed query gives the
// same empty list as no rows.
QList<QVariantMap> rowsOf(TDmDados &dados, const QString &sql, qlonglong patient)
{
    QList<QVariantMap> rows;
    if (auto q = dados.runner().run(sql, {patient}))
        while (q->next())
            rows << rowOf(*q);
    return rows;
}

using Caption = std::function<QString(const QString &)>;

// A label at (left, top) and its value at valueLeft, the value cut where the next item starts. A
// label the clinic renamed (caption) to a longer word pushes its value along rather than under it.
void labelled(Band &band, double left, double valueLeft, double top, double right, const QString &label, const QString &value,
              const Caption &caption)
{
    const QString shown = caption(label);
    band.addText(QPointF(left, top), shown, Label);
    const double labelEnd = left + metrics::textSize(shown, Label).width() + 1.0;
    // A label left as it is keeps its value at the fixed valueLeft. A renamed one starts the value
    // at whichever is further right: valueLeft, or 1 mm past the shown caption's measured end. For
    // example, a caption at 2.1 that measures 25 mm ends at 28.1, so a value meant for 21.2 starts
    // at 28.1 instead.
    addTextUpTo(band, shown == label ? valueLeft : qMax(valueLeft, labelEnd), top, right, value, Value);
}

QString text(const PatientPrintData &p, const char *column)
{
    return valueText(p.patient.value(QString::fromLatin1(column)));
}

int ageOf(const PatientPrintData &p, const QDate &today)
{
    // Age from the DtNasc column up to today, as dataidade counts it; an absent column reaches
    // dataidade as an invalid date.
    return dataidade(p.patient.value(QStringLiteral("DtNasc")).toDate(), today);
}

// The rows the record and the result share, `lift` millimetres higher on the result.
void commonPatientRows(Band &band, const PatientPrintData &p, double lift)
{
    // Every top passes through at, so with lift 4.2 the name row meant for 6.3 prints at 2.1.
    const auto at = [lift](double top) { return top - lift; };
    const auto &c = p.caption;
    labelled(band, 2.1, 21.2, at(6.3), 98.5, QStringLiteral("Paciente"), text(p, "Nome"), c);
    // The address, district, complement and postcode lines have no label; each value is only cut
    // at its right bound.
    addTextUpTo(band, 2.1, at(10.6), ContentWidth - 2.0, text(p, "Endereco"), Value);
    addTextUpTo(band, 2.1, at(14.8), 60.4, text(p, "Bairro"), Value);
    addTextUpTo(band, 61.4, at(14.8), 130.2, text(p, "Complemento"), Value);
    addTextUpTo(band, 131.2, at(14.8), ContentWidth - 2.0, text(p, "Cep"), Value);
    labelled(band, 2.1, 31.8, at(19.1), 79.4, QStringLiteral("Tel. Residencial"), text(p, "Telefone"), c);
    labelled(band, 80.4, 107.2, at(19.1), ContentWidth - 2.0, QStringLiteral("Tel. Comercial"), text(p, "Comercial"), c);
    labelled(band, 2.1, 23.3, at(23.3), 79.4, QStringLiteral("Tel. Celular"), text(p, "Celular"), c);
    labelled(band, 80.4, 102.9, at(23.3), ContentWidth - 2.0, QStringLiteral("Tel. Recado"), text(p, "Recado"), c);
    labelled(band, 2.1, 19.1, at(27.5), 47.7, QStringLiteral("Dt. Nasc."), text(p, "DtNasc"), c);
    labelled(band, 80.4, 92.3, at(27.5), ContentWidth - 2.0, QStringLiteral("Sexo"), text(p, "Sexo"), c);
    labelled(band, 2.1, 14.8, at(31.8), ContentWidth - 2.0, QStringLiteral("E-mail"), text(p, "Email"), c);
}

} // namespace

// The three queries are independent. A missing patient or a failed query leaves its part empty
// while the others still fill. Codigo breaks ties in the name order, so plans and specialists
// print in the same order on every run.
PatientPrintData readPatientPrintData(TDmDados &dados, qlonglong patient)
{
    PatientPrintData data;
    if (auto q = dados.runner().run(QStringLiteral("SELECT * FROM `pacientes` WHERE `Codigo` = ? LIMIT 1"), {patient});
        q && q->next())
        data.patient = rowOf(*q);
    if (auto q = dados.runner().run(QStringLiteral("SELECT c.`Nome`, pc.`Matricula` FROM `pac_conv` pc "
                                                   "JOIN `convenios` c ON c.`Codigo` = pc.`Convenio` "
                                                   "WHERE pc.`Paciente` = ? ORDER BY c.`Nome`, pc.`Codigo`"),
                                    {patient}))
        while (q->next())
            data.plans.append({q->value(0).toString(), q->value(1).toString()});
    if (auto q = dados.runner().run(QStringLiteral("SELECT e.`Nome` FROM `pac_esp` pe "
                                                   "JOIN `especialistas` e ON e.`Codigo` = pe.`Especialista` "
                                                   "WHERE pe.`Paciente` = ? ORDER BY e.`Nome`, pe.`Codigo`"),
                                    {patient}))
        while (q->next())
            data.specialists << q->value(0).toString();
    return data;
}

ReportLayout clinicalRecordReport(const PatientPrintData &p, const QString &recordRtf, const QDate &today)
{
    Report report(PageSetup::a4Portrait(), QStringLiteral("Prontuário"));
    Band &title = report.setTitle(Band(BandKind::Title, 62.2, QStringLiteral("paciente")));
    title.setFrame(FrameAll);
    // With lift 0 the common rows keep the record's positions; the record then adds mother, age,
    // ids, profession and plans in the gaps between them.
    commonPatientRows(title, p, 0.0);
    const auto &c = p.caption;
    labelled(title, 99.5, 124.9, 6.3, ContentWidth - 2.0, QStringLiteral("Nome da mãe"), text(p, "Mae"), c);
    // The age sits on the birth-date row, after the date's value, which is cut at 47.7; only its
    // caption goes through the relabelling.
    title.addText(QPointF(48.7, 27.5), c(QStringLiteral("Idade:")) + QLatin1Char(' ') + QString::number(ageOf(p, today)), Label);
    labelled(title, 2.1, 10.6, 36.0, 79.4, QStringLiteral("Cpf"), text(p, "Cpf"), c);
    labelled(title, 80.4, 86.0, 36.0, ContentWidth - 2.0, QStringLiteral("RG"), text(p, "Rg"), c);
    labelled(title, 2.1, 21.2, 40.2, 79.4, QStringLiteral("Profissão"), text(p, "Profissao"), c);
    labelled(title, 80.4, 99.5, 40.2, ContentWidth - 2.0, QStringLiteral("Indicação"), text(p, "Indicacao"), c);
    labelled(title, 2.1, 21.2, 44.5, 79.4, QStringLiteral("Est. Civil"), text(p, "EstadoCivil"), c);
    labelled(title, 2.1, 29.6, 50.8, 79.4, QStringLiteral("Data Cadastro"), text(p, "Cadastro"), c);
    QStringList plans;
    for (const PatientPrintData::Plan &plan : p.plans)
        plans << plan.name + QStringLiteral(" / ") + plan.membership;
    title.addText(QPointF(2.1, 57.1), c(QStringLiteral("Convênios")), Label);
    // The height of one line of Value text. The plan and specialist boxes start one line high and
    // are set to wrap and grow, one name per line, so longer lists need more room than the start.
    const double oneLine = metrics::textSize(QStringLiteral("C"), Value).height();
    // Width 80.4 - 23.3 - 1.0 = 56.1 mm, so the plans stop 1 mm before the "Profissionais" label.
    TextElement &planLines = title.addText(QRectF(23.3, 57.1, 80.4 - 23.3 - 1.0, oneLine), plans.join(QLatin1Char('\n')), Value);
    planLines.wordWrap = planLines.grows = true;
    title.addText(QPointF(80.4, 57.1), c(QStringLiteral("Profissionais")), Label);
    TextElement &specialists =
        title.addText(QRectF(105.8, 57.1, ContentWidth - 2.0 - 105.8, oneLine), p.specialists.join(QLatin1Char('\n')), Value);
    specialists.wordWrap = specialists.grows = true;
    addDecorativeRule(title, QPointF(152.4, 1.3), 36.2);

    Band &detail = report.setDetail(Band(BandKind::Detail, 4.0, QStringLiteral("prontuario")));
    detail.setFrame(FrameAll);
    // literal fixes the text to recordRtf for the band, unlike field in the full record, which
    // reads a column of each row.
    RichTextElement &recordText = detail.addRichText(QRectF(2.1, 1.0, 184.4, 0), literal(recordRtf), Value);
    recordText.justified = true;
    recordText.name = QStringLiteral("Prontuario");
    return report.layout();
}

ReportLayout examResultReport(const PatientPrintData &p, const QString &resultRtf)
{
    Report report(PageSetup::a4Portrait(), QStringLiteral("Resultado"));
    Band &title = report.setTitle(Band(BandKind::Title, 33.6, QStringLiteral("paciente")));
    title.setFrame(FrameAll);
    // A lift of 4.2 moves every common row up by 4.2 mm into the 33.6 mm band; the result prints
    // no mother, ids or plans.
    commonPatientRows(title, p, 4.2);
    // The same rule as the record's, but placed at 30.7 near the foot of the shorter band rather
    // than at 1.3.
    addDecorativeRule(title, QPointF(152.4, 30.7), 36.2);

    Band &detail = report.setDetail(Band(BandKind::Detail, 4.0, QStringLiteral("resultado")));
    detail.setFrame(FrameAll);
    detail.addRichText(QRectF(2.1, 1.0, 184.4, 0), literal(resultRtf), Value).name = QStringLiteral("Resultado");
    return report.layout();
}

// The full record --------------------------------------------------------------------------------------

FullRecord readFullRecord(TDmDados &dados, qlonglong patient)
{
    FullRecord r;
    r.clinic = readClinicData(dados);
    r.patient = readPatientPrintData(dados, patient);
    // Each document list runs in date order, with Codigo breaking ties between documents of the
    // same day.
    r.certificates = rowsOf(dados,
                            QStringLiteral("SELECT `Data`, `Dias`, `Cid`, `Prescricao` FROM `atestados` "
                                           "WHERE `Paciente` = ? ORDER BY `Data`, `Codigo`"),
                            patient);
    r.prescriptions = rowsOf(dados,
                             QStringLiteral("SELECT `Data`, `Prescricao` FROM `receitas` WHERE `Paciente` = ? "
                                            "ORDER BY `Data`, `Codigo`"),
                             patient);
    r.exams = rowsOf(dados,
                     QStringLiteral("SELECT `Data`, `Procedimento_Exame`, `Realizado`, `Resultado` FROM `exames` "
                                    "WHERE `Paciente` = ? ORDER BY `Data`, `Codigo`"),
                     patient);
    // Only the first record row by Codigo is read; with no row the record text stays empty.
    if (auto q = dados.runner().run(QStringLiteral("SELECT `Prontuario` FROM `prontuario` WHERE `Paciente` = ? "
                                                   "ORDER BY `Codigo` LIMIT 1"),
                                    {patient});
        q && q->next())
        r.record = q->value(0).toString();
    return r;
}

namespace {

// Rows held for one block kind of the full record.
std::unique_ptr<MemoryRows> memoryRows(const QStringList &columns, const QList<QVariantMap> &rows)
{
    // Each map becomes a row of values in the order of columns; a column missing from the map
    // gives a null value.
    auto out = std::make_unique<MemoryRows>(columns);
    for (const QVariantMap &row : rows) {
        QVariantList values;
        for (const QString &c : columns)
            values << row.value(c);
        out->append(values);
    }
    return out;
}

// A null value prints blank, 1 prints "Sim", and any other value prints "Não".
QString doneText(const QVariant &value)
{
    if (value.isNull())
        return {};
    return value.toInt() == 1 ? QStringLiteral("Sim") : QStringLiteral("Não");
}

// One framed block of a kind of document: its first line of labelled values, its text below.
Band documentBlock(const QString &name)
{
    // Every document block starts 10 mm high with a frame on all four sides.
    Band band(BandKind::SubDetail, 10.0, name);
    band.setFrame(FrameAll);
    return band;
}

// A label and a value from the block's row, the value right after the label.
void rowValue(Band &band, double left, double right, const QString &label, const QString &column, Formatter format = {})
{
    band.addText(QPointF(left, 1.5), label, Label);
    const double at = left + metrics::textSize(label, Label).width() + 1.5;
    // The field starts 1.5 mm past the measured label. qMax keeps its width at least 1 mm when the
    // label reaches or passes right, so a label ending at 59.5 with right 60.0 still gets a 1 mm
    // field at 61.0.
    band.addField(QRectF(at, 1.5, qMax(1.0, right - at - 1.0), 0), column, Value, std::move(format));
}

} // namespace

ReportDocument fullRecordReport(const FullRecord &r, const QDate &today)
{
    Report report(PageSetup::a4Portrait(), QStringLiteral("Prontuário do Paciente"));
    report.setTitle(clinicHeaderBand(r.clinic));

    // The patient block of the patient sheet, from "Código" down to "Cartão SUS".
    const PatientPrintData &p = r.patient;
    // A 95.2 mm band holds the whole patient block. left and middle are the two label columns, and
    // 154.5 starts the number and photo column.
    Band &detail = report.setDetail(Band(BandKind::Detail, 95.2, QStringLiteral("paciente")));
    constexpr double left = 6.3;
    constexpr double middle = 91.0;
    // Unlike labelled, the value always follows the label's measured width by 1.5 mm and is cut
    // 1.5 mm before right; no caption relabelling applies here.
    const auto labelledAfter = [&](double x, double top, const QString &label, const QString &value, double right) {
        detail.addText(QPointF(x, top), label, Label);
        const double at = x + metrics::textSize(label, Label).width() + 1.5;
        addTextUpTo(detail, at, top, right - 1.5, value, Value);
    };
    labelledAfter(left, 6.3, QStringLiteral("Código"), text(p, "Codigo"), ContentWidth);
    labelledAfter(left, 12.7, QStringLiteral("Nome"), text(p, "Nome"), ContentWidth);
    labelledAfter(left, 19.1, QStringLiteral("CEP"), text(p, "Cep"), middle);
    labelledAfter(left, 25.4, QStringLiteral("Endereço"), text(p, "Endereco"), 154.5);
    labelledAfter(154.5, 25.4, QStringLiteral("Número"), text(p, "Numero"), ContentWidth);
    labelledAfter(left, 31.8, QStringLiteral("Bairro"), text(p, "Bairro"), middle);
    labelledAfter(middle, 31.8, QStringLiteral("Cidade"), text(p, "Cidade"), 154.5);
    detail.addText(QPointF(154.5, 31.8), QStringLiteral("Foto"), Label);
    // The photo is a 27.8 mm square under its label; the rows beside it end at 154.5 so they do
    // not run into it.
    detail.addImage(QRectF(154.5, 35.5, 27.8, 27.8), literal(p.patient.value(QStringLiteral("Foto"))));
    labelledAfter(left, 38.1, QStringLiteral("Complemento"), text(p, "Complemento"), middle);
    labelledAfter(middle, 38.1, QStringLiteral("UF"), text(p, "Uf"), 154.5);
    labelledAfter(left, 44.5, QStringLiteral("Telefone"), text(p, "Telefone"), middle);
    labelledAfter(middle, 44.5, QStringLiteral("Celular"), text(p, "Celular"), 154.5);
    labelledAfter(left, 50.8, QStringLiteral("Comercial"), text(p, "Comercial"), middle);
    labelledAfter(middle, 50.8, QStringLiteral("Recado"), text(p, "Recado"), 154.5);
    labelledAfter(left, 57.1, QStringLiteral("CPF"), text(p, "Cpf"), middle);
    labelledAfter(middle, 57.1, QStringLiteral("RG"), text(p, "Rg"), 154.5);
    labelledAfter(left, 63.5, QStringLiteral("E-mail"), text(p, "Email"), 154.5);
    labelledAfter(left, 69.8, QStringLiteral("Nascimento"), text(p, "DtNasc"), 52.9);
    labelledAfter(52.9, 69.8, QStringLiteral("Idade"), QString::number(ageOf(p, today)), middle);
    labelledAfter(middle, 69.8, QStringLiteral("Sexo"), text(p, "Sexo"), 129.1);
    labelledAfter(129.1, 69.8, QStringLiteral("Indicação"), text(p, "Indicacao"), ContentWidth);
    // Credits print through amountText, formatted as money.
    labelledAfter(left, 76.2, QStringLiteral("Créditos"), amountText(p.patient.value(QStringLiteral("Creditos"))), middle);
    labelledAfter(left, 82.5, QStringLiteral("Profissão"), text(p, "Profissao"), middle);
    labelledAfter(middle, 82.5, QStringLiteral("Estado Civil"), text(p, "EstadoCivil"), ContentWidth);
    labelledAfter(left, 88.9, QStringLiteral("Cartão SUS"), text(p, "CartaoSus"), ContentWidth);

    // The rows of each block kind live as long as the document.
    struct Blocks {
        std::unique_ptr<MemoryRows> plans, certificates, prescriptions, exams;
    };
    // The MemoryRows live in a shared Blocks that ReportDocument::paged receives. The sub-detail
    // bands hold only get() pointers, which stay valid only while the document keeps blocks.
    auto blocks = std::make_shared<Blocks>();
    QList<QVariantMap> planRows;
    // Plans become maps keyed by the same column names that rowValue later reads as fields.
    for (const PatientPrintData::Plan &plan : p.plans)
        planRows << QVariantMap{{QStringLiteral("Convenio"), plan.name}, {QStringLiteral("Matricula"), plan.membership}};
    const auto &plans = blocks->plans = memoryRows({QStringLiteral("Convenio"), QStringLiteral("Matricula")}, planRows);
    const auto &certificates = blocks->certificates = memoryRows(
        {QStringLiteral("Data"), QStringLiteral("Dias"), QStringLiteral("Cid"), QStringLiteral("Prescricao")}, r.certificates);
    const auto &prescriptions = blocks->prescriptions =
        memoryRows({QStringLiteral("Data"), QStringLiteral("Prescricao")}, r.prescriptions);
    const auto &exams = blocks->exams = memoryRows(
        {QStringLiteral("Data"), QStringLiteral("Procedimento_Exame"), QStringLiteral("Realizado"), QStringLiteral("Resultado")},
        r.exams);

    Band planLine(BandKind::SubDetail, 6.9, QStringLiteral("convenio"));
    rowValue(planLine, left, middle, QStringLiteral("Convênio"), QStringLiteral("Convenio"));
    rowValue(planLine, middle, ContentWidth, QStringLiteral("Matrícula"), QStringLiteral("Matricula"));
    // printIfEmpty prints the band once even with no plans, so every kind shows a block.
    report.addSubDetail(std::move(planLine), plans.get()).printIfEmpty = true;

    Band certificate = documentBlock(QStringLiteral("atestado"));
    rowValue(certificate, 2.1, 60.0, QStringLiteral("Atestado em"), QStringLiteral("Data"));
    rowValue(certificate, 60.0, 100.0, QStringLiteral("Tempo (dias)"), QStringLiteral("Dias"));
    rowValue(certificate, 100.0, ContentWidth, QStringLiteral("Cid"), QStringLiteral("Cid"));
    certificate.addRichText(QRectF(2.1, 6.3, 184.4, 0), field(QStringLiteral("Prescricao")), Value).name =
        QStringLiteral("Prescricao");
    report.addSubDetail(std::move(certificate), certificates.get()).printIfEmpty = true;

    Band prescription = documentBlock(QStringLiteral("receita"));
    rowValue(prescription, 2.1, ContentWidth, QStringLiteral("Receita em"), QStringLiteral("Data"));
    prescription.addRichText(QRectF(2.1, 6.3, 184.4, 0), field(QStringLiteral("Prescricao")), Value).name =
        QStringLiteral("Prescricao");
    report.addSubDetail(std::move(prescription), prescriptions.get()).printIfEmpty = true;

    Band exam = documentBlock(QStringLiteral("exame"));
    rowValue(exam, 2.1, 50.0, QStringLiteral("Exame em"), QStringLiteral("Data"));
    rowValue(exam, 50.0, 145.1, QStringLiteral("Nome"), QStringLiteral("Procedimento_Exame"));
    // The Realizado flag prints through doneText, not as the raw number.
    rowValue(exam, 146.1, ContentWidth, QStringLiteral("Realizado"), QStringLiteral("Realizado"), doneText);
    exam.addRichText(QRectF(2.1, 6.3, 184.4, 0), field(QStringLiteral("Resultado")), Value).name = QStringLiteral("Resultado");
    report.addSubDetail(std::move(exam), exams.get()).printIfEmpty = true;

    // The record text closes the document, below a rule drawn across the full content width.
    Band &summary = report.setSummary(Band(BandKind::Summary, 10.0, QStringLiteral("prontuario")));
    summary.addLine(QLineF(0.0, 0.5, ContentWidth, 0.5));
    summary.addText(QPointF(2.1, 2.1), QStringLiteral("Prontuário"), Label);
    RichTextElement &recordText = summary.addRichText(QRectF(2.1, 6.3, 184.4, 0), literal(r.record), Value);
    recordText.justified = true;
    recordText.name = QStringLiteral("Prontuario");
    return ReportDocument::paged(std::move(report), blocks);
}

} // namespace quelvara
