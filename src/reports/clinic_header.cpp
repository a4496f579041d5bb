/*
 * Builds the clinic letterhead bands from a ClinicData. Both variants frame the band on all sides,
 * lay each field out as a text at a fixed position, put the logo in a fixed box only when there is
 * one, and close with the two-tone rule of addDecorativeRule. clinicHeaderBand works in
 * millimetres; compactClinicHeaderBand works in report pixels through the units helpers and shifts
 * its right-hand columns when the page is landscape.
 */
#include "reports/clinic_header.h"

#include "reports/units.h"

#include <QImage>

namespace quelvara {

namespace {

const QColor kRuleColor(0x1F, 0x6F, 0x8B);
const QColor kRuleShade(0xA9, 0xC6, 0xD2);

void addLogo(Band &band, const ClinicData &clinic, QRectF box)
{
    // With no logo bytes the box stays empty; the texts around it do not move.
    if (!clinic.logo.isEmpty())
        band.addImage(box, literal(clinic.logo));
}

} // namespace

void addDecorativeRule(Band &band, QPointF position, double widthMm)
{
    band.addBox(QRectF(position, QSizeF(widthMm, 0.6)), std::nullopt, kRuleColor);
    band.addBox(QRectF(position + QPointF(0, 0.9), QSizeF(widthMm, 0.25)), std::nullopt, kRuleShade);
}

Band clinicHeaderBand(const ClinicData &clinic, const ClinicHeaderOptions &options)
{
    Band band(options.kind, 36.5, options.name);
    band.setFrame(FrameAll);
    const TextStyle value = TextStyle::verdana(8);
    const TextStyle bold = value.bolded();
    // Two text columns beside the logo: the left one runs from 31.8 to 1 mm short of 101.6 (68.8
    // wide), the right one from 101.6 to 2.1 inside the 190-wide page (86.3 wide).
    constexpr double left = 31.8;
    constexpr double right = 101.6;
    constexpr double leftWidth = right - left - 1.0;
    constexpr double rightWidth = 190.0 - right - 2.1;
    auto leftText = [&](double top, const QString &text, const TextStyle &style) {
        band.addText(QRectF(left, top, leftWidth, 0), text, style);
    };
    auto rightText = [&](double top, const QString &text) { band.addText(QRectF(right, top, rightWidth, 0), text, value); };

    addLogo(band, clinic, QRectF(2.1, 1.9, 27.8, 29.1));
    leftText(2.1, clinic.nome, bold);
    leftText(6.3, clinic.endereco, value);
    leftText(10.6, clinic.bairro, value);
    rightText(10.6, clinic.complemento);
    leftText(14.8, clinic.cep, value);
    leftText(19.1, clinic.cidade, value);
    rightText(19.1, clinic.uf);
    leftText(23.3, clinic.telefone, value);
    leftText(27.5, clinic.cnpj, value);
    rightText(27.5, clinic.ie);
    // The e-mail starts under the logo and spans the left column; the site stops 1 mm short of the
    // rule, so moving ruleLeftMm narrows it.
    band.addText(QRectF(2.1, 31.8, right - 2.1 - 1.0, 0), clinic.email, value);
    band.addText(QRectF(right, 31.8, options.ruleLeftMm - right - 1.0, 0), clinic.site, value);
    addDecorativeRule(band, QPointF(options.ruleLeftMm, 33.9), 36.2);
    return band;
}

Band compactClinicHeaderBand(const ClinicData &clinic, bool landscape, BandKind kind)
{
    using units::pxPoint;
    using units::pxRect;
    Band band(kind, units::fromReportPixels(107), QStringLiteral("cabecalho"));
    band.setFrame(FrameAll);
    const TextStyle bold = TextStyle::verdana(8, true);
    // Landscape pages move state, fax, logo and rule further right; district, postcode and city
    // stay put in both orientations.
    const double state = landscape ? 600 : 560;
    const double faxLabel = landscape ? 568 : 312;
    const double fax = landscape ? 600 : 344;
    const double logo = landscape ? 936 : 616;
    const double rule = landscape ? 792 : 472;
    // Texts of the left column stop short of the next column (or of the logo).
    auto text = [&](double left, double top, double right, const QString &value) {
        // Each text ends 4 pixels before the left edge of what follows it, for example the
        // district from 8 to 228.
        band.addText(pxRect(left, top, right - left - 4, 0), value, bold);
    };
    text(8, 8, logo, clinic.nome);
    text(8, 24, logo, clinic.endereco);
    text(8, 40, 232, clinic.bairro);
    text(232, 40, 344, clinic.cep);
    text(344, 40, state, clinic.cidade);
    text(state, 40, logo, clinic.uf);
    text(8, 56, faxLabel, clinic.telefone);
    // The "Fax" label is printed only when there is a fax number, while the number's own text is
    // always added.
    if (!clinic.fax.isEmpty())
        band.addText(pxPoint(faxLabel, 56), QStringLiteral("Fax"), bold);
    text(fax, 56, logo, clinic.fax);
    text(8, 72, logo, clinic.email);
    text(8, 88, rule, clinic.site);
    addLogo(band, clinic, pxRect(logo, 8, 89, 89));
    // The rule sits under the site text, starting where the site's space ends.
    addDecorativeRule(band, pxPoint(rule, 96), units::fromReportPixels(120));
    return band;
}

} // namespace quelvara
