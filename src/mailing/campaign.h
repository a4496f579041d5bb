#pragma once
// "Criar campanha" of the letters, e-mail and envelopes windows: the patients the filter selects
// become a campaign, one row of `campanhas` per patient, written together or not at all.
#include "mailing/patient_selection.h"

#include <QDate>
#include <QString>
#include <optional>

namespace quelvara {

class DialogService;
class TDmDados;

// The window's "Criar campanha": asks whether to go on, selects the patients in name order, asks
// the campaign's name, first and last day, and writes the rows. criteria is nothing when the
// filter's boxes cannot be read (the selection then fails as a query would).
void createCampaign(TDmDados &dados, DialogService &dialogs, const std::optional<PatientCriteria> &criteria, SelectionBase base);

// Writes one campaign row per patient selected in SqlCartas, in its order, through TblCampanhas
// (so each is in the audit log), in one transaction. False when any row fails (none is kept).
bool writeCampaign(TDmDados &dados, const QString &name, const QDate &first, const QDate &last, QString *error = nullptr);

} // namespace quelvara
