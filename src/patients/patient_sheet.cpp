/*
 * Lays out the printed patient sheet as a report. There is a letterhead title and a detail band
 * per patient, with labelled values placed on fixed rows in millimetres. An optional sub-detail
 * band prints that patient's plans. A small placer measures each caption so its value starts right
 * after it. The plan query is reopened for each patient as the report moves to that patient's
 * block.
 */
#include "patients/patient_sheet.h"

#include "data/query_object.h"
#include "domain/age.h"
#include "domain/formats.h"
#include "reports/clinic_header.h"
#include "reports/data_rows.h"
#include "reports/text_metrics.h"

namespace quelvara {

namespace {

constexpr double LeftColumn = 6.3;
constexpr double MiddleColumn = 91.0;
constexpr double RightEdge = 190.0;
constexpr double Gap = 1.5; // between a label and its value

// Holds the band and a reference to the caller's caption function, so a placer must not outlive
// the input it was built from.
struct Placer {
    Band &band;
    const std::function<QString(const QString &)> &caption;
    TextStyle label = TextStyle::verdana(8, true);
    TextStyle value = TextStyle::verdana(8);

    // The label at (left, top), its value right after it up to `until`; the value's left edge.
    double labelled(double left, double top, const QString &text, const Content &content, double until)
    {
        // The printed text is the clinic's caption, but the element is named with the fixed text,
        // so Band::text can find it whatever the relabelling.
        const QString shown = caption(text);
        band.addText(QPointF(left, top), shown, label).name = text;
        // The value starts where the measured label ends, plus the gap. A 10 mm wide "Nome" label
        // at 6.3 puts its value at 17.8, running to 190 − 17.8 − 1.5 = 170.7 mm wide.
        const double at = left + metrics::textSize(shown, label).width() + Gap;
        // The width is kept at least 1 mm even when a long caption reaches past `until`. A height
        // of 0 means one line high.
        band.addValue(QRectF(at, top, qMax(1.0, until - at - Gap), 0), content, value);
        return at;
    }
    double labelled(double left, double top, const QString &text, const QString &column, double until)
    {
        return labelled(left, top, text, field(column), until);
    }
};

QVariant moneyOf(const QVariant &value)
{
    // A null amount prints as empty text rather than as a zero amount.
    return value.isNull() ? QString() : moneyText(value.toDouble());
}

} // namespace

Report patientSheet(const PatientSheetInput &input)
{
    Report report(PageSetup::a4Portrait(), QStringLiteral("Pacientes"));
    report.setTitle(clinicHeaderBand(input.clinic));

    // The detail band is 101.9 mm tall, enough for the last row of values at 95.2 plus one line.
    Band &detail = report.setDetail(Band(BandKind::Detail, 101.9, QStringLiteral("paciente")));
    Placer p{detail, input.caption};
    const QDate today = input.today;
    // today is captured by value, so the ages stay correct after the input is gone. With no row,
    // the age is 0.
    const auto age = [today](const BandContext &context) -> QVariant {
        return context.row ? dataidade(context.row->value(QStringLiteral("DtNasc")).toDate(), today) : 0;
    };
    // Credits go through moneyOf, so a null column prints blank. With no row the value is null.
    const auto credit = [](const BandContext &context) -> QVariant {
        return context.row ? moneyOf(context.row->value(QStringLiteral("Creditos"))) : QVariant();
    };
    p.labelled(LeftColumn, 6.3, QStringLiteral("Código"), QStringLiteral("Codigo"), RightEdge);
    p.labelled(LeftColumn, 12.7, QStringLiteral("Nome"), QStringLiteral("Nome"), RightEdge);
    p.labelled(LeftColumn, 19.1, QStringLiteral("CEP"), QStringLiteral("Cep"), MiddleColumn);
    p.labelled(LeftColumn, 25.4, QStringLiteral("Endereço"), QStringLiteral("Endereco"), 154.5);
    p.labelled(154.5, 25.4, QStringLiteral("Número"), QStringLiteral("Numero"), RightEdge);
    p.labelled(LeftColumn, 31.8, QStringLiteral("Bairro"), QStringLiteral("Bairro"), MiddleColumn);
    p.labelled(MiddleColumn, 31.8, QStringLiteral("Cidade"), QStringLiteral("Cidade"), 154.5);
    // The photo's caption is placed alone, with no value next to it. The picture sits below it in
    // a 27.8 mm square.
    detail.addText(QPointF(154.5, 31.8), input.caption(QStringLiteral("Foto")), p.label).name = QStringLiteral("Foto");
    detail.addImage(QRectF(154.5, 35.5, 27.8, 27.8), field(QStringLiteral("Foto")));
    p.labelled(LeftColumn, 38.1, QStringLiteral("Complemento"), QStringLiteral("Complemento"), MiddleColumn);
    p.labelled(MiddleColumn, 38.1, QStringLiteral("UF"), QStringLiteral("Uf"), 154.5);
    p.labelled(LeftColumn, 44.5, QStringLiteral("Telefone"), QStringLiteral("Telefone"), MiddleColumn);
    p.labelled(MiddleColumn, 44.5, QStringLiteral("Celular"), QStringLiteral("Celular"), 154.5);
    p.labelled(LeftColumn, 50.8, QStringLiteral("Comercial"), QStringLiteral("Comercial"), MiddleColumn);
    p.labelled(MiddleColumn, 50.8, QStringLiteral("Recado"), QStringLiteral("Recado"), 154.5);
    p.labelled(LeftColumn, 57.1, QStringLiteral("CPF"), QStringLiteral("Cpf"), MiddleColumn);
    p.labelled(MiddleColumn, 57.1, QStringLiteral("RG"), QStringLiteral("Rg"), 154.5);
    p.labelled(LeftColumn, 63.5, QStringLiteral("E-mail"), QStringLiteral("Email"), 154.5);
    // The birth date stops at 52.9, where the age label starts on the same row.
    p.labelled(LeftColumn, 69.8, QStringLiteral("Nascimento"), QStringLiteral("DtNasc"), 52.9);
    p.labelled(52.9, 69.8, QStringLiteral("Idade"), age, MiddleColumn);
    p.labelled(MiddleColumn, 69.8, QStringLiteral("Sexo"), QStringLiteral("Sexo"), 129.1);
    p.labelled(129.1, 69.8, QStringLiteral("Indicação"), QStringLiteral("Indicacao"), RightEdge);
    p.labelled(LeftColumn, 76.2, QStringLiteral("Créditos"), credit, MiddleColumn);
    p.labelled(LeftColumn, 82.5, QStringLiteral("Profissão"), QStringLiteral("Profissao"), MiddleColumn);
    p.labelled(MiddleColumn, 82.5, QStringLiteral("Estado Civil"), QStringLiteral("EstadoCivil"), RightEdge);
    p.labelled(LeftColumn, 88.9, QStringLiteral("Cartão SUS"), QStringLiteral("CartaoSus"), RightEdge);
    p.labelled(LeftColumn, 95.2, QStringLiteral("Data Cadastro"), QStringLiteral("Cadastro"), MiddleColumn);

    // Without a plan query the sheet has no plan lines at all.
    if (input.plans) {
        // The rows object is shared with the lambda below, which keeps it alive for as long as the
        // sub-detail holds its raw pointer.
        auto plans = std::make_shared<QueryRows>(*input.plans);
        Band planLine(BandKind::SubDetail, 6.9, QStringLiteral("convenio"));
        Placer q{planLine, input.caption};
        q.labelled(LeftColumn, 0.0, QStringLiteral("Convênio"), QStringLiteral("Convenio"), MiddleColumn);
        q.labelled(MiddleColumn, 0.0, QStringLiteral("Matrícula"), QStringLiteral("Matricula"), RightEdge);
        QueryObject *query = input.plans;
        // The plan lines that follow a patient's block are that patient's.
        SubDetail &sub = report.addSubDetail(std::move(planLine), plans.get(), [query, plans](const RowSource *master) {
            const QVariant patient = master ? master->value(QStringLiteral("Codigo")) : QVariant();
            // A patient with a null code filters on 0 instead of on a null value.
            query->setCondition(Filter::equals(QStringLiteral("pac_conv.Paciente"), patient.isNull() ? QVariant(0) : patient));
            query->setOrder({QStringLiteral("Convenio")});
            query->open();
        });
        // A patient without plans still gets one plan line, with empty values.
        sub.printIfEmpty = true;
    }
    // Either every row of the source is printed from the first, or only the row where the source
    // currently stands.
    if (input.everyRow)
        report.setRows(input.patients);
    else
        report.setCurrentRow(input.patients);
    return report;
}

} // namespace quelvara
