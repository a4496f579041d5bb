/*
 * Lays out the printed contract: the letterhead as title, then a detail band with the contract
 * number, to which the contracted party, contracting party, guardian, terms, clauses and closing
 * blocks attach in that order as child bands. contractPrint gathers what it prints: the contract
 * map as given, plus the patient and specialist rows looked up by the codes it holds. The child
 * blocks have frames only on the sides, and the closing block also at the bottom, so the stack
 * prints as one column of side borders closed by a single bottom line.
 */
#include "clinical/contract_report.h"

#include "clinical/contract_terms.h"
#include "clinical/document_lookups.h"
#include "clinical/report_pieces.h"
#include "data/dm_dados.h"
#include "domain/formats.h"
#include "reports/clinic_header.h"
#include "reports/report.h"
#include "reports/text_metrics.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace quelvara {

namespace {

const TextStyle Value = TextStyle::verdana(8);
const TextStyle Bold = TextStyle::verdana(8, true);
const TextStyle Heading = TextStyle::verdana(8, true).underlined();
constexpr double ContentWidth = 190.0;
// Left and right only, so adjoining blocks print no line between them.
constexpr int Sides = FrameLeft | FrameRight;

// A null code returns an empty map without a query, and so does a code with no row. The table name
// goes into the SQL text; only the code is bound.
QVariantMap rowByCode(TDmDados &dados, const QString &table, const QVariant &code)
{
    QVariantMap row;
    if (code.isNull())
        return row;
    auto q = dados.runner().run(QStringLiteral("SELECT * FROM `%1` WHERE `Codigo` = ? LIMIT 1").arg(table), {code.toLongLong()});
    if (q && q->next()) {
        const QSqlRecord record = q->record();
        for (int i = 0; i < record.count(); ++i)
            row.insert(record.fieldName(i), q->value(i));
    }
    return row;
}

QString of(const QVariantMap &row, const char *column)
{
    return valueText(row.value(QString::fromLatin1(column)));
}

// An empty heading adds no text; the clauses and closing blocks pass one and place their own text.
Band block(const QString &name, double height, const QString &heading)
{
    Band band(BandKind::Child, height, name);
    band.setFrame(Sides);
    if (!heading.isEmpty())
        band.addText(QPointF(6.3, 2.1), heading, Heading);
    return band;
}

// A label and its value right after it.
void labelValue(Band &band, double left, double top, double right, const QString &label, const QString &value)
{
    band.addText(QPointF(left, top), label, Bold);
    // The value starts 1.5 mm after the label's measured width, so it follows the label whatever
    // its length, and is cut 1 mm before right.
    const double at = left + metrics::textSize(label, Bold).width() + 1.5;
    addTextUpTo(band, at, top, right - 1.0, value, Value);
}

// A label at left and its value at valueLeft.
void labelAt(Band &band, double left, double valueLeft, double top, double right, const QString &label, const QString &value)
{
    band.addText(QPointF(left, top), label, Bold);
    // A fixed value column, so the values of the terms rows line up under each other.
    addTextUpTo(band, valueLeft, top, right - 1.0, value, Value);
}

} // namespace

ContractPrint contractPrint(TDmDados &dados, const QVariantMap &contract)
{
    ContractPrint p;
    p.clinic = readClinicData(dados);
    p.contract = contract;
    p.patient = rowByCode(dados, QStringLiteral("pacientes"), contract.value(QStringLiteral("Paciente")));
    p.specialist = rowByCode(dados, QStringLiteral("especialistas"), contract.value(QStringLiteral("Especialista")));
    return p;
}

ReportLayout contractReport(const ContractPrint &p)
{
    Report report(PageSetup::a4Portrait(), QStringLiteral("Contrato"));
    report.setTitle(clinicHeaderBand(p.clinic));
    const QVariantMap &c = p.contract;

    Band &number = report.setDetail(Band(BandKind::Detail, 7.4, QStringLiteral("numero")));
    number.setFrame(Sides);
    labelValue(number, 6.3, 3.2, ContentWidth, QStringLiteral("Contrato Número"), of(c, "Codigo"));

    // 57.1 mm fits the clinic lines, 4.2 mm apart from 7.4 to 32.8, then the professional's
    // heading at 42.3 and two lines below it.
    Band contracted = block(QStringLiteral("contratado"), 57.1, QStringLiteral("CONTRATADO"));
    addTextUpTo(contracted, 6.3, 7.4, ContentWidth - 2.0, p.clinic.nome, Bold);
    addTextUpTo(contracted, 6.3, 11.6, ContentWidth - 2.0, p.clinic.endereco, Value);
    // The two columns split at 75.2 and 76.2, leaving a 1 mm gap between values.
    addTextUpTo(contracted, 6.3, 15.9, 75.2, p.clinic.bairro, Value);
    addTextUpTo(contracted, 76.2, 15.9, ContentWidth - 2.0, p.clinic.complemento, Value);
    addTextUpTo(contracted, 6.3, 20.1, ContentWidth - 2.0, p.clinic.cep, Value);
    addTextUpTo(contracted, 6.3, 24.3, 75.2, p.clinic.cidade, Value);
    addTextUpTo(contracted, 76.2, 24.3, ContentWidth - 2.0, p.clinic.uf, Value);
    addTextUpTo(contracted, 6.3, 28.6, ContentWidth - 2.0, p.clinic.telefone, Value);
    addTextUpTo(contracted, 6.3, 32.8, 75.2, p.clinic.cnpj, Value);
    addTextUpTo(contracted, 76.2, 32.8, ContentWidth - 2.0, p.clinic.ie, Value);
    contracted.addText(QPointF(6.3, 42.3), QStringLiteral("PROFISSIONAL RESPONSÁVEL"), Heading);
    addTextUpTo(contracted, 6.3, 47.9, ContentWidth - 2.0, of(p.specialist, "Nome"), Bold);
    addTextUpTo(contracted, 6.3, 52.1, 75.2, of(p.specialist, "Cpf"), Value);
    addTextUpTo(contracted, 76.2, 52.1, ContentWidth - 2.0, of(p.specialist, "Registro"), Value);
    number.addChild(std::move(contracted));

    Band contracting = block(QStringLiteral("contratante"), 29.0, QStringLiteral("CONTRATANTE"));
    addTextUpTo(contracting, 6.3, 7.4, ContentWidth - 2.0, of(p.patient, "Nome"), Value);
    addTextUpTo(contracting, 6.3, 11.6, 119.7, of(p.patient, "Endereco"), Value);
    addTextUpTo(contracting, 120.7, 11.6, ContentWidth - 2.0, of(p.patient, "Bairro"), Value);
    addTextUpTo(contracting, 6.3, 15.9, 71.0, of(p.patient, "Complemento"), Value);
    addTextUpTo(contracting, 72.0, 15.9, 119.7, of(p.patient, "Cidade"), Value);
    addTextUpTo(contracting, 120.7, 15.9, ContentWidth - 2.0, of(p.patient, "Uf"), Value);
    addTextUpTo(contracting, 6.3, 20.1, 71.0, of(p.patient, "Telefone"), Value);
    addTextUpTo(contracting, 72.0, 20.1, ContentWidth - 2.0, of(p.patient, "Celular"), Value);
    addTextUpTo(contracting, 6.3, 24.3, 71.0, of(p.patient, "Cpf"), Value);
    addTextUpTo(contracting, 72.0, 24.3, ContentWidth - 2.0, of(p.patient, "Rg"), Value);
    number.addChild(std::move(contracting));

    Band guardian = block(QStringLiteral("responsavel"), 16.5, QStringLiteral("RESPONSÁVEL"));
    addTextUpTo(guardian, 6.3, 7.4, ContentWidth - 2.0, of(c, "Responsavel"), Value);
    addTextUpTo(guardian, 6.3, 11.6, 71.0, of(c, "CpfResp"), Value);
    addTextUpTo(guardian, 72.0, 11.6, ContentWidth - 2.0, of(c, "RgResp"), Value);
    number.addChild(std::move(guardian));

    Band terms =
        block(QStringLiteral("valores"), 21.0, QStringLiteral("SOBRE O PERÍODO E VALORES CONTRATADOS NESTE INSTRUMENTO"));
    const auto amount = [&c](const char *column) { return amountText(c.value(QString::fromLatin1(column))); };
    labelValue(terms, 6.3, 7.4, 50.8, QStringLiteral("Início"), of(c, "Inicio"));
    labelAt(terms, 50.8, 67.7, 7.4, 124.9, QStringLiteral("Término"), of(c, "Termino"));
    labelAt(terms, 124.9, 137.6, 7.4, ContentWidth, QStringLiteral("Valor"), amount("Valor"));
    labelValue(terms, 6.3, 11.6, 50.8, QStringLiteral("Sinal"), amount("Entrada"));
    labelAt(terms, 50.8, 67.7, 11.6, 124.9, QStringLiteral("Desconto"), amount("Desconto"));
    labelAt(terms, 124.9, 154.5, 11.6, ContentWidth, QStringLiteral("Total parcelado"), amount("Total"));
    labelValue(terms, 6.3, 15.9, 50.8, QStringLiteral("Nº Parcelas"), of(c, "Parcelas"));
    // The instalments text comes from the total as Money and the number of instalments; when it is
    // empty, the stored ValorParcela prints instead.
    const QString instalments = contractInstalmentsText(Money::fromDouble(c.value(QStringLiteral("Total")).toDouble()),
                                                        c.value(QStringLiteral("Parcelas")).toDouble());
    labelAt(terms, 50.8, 84.7, 15.9, 124.9, QStringLiteral("Valor das Parcelas"),
            instalments.isEmpty() ? amount("ValorParcela") : instalments);
    labelAt(terms, 124.9, 162.7, 15.9, ContentWidth, QStringLiteral("Vencimento todo dia"), of(c, "Vencimento"));
    number.addChild(std::move(terms));

    // The heading is left empty so the clauses can place their own at 1.5 instead of 2.1, in an 8
    // mm band.
    Band clauses = block(QStringLiteral("clausulas"), 8.0, QString());
    clauses.addText(QPointF(6.3, 1.5), QStringLiteral("CLÁUSULAS"), Heading);
    clauses.addRichText(QRectF(6.3, 6.3, 182.3, 0), literal(c.value(QStringLiteral("Clausulas"))), Value).name =
        QStringLiteral("Clausulas");
    number.addChild(std::move(clauses));

    Band closing = block(QStringLiteral("encerramento"), 58.0, QString());
    closing.setFrame(Sides | FrameBottom);
    // The sentence wraps where the page ends; what follows moves down with it.
    const double oneLine = metrics::textSize(QStringLiteral("E"), Value).height();
    // Width 190 - 8.4 = 181.6 mm from 6.3, so the sentence ends at 187.9, 2.1 mm inside the
    // content width.
    TextElement &sentence = closing.addText(
        QRectF(6.3, 4.2, ContentWidth - 8.4, oneLine),
        QStringLiteral(
            "E por estarem justos e acertados, assinam o presente Contrato em duas vias de igual teor e valor para que o mesmo"),
        Value);
    sentence.wordWrap = sentence.grows = true;
    closing.addText(QPointF(6.3, 8.0), QStringLiteral("faça cumprir seus efeitos legais."), Value);
    // The city is right-aligned in a box ending at 123.0, with the comma at 123.0 and the date at
    // 125.0, so "city, date" stays together whatever the city's length.
    closing.addText(QRectF(6.3, 16.9, 123.0 - 6.3, 0), p.clinic.cidade, Value.aligned(Qt::AlignRight | Qt::AlignTop));
    closing.addText(QPointF(123.0, 16.9), QStringLiteral(","), Value);
    closing.addText(QPointF(125.0, 16.9), of(c, "Data"), Value);
    // One underscore line about 85 mm long, printed four times: two signature rows at 33.9 and
    // 50.8, each with a left and a right column.
    const QString line = underscoreLine(85.0, Value);
    for (double top : {33.9, 50.8}) {
        closing.addText(QPointF(2.6, top), line, Value);
        closing.addText(QPointF(97.9, top), line, Value);
    }
    number.addChild(std::move(closing));
    return report.layout();
}

} // namespace quelvara
