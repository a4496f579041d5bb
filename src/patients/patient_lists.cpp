/*
 * Builds the Filter for each patient list and the narrowing to a restricted user's own patients.
 * patientListFilter adds the list's Ativo and Pendente conditions and combines them with
 * ownPatientsFilter, except for the pending list.
 */
#include "patients/patient_lists.h"

#include "data/session.h"

namespace quelvara {

Filter ownPatientsFilter(const Session &session)
{
    // An unrestricted user gets a default Filter, so combining it with && narrows nothing.
    if (!session.CurrentUserRestricted)
        return Filter();
    // Codigo IN (SELECT Paciente FROM pac_esp WHERE Especialista = the user's code).
    return Filter::inSubquery(QStringLiteral("Codigo"), QStringLiteral("pac_esp"), QStringLiteral("Paciente"),
                              Filter::equals(QStringLiteral("Especialista"), session.CurrentUserCode));
}

Filter patientListFilter(PatientList list, const Session &session)
{
    switch (list) {
    case PatientList::Active:
        // Pendente = 0 alone would not match NULL, so a NULL is counted as not pending.
        return Filter::equals(QStringLiteral("Ativo"), 1) &&
               (Filter::equals(QStringLiteral("Pendente"), 0) || Filter::isNull(QStringLiteral("Pendente"))) &&
               ownPatientsFilter(session);
    case PatientList::Inactive:
        return Filter::equals(QStringLiteral("Ativo"), 0) && ownPatientsFilter(session);
    case PatientList::Pending:
        // Not combined with ownPatientsFilter, so restricted users see every pending patient.
        return Filter::equals(QStringLiteral("Pendente"), 1);
    }
    return Filter();
}

QString patientListCaption(PatientList list)
{
    switch (list) {
    case PatientList::Active:
        return QStringLiteral("pacientes ativos");
    case PatientList::Inactive:
        return QStringLiteral("pacientes inativos");
    case PatientList::Pending:
        return QStringLiteral("pacientes com pendências");
    }
    return {};
}

} // namespace quelvara
