#pragma once
// The group "Filtro" of the letters, e-mail and envelopes windows: the controls of the patient
// selection. The controls keep what was typed for the whole run of the program.
#include "mailing/patient_selection.h"
#include "patients/patient_registry.h" // Choice, planChoices

#include <QGroupBox>
#include <QList>
#include <optional>

class QComboBox;
class QLineEdit;
class QRadioButton;
class QToolButton;

namespace quelvara {

class SqlRunner;

// The specialists (health professionals) by name, for the drop-down lists; the plans come from
// planChoices of the patient registry.
QList<Choice> specialistChoices(const SqlRunner &runner);

// A date typed as "dd.mm.yyyy" in a box with the mask "99.99.9999": nothing for an untouched box,
// an invalid date for anything else that is not a day.
std::optional<QDate> maskedDate(const QLineEdit *box);
QLineEdit *newMaskedDateBox(QWidget *parent, const QString &objectName);
QLineEdit *newMonthBox(QWidget *parent, const QString &objectName);
// A box for a patient code (digits only).
QLineEdit *newCodeBox(QWidget *parent, const QString &objectName);

// The two radio groups every patient filter starts with: "Pacientes" ("Ativos" chosen) and
// "Ignorar Pacientes Pendentes" ("Sim" chosen).
struct PatientStatusGroups {
    QGroupBox *patients;
    QGroupBox *pending;
    QRadioButton *ativos;
    QRadioButton *inativos;
    QRadioButton *sim;
    QRadioButton *nao;
};
PatientStatusGroups newPatientStatusGroups(QWidget *parent);

class PatientFilterBox : public QGroupBox {
    Q_OBJECT
public:
    explicit PatientFilterBox(QWidget *parent = nullptr);

    // Fills the drop-down lists again, keeping each choice that is still offered.
    void setChoices(const QList<Choice> &specialists, const QList<Choice> &plans);
    // The selection the controls describe; nothing when a box holds what cannot be read (a date
    // that is no day).
    std::optional<PatientCriteria> criteria() const;

    QRadioButton *activeButton() const { return m_active; }
    QRadioButton *inactiveButton() const { return m_inactive; }
    QRadioButton *pendingYesButton() const { return m_pendingYes; }
    QRadioButton *pendingNoButton() const { return m_pendingNo; }
    QLineEdit *monthFromBox() const { return m_monthFrom; }
    QLineEdit *monthToBox() const { return m_monthTo; }
    QLineEdit *returnFromBox() const { return m_returnFrom; }
    QLineEdit *returnToBox() const { return m_returnTo; }
    QComboBox *specialistBox() const { return m_specialist; }
    QComboBox *planBox() const { return m_plan; }
    QToolButton *clearSpecialistButton() const { return m_clearSpecialist; }
    QToolButton *clearPlanButton() const { return m_clearPlan; }
    QLineEdit *sexBox() const { return m_sex; }
    QLineEdit *codeFromBox() const { return m_codeFrom; }
    QLineEdit *codeToBox() const { return m_codeTo; }

    // Chooses by code (tests and windows); false when the list has no such entry.
    bool chooseSpecialist(qlonglong code);
    bool choosePlan(qlonglong code);

private:
    QRadioButton *m_active;
    QRadioButton *m_inactive;
    QRadioButton *m_pendingYes;
    QRadioButton *m_pendingNo;
    QLineEdit *m_monthFrom;
    QLineEdit *m_monthTo;
    QLineEdit *m_returnFrom;
    QLineEdit *m_returnTo;
    QComboBox *m_specialist;
    QToolButton *m_clearSpecialist;
    QComboBox *m_plan;
    QToolButton *m_clearPlan;
    QLineEdit *m_sex;
    QLineEdit *m_codeFrom;
    QLineEdit *m_codeTo;
};

} // namespace quelvara
