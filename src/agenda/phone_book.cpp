/*
 * Copies a contact's code, address, five phones and e-mail from a table's current row into a
 * PhoneCard, and lays the card out as a one-band "Agenda Telefônica" report on an A4 portrait page
 * under the clinic header. Rows sit 24 report pixels apart, in a full-width column and a
 * left/right pair split at 344.
 */
#include "agenda/phone_book.h"

#include "data/table_object.h"
#include "reports/clinic_header.h"
#include "reports/report.h"
#include "reports/text_metrics.h"
#include "reports/units.h"

namespace quelvara {

using units::fromReportPixels;
using units::pxRect;

PhoneCard phoneCardOf(TableObject &table)
{
    PhoneCard card;
    // A table being edited is still read without a current row; otherwise the card comes back with
    // every field empty.
    if (!table.hasCurrentRow() && !table.isEditing())
        return card;
    card.codigo = table.text(QStringLiteral("Codigo"));
    card.nome = table.text(QStringLiteral("Nome"));
    card.endereco = table.text(QStringLiteral("Endereco"));
    card.bairro = table.text(QStringLiteral("Bairro"));
    card.complemento = table.text(QStringLiteral("Complemento"));
    card.cidade = table.text(QStringLiteral("Cidade"));
    card.cep = table.text(QStringLiteral("Cep"));
    // Telefone1 to Telefone5 go to indexes 0 to 4; phone(i) uses value(), which gives an empty
    // string for a missing index, so an empty card prints blank phones.
    for (int i = 1; i <= 5; ++i)
        card.telefones << table.text(QStringLiteral("Telefone%1").arg(i));
    card.email = table.text(QStringLiteral("Email"));
    return card;
}

ReportLayout phoneCardReport(const ClinicData &clinic, const PhoneCard &card)
{
    Report report(PageSetup::a4Portrait(10.0), QStringLiteral("Agenda Telefônica"));
    report.setTitle(clinicHeaderBand(clinic));

    Band &detail = report.setDetail(Band(BandKind::Detail, fromReportPixels(241), QStringLiteral("cartao")));
    const TextStyle arial = TextStyle::ofPixels(QStringLiteral("Arial"), 13);
    // This is the right limit for values in the full-width rows and in the right-hand column.
    const double pageRight = units::toReportPixels(190.0);
    // A label and its value, the value stopping short of the next column (or of the page's edge);
    // where the face standing in for Arial is wider than Arial, the value moves right rather than
    // run into its label.
    const auto labelled = [&](double left, double top, const QString &label, double valueLeft, const QString &value,
                              double right) {
        if (!label.isEmpty())
            detail.addText(units::pxPoint(left, top), label, arial);
        // For example, "Código" at left 24 with its value at 72: if the label measures 40 pixels,
        // labelEnd is 68 and the value stays at 72; if it measures 50, labelEnd is 78 and the
        // value moves to 78. The value's width is then right − at − 4, but never less than 1.
        const double labelEnd = left + units::toReportPixels(metrics::textSize(label, arial).width()) + 4;
        const double at = label.isEmpty() ? valueLeft : std::max(valueLeft, labelEnd);
        detail.addText(pxRect(at, top, std::max(1.0, right - at - 4), 0), value, arial);
    };
    const QString telefone = QStringLiteral("Telefone");
    const auto phone = [&](int i) { return card.telefones.value(i); };
    labelled(24, 24, QStringLiteral("Código"), 72, card.codigo, pageRight);
    labelled(24, 48, QStringLiteral("Nome"), 66, card.nome, pageRight);
    labelled(24, 72, QStringLiteral("Endereço"), 88, card.endereco, pageRight);
    // Values in the left column stop at 344, where the right column's labels begin.
    labelled(24, 96, QStringLiteral("Bairro"), 68, card.bairro, 344);
    labelled(344, 96, QStringLiteral("Cidade"), 392, card.cidade, pageRight);
    labelled(24, 120, QStringLiteral("Complemento"), 117, card.complemento, 344);
    labelled(344, 120, QStringLiteral("CEP"), 373, card.cep, pageRight);
    labelled(24, 144, telefone, 85, phone(0), 344);
    labelled(344, 144, telefone, 405, phone(1), pageRight);
    labelled(24, 168, telefone, 85, phone(2), 344);
    labelled(344, 168, telefone, 405, phone(3), pageRight);
    labelled(24, 192, telefone, 85, phone(4), 344);
    labelled(24, 216, QStringLiteral("E-mail"), 77, card.email, pageRight);
    return report.layout();
}

} // namespace quelvara
