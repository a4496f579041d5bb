#pragma once
// The three lists of the patient file — active, inactive and pending patients — as conditions on
// `pacientes`, and the narrowing of a restricted user to the patients linked to them.
#include "data/filter.h"

#include <QString>

namespace quelvara {

struct Session;

enum class PatientList { Active, Inactive, Pending };

// Active: Ativo = 1 and not pending (Pendente 0 or empty). Inactive: Ativo = 0. Pending:
// Pendente = 1. A restricted user's active and inactive lists hold only the patients linked to
// them in pac_esp (none when there is no link); the pending list is never narrowed.
Filter patientListFilter(PatientList list, const Session &session);

// The patients linked to the user in pac_esp, for a restricted user; every patient otherwise. One
// sub-query the server evaluates, whatever the number of links.
Filter ownPatientsFilter(const Session &session);

// The window caption of each list: "pacientes ativos", "pacientes inativos",
// "pacientes com pendências".
QString patientListCaption(PatientList list);

} // namespace quelvara
