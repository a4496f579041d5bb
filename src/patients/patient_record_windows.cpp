/*
 * Holds the chart, card and card reader windows, created once in the constructor as children of
 * the parent. The attachments and camera windows are built for each call through execOnDemand,
 * with the installation's relabelling. Each method opens its window for the patient code it is
 * given.
 */
#include "patients/patient_record_windows.h"

#include "chart/frm_odontograma.h"
#include "data/dm_dados.h"
#include "patients/frm_anexos.h"
#include "patients/frm_ler_codigo_barras_paciente.h"
#include "patients/frm_paciente_codigo_de_barras.h"
#include "patients/frm_webcam.h"
#include "widgets/on_demand_windows.h"

namespace quelvara {

PatientRecordWindows::PatientRecordWindows(TDmDados &dados, DialogService &dialogs, QWidget *parent)
    : QObject(parent)
    , m_dados(dados)
    , m_dialogs(dialogs)
    , m_parent(parent)
    , m_chart(new TFrmOdontograma(dados, dialogs, parent))
    , m_card(new TFrmPacienteCodigoDeBarras(dados, dialogs, parent))
    , m_reader(new TFrmLerCodigoBarrasPaciente(dados, parent))
{
    // The card window opens the reader through this object, so it shares the single reader
    // instance.
    m_card->setReaderOpener([this] { lerCodigoBarras(); });
}

void PatientRecordWindows::odontograma(qlonglong patient)
{
    // The same chart window is reused for each patient.
    m_chart->openFor(patient);
}

void PatientRecordWindows::codigoBarras(qlonglong patient)
{
    m_card->openFor(patient);
}

void PatientRecordWindows::lerCodigoBarras()
{
    // Modal: the call returns only after the reader closes.
    m_reader->exec();
}

void PatientRecordWindows::anexos(qlonglong patient)
{
    // A new dialog per call, given the patient code and the main window as parent.
    execOnDemand<TFrmAnexos>(Relabelling::forInstallation(m_dados.settings()), m_dados, m_dialogs, patient, m_parent);
}

void PatientRecordWindows::webcam(qlonglong patient)
{
    execOnDemand<TFrmWebcam>(Relabelling::forInstallation(m_dados.settings()), m_dados, m_dialogs, patient, m_parent);
}

} // namespace quelvara
