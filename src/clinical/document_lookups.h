#pragma once
// What the clinical documents read besides their own row: names by code, the lists their
// choosers offer, the specialist line under a signature and the clinic's data. One bound
// statement each, by key or over a short list.
#include "reports/clinic_data.h"

#include <QList>
#include <QString>

namespace quelvara {

class TDmDados;

struct NamedCode {
    qlonglong code = 0;
    QString name;
    friend bool operator==(const NamedCode &, const NamedCode &) = default;
};

QString patientName(TDmDados &dados, qlonglong patient);
QString specialistName(TDmDados &dados, qlonglong specialist);

// Whether the user with that code is a specialist (Saude = 1), one who signs documents.
bool isSpecialist(TDmDados &dados, qlonglong user);

// The line printed under the signature: "Nome - Conselho: Registro / UfConselho" of the
// specialist; empty for none.
QString specialistLine(TDmDados &dados, qlonglong specialist);

// The clinic's one row of `dados` as it is now; empty values when it cannot be read.
ClinicData readClinicData(TDmDados &dados);

// The specialists (Saude = 1) by name, as the specialist choosers list them.
QList<NamedCode> specialistChoices(TDmDados &dados);
// The rows of a short list (plans, result or contract templates) by `Nome`: table is one of
// "convenios", "resultados_modelos", "modelos".
QList<NamedCode> choicesByName(TDmDados &dados, const QString &table);

} // namespace quelvara
