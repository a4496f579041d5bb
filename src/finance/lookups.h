#pragma once
// The short lists the money windows choose from — patients, services, specialists, cash
// registers — read as bound, indexed queries: patients and services by the beginning of their
// name, a page at a time, never the whole table.
#include "domain/money.h"
#include "reports/clinic_data.h"

#include <QList>
#include <QString>
#include <optional>

namespace quelvara {
class TDmDados;
struct Session;
} // namespace quelvara

namespace quelvara::finance {

struct Choice {
    qlonglong code = 0;
    QString text;   // the name
    QString detail; // shown beside the name in a list (a service's price); may be empty
};

// How many names a list shows for what was typed.
inline constexpr int LookupPageSize = 30;

struct PatientScope {
    bool activeOnly = false;            // only pacientes.Ativo = 1
    std::optional<qint32> restrictedTo; // only the patients linked to this user in pac_esp
    static PatientScope forSession(const Session &session, bool activeOnly);
};

QList<Choice> patientsStartingWith(TDmDados &dados, const QString &prefix, const PatientScope &scope, int limit = LookupPageSize);
// The patient's name; empty when the code finds nobody.
QString patientName(TDmDados &dados, qlonglong code);

QList<Choice> servicesStartingWith(TDmDados &dados, const QString &prefix, int limit = LookupPageSize);
struct Service {
    qlonglong code = 0;
    QString name;
    Money price;
};
std::optional<Service> serviceByCode(TDmDados &dados, qlonglong code);

// Specialists (especialistas.Saude = 1) and cash registers, by name: a clinic has a handful.
QList<Choice> specialists(TDmDados &dados);
QList<Choice> registers(TDmDados &dados);
QString specialistName(TDmDados &dados, qlonglong code);
// The specialist's commission percentage (especialistas.Comissao); nothing when not found.
std::optional<Money> specialistCommission(TDmDados &dados, qlonglong code);
QString specialistCpf(TDmDados &dados, qlonglong code);

// The clinic's own data, as printed documents show it (the one row of `dados`).
ClinicData clinicData(TDmDados &dados);

} // namespace quelvara::finance
