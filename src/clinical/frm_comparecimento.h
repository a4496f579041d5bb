#pragma once
// TFrmComparecimento, "Declaração de Comparecimento": declarations that a patient attended the
// clinic on a date and period, printed on A4 or on the clinic's own stationery. Closing the
// window gives its patient filter up.
#include "clinical/document_reports.h"
#include "clinical/patient_document_window.h"

class QLineEdit;

namespace quelvara {

class TFrmComparecimento : public PatientDocumentWindow {
    Q_OBJECT
public:
    TFrmComparecimento(TDmDados &dados, DialogService &dialogs, QWidget *parent = nullptr);

    QLineEdit *edit(const QString &field) const;
    DeclarationPrint printData();

public Q_SLOTS:
    void print() override;

protected:
    void startNew() override {}
};

} // namespace quelvara
