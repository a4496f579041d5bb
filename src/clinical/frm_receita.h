#pragma once
// TFrmReceita, "Receita": a patient's prescriptions in formatted text, printed on A4 (letterhead,
// and for controlled drugs the buyer's and supplier's identification) or on the clinic's own
// stationery; "Acessar bulário" shows the drug reference.
#include "clinical/document_reports.h"
#include "clinical/patient_document_window.h"

class QLabel;
class QLineEdit;

namespace quelvara {

class TFrmReceita : public PatientDocumentWindow {
    Q_OBJECT
public:
    TFrmReceita(TDmDados &dados, DialogService &dialogs, QWidget *parent = nullptr);
    static constexpr auto Module = "receita";

    // Shows the drug reference window; set by the program.
    std::function<void()> openDrugReference;

    QLineEdit *dateBox() const { return m_date; }
    QLabel *drugReferenceLink() const { return m_drugReference; }
    // What the current prescription prints.
    PrescriptionPrint printData();

public Q_SLOTS:
    void print() override;

protected:
    void startNew() override;

private:
    QLineEdit *m_date;
    QLabel *m_drugReference;
};

} // namespace quelvara
