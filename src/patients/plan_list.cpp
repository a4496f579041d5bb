/*
 * Lays out the printed plan list. There is a letterhead title, then a framed detail band per plan
 * with its name, address, phone and registration numbers. A sub-detail band prints the plan's
 * procedures and values. The procedures table object is filtered to each plan's code before its
 * lines print, so that object is changed by the printing.
 */
#include "patients/plan_list.h"

#include "data/table_object.h"
#include "domain/formats.h"
#include "reports/clinic_header.h"
#include "reports/data_rows.h"

namespace quelvara {

Report planList(const ClinicData &clinic, RowSource &plans, TableObject &procedures)
{
    Report report(PageSetup::a4Portrait(), QStringLiteral("Convênios"));
    report.setTitle(clinicHeaderBand(clinic));
    const TextStyle label = TextStyle::verdana(8, true);
    const TextStyle value = TextStyle::verdana(8);

    Band &plan = report.setDetail(Band(BandKind::Detail, 22.0, QStringLiteral("convenio")));
    // A line on the top edge of each plan block separates it from the block before.
    plan.setFrame(FrameTop);
    plan.addText(QPointF(2.0, 3.0), QStringLiteral("Convênio"), label);
    plan.addField(QRectF(24.0, 3.0, 120.0, 0), QStringLiteral("Nome"), label);
    plan.addText(QPointF(150.0, 3.0), QStringLiteral("Código"), label);
    plan.addField(QRectF(164.0, 3.0, 24.0, 0), QStringLiteral("Codigo"), value);
    plan.addText(QPointF(2.0, 8.0), QStringLiteral("Endereço"), label);
    // The address is put together from the non-empty, trimmed parts. For example, "Rua A", "10",
    // an empty complement and "Recife" print as "Rua A, 10, Recife".
    plan.addValue(
        QRectF(24.0, 8.0, 164.0, 0),
        [](const BandContext &c) -> QVariant {
            if (!c.row)
                return {};
            QStringList parts;
            for (const char *column : {"Endereco", "Numero", "Complemento", "Cidade", "Uf", "Cep"})
                if (const QString text = c.row->value(QString::fromLatin1(column)).toString().trimmed(); !text.isEmpty())
                    parts << text;
            return parts.join(QStringLiteral(", "));
        },
        value);
    plan.addText(QPointF(2.0, 13.0), QStringLiteral("Telefone"), label);
    plan.addField(QRectF(24.0, 13.0, 40.0, 0), QStringLiteral("Telefone"), value);
    plan.addText(QPointF(66.0, 13.0), QStringLiteral("CNPJ"), label);
    plan.addField(QRectF(78.0, 13.0, 40.0, 0), QStringLiteral("Cnpj"), value);
    plan.addText(QPointF(122.0, 13.0), QStringLiteral("Reg. Ans"), label);
    plan.addField(QRectF(140.0, 13.0, 48.0, 0), QStringLiteral("Ans"), value);
    plan.addText(QPointF(10.0, 18.0), QStringLiteral("Procedimento"), label);
    // The header is right-aligned in the same 150 to 188 mm box as the values below, so they line
    // up.
    plan.addText(QRectF(150.0, 18.0, 38.0, 0), QStringLiteral("Valor"), label.aligned(Qt::AlignRight | Qt::AlignTop));

    // Shared with the lambda so the rows stay alive while the sub-detail holds its raw pointer.
    auto rows = std::make_shared<TableRows>(procedures);
    Band line(BandKind::SubDetail, 4.8, QStringLiteral("procedimento"));
    line.addField(QRectF(10.0, 0.6, 138.0, 0), QStringLiteral("Indice"), value);
    line.addField(QRectF(150.0, 0.6, 38.0, 0), QStringLiteral("Valor"), value.aligned(Qt::AlignRight | Qt::AlignTop),
                  [](const QVariant &v) { return v.isNull() ? QString() : moneyText(v.toDouble()); });
    TableObject *table = &procedures;
    report.addSubDetail(std::move(line), rows.get(), [table, rows](const RowSource *master) {
        const QVariant code = master ? master->value(QStringLiteral("Codigo")) : QVariant();
        // The filter stays on the table object after printing. A plan with a null code filters on
        // 0.
        table->setFilter(Filter::equals(QStringLiteral("Convenio"), code.isNull() ? QVariant(0) : code));
    });
    report.setRows(&plans);
    return report;
}

} // namespace quelvara
