#pragma once
// TFrmPacienteCodigoDeBarras, "Código de Barras do paciente": the patient's card code, generated
// once, shown as its barcode and printed on a card.
#include "patients/patient_card.h"

#include <QDialog>
#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace quelvara {

class BarcodeView;
class DialogService;
class TDmDados;

class TFrmPacienteCodigoDeBarras : public QDialog {
    Q_OBJECT
public:
    TFrmPacienteCodigoDeBarras(TDmDados &dados, DialogService &dialogs, QWidget *parent = nullptr);

    // Shows the card of a patient modally (without one: the current row of the patients table).
    int openFor(qlonglong patient);
    qlonglong patient() const { return m_patient; }

    // Shows the printed card; the default is the print preview.
    std::function<void(const ReportLayout &)> preview;
    // Opens the card reader ("Ler Código de Barras"); the button hides while none is given.
    void setReaderOpener(std::function<void()> opener);

    PatientCard &card() { return m_card; }
    QLineEdit *nameBox() const { return m_name; }
    QLineEdit *codeBox() const { return m_code; }
    QLabel *status() const { return m_status; }
    QPushButton *generateButton() const { return m_generate; }
    QPushButton *printButton() const { return m_print; }
    QPushButton *readerButton() const { return m_reader; }
    BarcodeView *barcode() const { return m_barcode; }

public Q_SLOTS:
    void gerar();
    void imprimir();

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;

private:
    void showState();

    TDmDados &m_dados;
    DialogService &m_dialogs;
    PatientCard m_card;
    qlonglong m_patient = 0;
    bool m_fromTable = false;
    std::function<void()> m_openReader;
    QLineEdit *m_name;
    QLineEdit *m_code;
    QLabel *m_status;
    QPushButton *m_generate;
    QPushButton *m_print;
    QPushButton *m_reader;
    BarcodeView *m_barcode;
};

} // namespace quelvara
