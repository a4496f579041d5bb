#pragma once
// TFrmLerCodigoBarrasPaciente: reads a patient's card code (typed, or typed by a barcode reader
// followed by Enter), checks it, makes the patient holding it current and runs the reading
// action on that patient.
#include "patients/patient_card.h"

#include <QDialog>
#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;

namespace quelvara {

class BarcodeView;
class TDmDados;

class TFrmLerCodigoBarrasPaciente : public QDialog {
    Q_OBJECT
public:
    explicit TFrmLerCodigoBarrasPaciente(TDmDados &dados, QWidget *parent = nullptr);

    // The reading action; the null action until another is given.
    void setAction(std::unique_ptr<TAcao> action);
    TAcao &action() const { return *m_action; }

    QLineEdit *codeBox() const { return m_code; }
    QPushButton *readButton() const { return m_read; }
    QLabel *status() const { return m_status; }
    QLabel *messageLine() const { return m_message; }
    QLabel *patientName() const { return m_name; }
    BarcodeView *barcode() const { return m_barcode; }
    // The patient the last reading found and made current (0: none).
    qlonglong foundPatient() const { return m_found; }

public Q_SLOTS:
    void lerCodigo();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void setStatus(bool read);

    TDmDados &m_dados;
    PatientCard m_card;
    std::unique_ptr<TAcao> m_action;
    qlonglong m_found = 0;
    QLineEdit *m_code;
    QPushButton *m_read;
    QLabel *m_status;
    QLabel *m_message;
    QLabel *m_name;
    BarcodeView *m_barcode;
};

} // namespace quelvara
