#pragma once
// The rules of the clinical record window apart from the window: the one record row of a patient,
// made on first opening, and the exam name's completion and price from the general service list.
#include "domain/money.h"

#include <QString>
#include <optional>

namespace quelvara {

class TDmDados;

// Narrows `prontuario` to the patient and, when the patient has no record yet, adds it (written by
// the current user) and saves it. Two stations opening the same new record at the same moment
// make one row: the check and the insert run in one transaction holding the patient's row. False
// with the reason in error when the record could not be read or made.
bool openClinicalRecord(TDmDados &dados, qlonglong patient, QString *error = nullptr);

// The alphabetically first service of `servicos_geral` whose name begins with the text (ignoring
// case); nothing when none does or the list cannot be read.
std::optional<QString> serviceCompletion(TDmDados &dados, const QString &typed);
// The price of the service whose name equals the text (ignoring case).
std::optional<double> servicePrice(TDmDados &dados, const QString &name);

} // namespace quelvara
