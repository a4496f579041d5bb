#pragma once
// TFrmRelatorioProntuario, "Prontuário do Paciente": prints everything kept about one chosen
// patient — data, plans, certificates, prescriptions, exams with their results and the record.
#include "reports/report_document.h"

#include <QDialog>
#include <functional>

namespace quelvara {

class DialogService;
class PatientChooser;
class TDmDados;

class TFrmRelatorioProntuario : public QDialog {
    Q_OBJECT
public:
    TFrmRelatorioProntuario(TDmDados &dados, DialogService &dialogs, QWidget *parent = nullptr);
    static constexpr auto Module = "prontuário";

    std::function<void(const ReportDocument &)> preview;
    PatientChooser *patientBox() const { return m_patient; }

public Q_SLOTS:
    void imprimir();

private:
    TDmDados &m_dados;
    DialogService &m_dialogs;
    PatientChooser *m_patient;
};

} // namespace quelvara
