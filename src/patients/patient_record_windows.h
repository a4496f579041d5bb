#pragma once
// The patient's chart, card, card reader, attachments and camera windows, ready for the windows
// that open them (the patient window's buttons, the clinical record's "Anexos"): one call per
// window, on a patient code. The chart, the card and the reader are created once; the attachments
// and the camera are created for each use and relabelled with campos.properties while shown.
#include <QObject>

namespace quelvara {

class DialogService;
class TDmDados;
class TFrmLerCodigoBarrasPaciente;
class TFrmOdontograma;
class TFrmPacienteCodigoDeBarras;

class PatientRecordWindows : public QObject {
    Q_OBJECT
public:
    // The windows are children of parent (the main window).
    PatientRecordWindows(TDmDados &dados, DialogService &dialogs, QWidget *parent);

    void odontograma(qlonglong patient);
    void codigoBarras(qlonglong patient);
    void lerCodigoBarras();
    void anexos(qlonglong patient);
    void webcam(qlonglong patient);

    TFrmOdontograma *chart() const { return m_chart; }
    TFrmPacienteCodigoDeBarras *card() const { return m_card; }
    TFrmLerCodigoBarrasPaciente *reader() const { return m_reader; }

private:
    TDmDados &m_dados;
    DialogService &m_dialogs;
    QWidget *m_parent;
    TFrmOdontograma *m_chart;
    TFrmPacienteCodigoDeBarras *m_card;
    TFrmLerCodigoBarrasPaciente *m_reader;
};

} // namespace quelvara
