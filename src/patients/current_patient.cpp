/*
 * Skips the search when the current row already has that code; otherwise locates it by Codigo.
 */
#include "patients/current_patient.h"

#include "data/table_object.h"

namespace quelvara {

bool makePatientCurrent(TableObject &patients, qlonglong code)
{
    if (patients.hasCurrentRow() && patients.value(QStringLiteral("Codigo")).toLongLong() == code)
        return true;
    return patients.locate(QStringLiteral("Codigo"), code);
}

} // namespace quelvara
