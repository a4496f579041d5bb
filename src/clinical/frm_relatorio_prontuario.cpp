/*
 * Dialog with one patient chooser and an "Imprimir" button. Choosing a patient makes it the
 * program's current patient. Printing reads that patient's full record and turns it into a report
 * dated today. The report then goes to preview when it is set, or otherwise to a preview window.
 */
#include "clinical/frm_relatorio_prontuario.h"

#include "clinical/choosers.h"
#include "clinical/clinical_reports.h"
#include "clinical/patient_document_window.h"
#include "data/dm_dados.h"
#include "domain/clock.h"
#include "patients/current_patient.h"
#include "reports/report_preview.h"
#include "widgets/window_rules.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace quelvara {

TFrmRelatorioProntuario::TFrmRelatorioProntuario(TDmDados &dados, DialogService &dialogs, QWidget *parent)
    : QDialog(parent)
    , m_dados(dados)
    , m_dialogs(dialogs)
{
    setObjectName(QStringLiteral("TFrmRelatorioProntuario"));
    setWindowTitle(QStringLiteral("Prontuário do Paciente"));
    m_patient = new PatientChooser(dados, this);
    m_patient->setObjectName(QStringLiteral("CbPaciente"));
    m_patient->setMinimumWidth(360);
    // Code 0 means no patient is chosen; only a real code is made current in the patients table.
    connect(m_patient, &PatientChooser::chosen, this, [this](qlonglong code) {
        if (code != 0)
            makePatientCurrent(m_dados.TblPacientes(), code);
    });
    auto *print = windowButton(QStringLiteral("Imprimir"), QStringLiteral("BtImprimir"), this);
    connect(print, &QPushButton::clicked, this, &TFrmRelatorioProntuario::imprimir);
    auto *row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("Paciente"), this));
    row->addWidget(m_patient, 1);
    row->addWidget(print);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(row);
    setReadingOrder({m_patient, print});
}

void TFrmRelatorioProntuario::imprimir()
{
    // With no patient chosen, nothing is printed and no message is shown.
    if (m_patient->code() == 0)
        return;
    // The record is read afresh at each print, so the report shows the data as it is at that
    // moment.
    const ReportDocument record = fullRecordReport(readFullRecord(m_dados, m_patient->code()), m_dados.clock().today());
    if (preview)
        preview(record);
    else
        showPreview(record, this);
}

} // namespace quelvara
