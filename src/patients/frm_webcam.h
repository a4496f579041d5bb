#pragma once
// TFrmWebcam, "Webcam": the patient's photo from a camera of the station. The camera's picture
// shows live while it is recorded to "capture.avi"; "Capturar" stops the recording and the last
// frame recorded becomes the patient's photo, saved as <patient code>.bmp in the clinic's photo
// folder (configuracoes.Caminho_Foto) and linked in pacientes.Caminho_Foto.
#include <QCameraDevice>
#include <QDialog>
#include <QImage>
#include <QMediaCaptureSession>
#include <QPointer>
#include <QVideoFrame>
#include <memory>

class QAudioInput;
class QCamera;
class QComboBox;
class QLabel;
class QMediaRecorder;
class QPushButton;
class QVideoWidget;

namespace quelvara {

class DialogService;
class TDmDados;

class TFrmWebcam : public QDialog {
    Q_OBJECT
public:
    TFrmWebcam(TDmDados &dados, DialogService &dialogs, qlonglong patient, QWidget *parent = nullptr);
    ~TFrmWebcam() override;

    static constexpr auto RecordingFile = "capture.avi";
    // The recording in the current folder (the patient window clears it before opening this).
    static QString recordingPath();
    // <folder>/<patient code>.bmp
    static QString photoPath(const QString &folder, qlonglong patient);

    // Saves the picture as the patient's photo in the photo folder and links it to the patient
    // (through TblPacientes). On any failure shows "erro ao associar a imagem.  tente novamente"
    // and the patient keeps the photo it had.
    bool savePhoto(const QImage &picture);

    QComboBox *deviceList() const { return m_devices; }
    QComboBox *formatList() const { return m_formats; }
    QComboBox *audioList() const { return m_audio; }
    QComboBox *audioFormatList() const { return m_audioFormats; }
    QPushButton *startButton() const { return m_start; }
    QPushButton *stopButton() const { return m_stop; }
    QPushButton *captureButton() const { return m_capture; }
    QLabel *status() const { return m_status; }
    QLabel *pictureBox() const { return m_picture; }
    QVideoWidget *preview() const { return m_preview; }
    bool recording() const;

public Q_SLOTS:
    void start();
    void stop();
    void capturar();

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;

private:
    void listDevices();
    void listFormats();
    void listAudioFormats();
    void setRecordingControls(bool recording);
    void step(const char *message);
    void release();
    QString photoFolder() const;

    TDmDados &m_dados;
    DialogService &m_dialogs;
    qlonglong m_patient;
    QMediaCaptureSession m_session;
    std::unique_ptr<QCamera> m_camera;
    std::unique_ptr<QAudioInput> m_audioInput;
    QMediaRecorder *m_recorder;
    QVideoFrame m_lastFrame; // the newest frame of the camera while it records
    bool m_opened = false;
    QComboBox *m_devices;
    QComboBox *m_formats;
    QComboBox *m_audio;
    QComboBox *m_audioFormats;
    QVideoWidget *m_preview;
    QPushButton *m_start;
    QPushButton *m_stop;
    QPushButton *m_capture;
    QLabel *m_status;
    QLabel *m_picture;
};

} // namespace quelvara
