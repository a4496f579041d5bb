#pragma once
// What the patient window does to the clinic's data, apart from the window: the lists and the
// registration-date filter on the shared patients table, saving with the registration stamps,
// transfers and the pending flag, the links to plans and specialists, membership numbers, the
// next appointment, the postal-code look-up and the photo. Every change goes through the shared
// table objects, so the audit log journals it.
#include "patients/patient_lists.h"

#include <QDate>
#include <QList>
#include <QString>
#include <optional>

namespace quelvara {

class TableObject;
class TDmDados;

// A street, district, city and state found for a postal code; what was not found stays empty
// (std::nullopt) and leaves the patient's field as typed.
struct PostalAddress {
    std::optional<QString> street;
    std::optional<QString> district;
    std::optional<QString> city;
    std::optional<QString> state;
};

struct Choice {
    qlonglong code = 0;
    QString name;
};

class PatientRegistry {
public:
    explicit PatientRegistry(TDmDados &dados);

    TableObject &patients();

    // Lists and filters of the shared patients table ----------------------------------------------
    bool showList(PatientList list);
    // Only the patients registered on day. When none is, the filter is removed again and the
    // patient current before stays current: false.
    bool showRegisteredOn(const QDate &day);
    // Every filter removed: the patients of every list (a restricted user's own patients).
    bool showAll();
    // The patient with that code in the current list becomes current; false when it is not there.
    bool locateCode(qlonglong code);

    // The current patient ------------------------------------------------------------------------
    qlonglong currentCode();
    // A new patient: active, not pending.
    bool insertPatient();
    // Another patient of that name (same letters, case and accents aside), or nothing.
    std::optional<qlonglong> namesake(const QString &name, qlonglong exceptCode);
    // Stamps a new patient's registration date and user, or an existing one's change date, and
    // saves. False when the patient is not being edited or the save failed (the patient stays in
    // edit).
    bool save();
    // Active/inactive (and no longer pending); pending on or off. The patient is saved; on failure
    // the flags get their values back (and an edit begun here is cancelled).
    bool transfer(bool toActive);
    bool setPending(bool pending);
    // The photo chosen from a file, stored in the clinic's photo folder and its path saved.
    bool associatePhoto(const QString &chosenFile);

    // The earliest appointment of the patient of that name from today on, if any.
    std::optional<QDate> nextAppointment(const QString &name);

    // Links --------------------------------------------------------------------------------------
    bool addPlan(qlonglong patient, qlonglong plan);
    bool addSpecialist(qlonglong patient, qlonglong specialist);
    // Removes the link with that code, only when it belongs to the patient.
    bool removePlan(qlonglong patient, qlonglong link);
    bool removeSpecialist(qlonglong patient, qlonglong link);
    // The plan link with that code put in edit; its membership number, or nothing when there is
    // no such link.
    std::optional<QString> editMembership(qlonglong link);
    bool storeMembership(const QString &number);
    void cancelMembership();

    // Choosers: plans by name; the specialists of the shared specialists table (health
    // professionals after login).
    QList<Choice> plans();
    QList<Choice> specialists();

    // The address of a postal code in the postal tables (none found, or no such tables: every
    // part empty).
    PostalAddress lookUpPostalCode(const QString &cep);

private:
    bool removeLink(TableObject &links, qlonglong patient, qlonglong link);
    bool addLink(TableObject &links, const QString &column, qlonglong patient, qlonglong code);
    bool setFlags(const QList<std::pair<QString, QVariant>> &values);

    TDmDados &m_dados;
};

class SqlRunner;
// The clinic's plans by name, for choosers.
QList<Choice> planChoices(const SqlRunner &sql);

// The text cut to what the column of the table holds (VARCHAR(n)); unchanged for other columns.
QString fitToColumn(const QString &table, const QString &column, const QString &text);

} // namespace quelvara
