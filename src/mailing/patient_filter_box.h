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

    QRadioButton *ativos() const { return m_ativos; }
    QRadioButton *inativos() const { return m_inativos; }
    QRadioButton *pendentesSim() const { return m_sim; }
    QRadioButton *pendentesNao() const { return m_nao; }
    QLineEdit *mesDe() const { return m_mesDe; }
    QLineEdit *mesAte() const { return m_mesAte; }
    QLineEdit *retornoDe() const { return m_retornoDe; }
    QLineEdit *retornoAte() const { return m_retornoAte; }
    QComboBox *especialista() const { return m_especialista; }
    QComboBox *convenio() const { return m_convenio; }
    QToolButton *limpaEspecialista() const { return m_limpaEspecialista; }
    QToolButton *limpaConvenio() const { return m_limpaConvenio; }
    QLineEdit *sexo() const { return m_sexo; }
    QLineEdit *codigoDe() const { return m_codigoDe; }
    QLineEdit *codigoAte() const { return m_codigoAte; }

    // Chooses by code (tests and windows); false when the list has no such entry.
    bool chooseSpecialist(qlonglong code);
    bool choosePlan(qlonglong code);

private:
    QRadioButton *m_ativos;
    QRadioButton *m_inativos;
    QRadioButton *m_sim;
    QRadioButton *m_nao;
    QLineEdit *m_mesDe;
    QLineEdit *m_mesAte;
    QLineEdit *m_retornoDe;
    QLineEdit *m_retornoAte;
    QComboBox *m_especialista;
    QToolButton *m_limpaEspecialista;
    QComboBox *m_convenio;
    QToolButton *m_limpaConvenio;
    QLineEdit *m_sexo;
    QLineEdit *m_codigoDe;
    QLineEdit *m_codigoAte;
};

} // namespace quelvara
