#pragma once
// The current patient: the current row of the shared patients table (TblPacientes).
#include <QtGlobal>

namespace quelvara {

class TableObject;

// Makes the patient with that code the current row of patients (within its filter); true when it
// already is or was found.
bool makePatientCurrent(TableObject &patients, qlonglong code);

} // namespace quelvara
