#pragma once
// TFrmAtestado, "Atestado": certificates of absence with the days off, the start date and time,
// an optional disease code taken from the code table, observations and the patient's consent to
// the code; printed on A4 or on the clinic's own stationery.
#include "clinical/document_reports.h"
#include "clinical/patient_document_window.h"

class QLineEdit;

namespace quelvara {

class CidSearchPanel;

class TFrmAtestado : public PatientDocumentWindow {
    Q_OBJECT
public:
    TFrmAtestado(TDmDados &dados, DialogService &dialogs, QWidget *parent = nullptr);
    static constexpr auto Module = "atestado";

    QLineEdit *edit(const QString &field) const;
    CidSearchPanel *cidPanel() const { return m_cid; }
    CertificatePrint printData();

public Q_SLOTS:
    // The code chosen in the grid into the certificate (only while it is being edited).
    void adicionarAoAtestado();
    // Saves the certificate once it names the specialist who signs it.
    void salvar();
    void print() override;
    void reject() override;

protected:
    void startNew() override;
    void showEvent(QShowEvent *event) override;

private:
    // Tells the person to choose who signs a certificate being written that names nobody.
    bool signerMissing();

    CidSearchPanel *m_cid;
};

} // namespace quelvara
