#pragma once

#include "reports/band.h"
#include "reports/clinic_data.h"

namespace quelvara {

// The clinic's letterhead at the top of printed documents, framed on all four sides: the logo at
// the left; beside it the name (bold), address, district and complement, postcode, city and state,
// phone, CNPJ and IE; under the logo the e-mail and the web site; a thin rule at the bottom right.
// 36.5 mm high, for a page 190 mm wide inside its margins.
struct ClinicHeaderOptions {
    BandKind kind = BandKind::Title;
    double ruleLeftMm = 152.4; // prescriptions move it to 150.3
    QString name = QStringLiteral("cabecalho");
};
Band clinicHeaderBand(const ClinicData &clinic, const ClinicHeaderOptions &options = {});

// The shorter letterhead of lists, letters and the agenda (107 report pixels): every text bold, the
// name, address, district with postcode, city and state, phone with fax, e-mail and web site one
// under the other, and the logo at the right of the page (a landscape page puts it further right).
Band compactClinicHeaderBand(const ClinicData &clinic, bool landscape, BandKind kind = BandKind::Title);

// The thin two-tone rule that closes the letterhead, as wide as asked.
void addDecorativeRule(Band &band, QPointF position, double widthMm);

} // namespace quelvara
