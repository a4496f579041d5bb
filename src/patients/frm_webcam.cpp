/*
 * Records from a chosen camera, with an optional microphone, into a file in the current directory
 * while a preview shows the picture, and turns the newest previewed frame into the patient's
 * photo. The first showing lists the devices and starts recording. Choosing another camera lists
 * its formats and starts again. "Capturar" stops the recording, converts the kept frame, writes it
 * as a BMP named after the patient code in the folder read from `configuracoes`, and points the
 * patient row's `Caminho_Foto` at it. Every close goes through `done`, which lets go of the camera
 * and microphone and deletes the recording.
 */
#include "patients/frm_webcam.h"

#include "data/dm_dados.h"
#include "domain/formats.h"
#include "patients/current_patient.h"
#include "security/owner_only.h"
#include "widgets/dialog_service.h"
#include "widgets/window_rules.h"

#include <QAudioDevice>
#include <QAudioInput>
#include <QCamera>
#include <QCameraDevice>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMediaDevices>
#include <QMediaFormat>
#include <QMediaRecorder>
#include <QPushButton>
#include <QSaveFile>
#include <QUrl>
#include <QVBoxLayout>
#include <QVideoSink>
#include <QVideoWidget>

namespace quelvara {

namespace {

// Shown by savePhoto for every kind of failure: no picture, no folder, no patient row, an
// unwritable file or a failed post.
constexpr auto PhotoFailed = "erro ao associar a imagem.  tente novamente";

// Caption of a video format in the format list: a 640×480 format reads "640 × 480, " followed by
// its top frame rate as numberText writes it.
QString formatText(const QCameraFormat &format)
{
    const QSize size = format.resolution();
    return QStringLiteral("%1 × %2, %3 quadros/s").arg(size.width()).arg(size.height()).arg(numberText(format.maxFrameRate()));
}

} // namespace

// Only builds and wires the window; no device is listed or opened until the first showEvent.
TFrmWebcam::TFrmWebcam(TDmDados &dados, DialogService &dialogs, qlonglong patient, QWidget *parent)
    : QDialog(parent)
    , m_dados(dados)
    , m_dialogs(dialogs)
    , m_patient(patient)
    , m_recorder(new QMediaRecorder(this))
{
    setObjectName(QStringLiteral("TFrmWebcam"));
    setWindowTitle(QStringLiteral("Webcam"));

    m_devices = new QComboBox(this);
    m_devices->setObjectName(QStringLiteral("CbWebcam"));
    m_formats = new QComboBox(this);
    m_formats->setObjectName(QStringLiteral("CbFormato"));
    m_audio = new QComboBox(this);
    m_audio->setObjectName(QStringLiteral("CbAudio"));
    m_audioFormats = new QComboBox(this);
    m_audioFormats->setObjectName(QStringLiteral("CbFormatoAudio"));
    for (QComboBox *list : {m_devices, m_formats, m_audio, m_audioFormats})
        list->setMinimumContentsLength(24);

    m_preview = new QVideoWidget(this);
    m_preview->setObjectName(QStringLiteral("Preview"));
    m_preview->setFixedSize(320, 240);
    m_picture = new QLabel(this);
    m_picture->setObjectName(QStringLiteral("ImgFoto"));
    m_picture->setFixedSize(320, 240);
    m_picture->setFrameShape(QFrame::StyledPanel);
    m_picture->setScaledContents(true);
    m_status = new QLabel(QStringLiteral("AGUARDE..."), this);
    m_status->setObjectName(QStringLiteral("LbStatus"));
    m_status->hide();

    m_start = new QPushButton(QStringLiteral("Start"), this);
    m_start->setObjectName(QStringLiteral("BtStart"));
    m_stop = new QPushButton(QStringLiteral("Stop"), this);
    m_stop->setObjectName(QStringLiteral("BtStop"));
    m_capture = new QPushButton(QStringLiteral("Capturar"), this);
    m_capture->setObjectName(QStringLiteral("BtCapturar"));
    for (QPushButton *button : {m_start, m_stop, m_capture})
        button->setAutoDefault(false);
    // Stop is enabled only once start has begun a recording, through setRecordingControls.
    m_stop->setEnabled(false);
    connect(m_start, &QPushButton::clicked, this, &TFrmWebcam::start);
    connect(m_stop, &QPushButton::clicked, this, &TFrmWebcam::stop);
    connect(m_capture, &QPushButton::clicked, this, &TFrmWebcam::capturar);

    auto *lists = new QGridLayout;
    lists->addWidget(new QLabel(QStringLiteral("Selecione a Webcam"), this), 0, 0);
    lists->addWidget(m_devices, 0, 1);
    lists->addWidget(new QLabel(QStringLiteral("Selecione o Formato do Vídeo"), this), 1, 0);
    lists->addWidget(m_formats, 1, 1);
    lists->addWidget(new QLabel(QStringLiteral("Audio"), this), 0, 2);
    lists->addWidget(m_audio, 0, 3);
    lists->addWidget(new QLabel(QStringLiteral("Formatos de áudio"), this), 1, 2);
    lists->addWidget(m_audioFormats, 1, 3);
    auto *pictures = new QHBoxLayout;
    pictures->addWidget(m_preview);
    pictures->addWidget(m_picture);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_start);
    buttons->addWidget(m_stop);
    buttons->addWidget(m_capture);
    buttons->addWidget(m_status, 1);
    setReadingOrder({m_devices, m_audio, m_formats, m_audioFormats, m_start, m_stop, m_capture});
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(lists);
    layout->addLayout(pictures);
    layout->addLayout(buttons);

    // One capture session feeds both the recorder and the preview, so the preview's sink sees the
    // same frames the recording gets.
    m_session.setRecorder(m_recorder);
    m_session.setVideoOutput(m_preview);
    // The newest frame is kept while recording: when "Capturar" stops the recording it is the
    // last frame the recording holds.
    connect(m_preview->videoSink(), &QVideoSink::videoFrameChanged, this, [this](const QVideoFrame &frame) {
        if (frame.isValid())
            m_lastFrame = frame;
    });
    // activated fires only on a choice made in the list, not on the setCurrentIndex in showEvent,
    // so the first start is not run twice.
    connect(m_devices, &QComboBox::activated, this, [this] {
        listFormats();
        start();
    });
    // A new audio choice only refreshes its format list; the session picks up the microphone on
    // the next start.
    connect(m_audio, &QComboBox::currentIndexChanged, this, [this] { listAudioFormats(); });
}

TFrmWebcam::~TFrmWebcam()
{
    release();
}

// Resolved against the working directory at each call, so start, release and capture all use the
// same file only while that directory stays the same.
QString TFrmWebcam::recordingPath()
{
    return QDir::current().absoluteFilePath(QString::fromLatin1(RecordingFile));
}

// A folder "fotos" and patient 42 give "fotos/42.bmp".
QString TFrmWebcam::photoPath(const QString &folder, qlonglong patient)
{
    return QDir(folder).filePath(QString::number(patient) + QStringLiteral(".bmp"));
}

bool TFrmWebcam::recording() const
{
    return m_recorder->recorderState() == QMediaRecorder::RecordingState;
}

void TFrmWebcam::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Later shows, after the window was hidden, keep the devices and the recording as they were.
    if (m_opened)
        return;
    m_opened = true;
    listDevices();
    if (m_devices->count() == 0) {
        m_dialogs.message(QStringLiteral("nenhuma câmera foi encontrada nesta estação. ligue a câmera e tente de novo, "
                                         "ou escolha a foto de um arquivo."));
        // The message came while the window was being shown: it keeps the room its layout needs.
        resize(size().expandedTo(sizeHint()));
        return;
    }
    m_devices->setCurrentIndex(0);
    listFormats();
    start();
}

void TFrmWebcam::listDevices()
{
    m_devices->clear();
    for (const QCameraDevice &device : QMediaDevices::videoInputs())
        m_devices->addItem(device.description(), QVariant::fromValue(device));
    // The first entry, "(sem áudio)", carries no device, so its data converts to a null
    // QAudioDevice and start records without sound.
    m_audio->clear();
    m_audio->addItem(QStringLiteral("(sem áudio)"));
    for (const QAudioDevice &device : QMediaDevices::audioInputs())
        m_audio->addItem(device.description(), QVariant::fromValue(device));
    m_audio->setCurrentIndex(0);
    listAudioFormats();
}

void TFrmWebcam::listFormats()
{
    m_formats->clear();
    const auto device = m_devices->currentData().value<QCameraDevice>();
    for (const QCameraFormat &format : device.videoFormats())
        m_formats->addItem(formatText(format), QVariant::fromValue(format));
    // A camera with no formats leaves the list at -1, and start then keeps the camera's own
    // default format.
    m_formats->setCurrentIndex(m_formats->count() > 0 ? 0 : -1);
}

void TFrmWebcam::listAudioFormats()
{
    m_audioFormats->clear();
    const auto device = m_audio->currentData().value<QAudioDevice>();
    // With "(sem áudio)" chosen the format list stays empty.
    if (device.isNull())
        return;
    const QAudioFormat preferred = device.preferredFormat();
    m_audioFormats->addItem(QStringLiteral("%1 Hz, %2 canais").arg(preferred.sampleRate()).arg(preferred.channelCount()),
                            QVariant::fromValue(preferred));
}

// The camera list is left enabled while recording, so picking another camera restarts through
// start, which stops the running recording first.
void TFrmWebcam::setRecordingControls(bool recording)
{
    m_start->setEnabled(!recording);
    m_stop->setEnabled(recording);
    for (QComboBox *list : {m_formats, m_audio, m_audioFormats})
        list->setEnabled(!recording);
}

void TFrmWebcam::start()
{
    const auto device = m_devices->currentData().value<QCameraDevice>();
    if (device.isNull())
        return;
    // A running recording is stopped before the camera is replaced, so one file is never fed by
    // two devices.
    if (recording())
        m_recorder->stop();
    m_camera = std::make_unique<QCamera>(device);
    if (m_formats->currentIndex() >= 0)
        m_camera->setCameraFormat(m_formats->currentData().value<QCameraFormat>());
    m_session.setCamera(m_camera.get());
    const auto audio = m_audio->currentData().value<QAudioDevice>();
    if (!audio.isNull()) {
        m_audioInput = std::make_unique<QAudioInput>(audio);
        m_session.setAudioInput(m_audioInput.get());
    } else {
        m_session.setAudioInput(nullptr);
        m_audioInput.reset();
    }
    // The previous recording file is removed before recording starts again at the same path.
    QFile::remove(recordingPath());
    m_recorder->setMediaFormat(QMediaFormat(QMediaFormat::AVI));
    m_recorder->setOutputLocation(QUrl::fromLocalFile(recordingPath()));
    // Cleared so that a capture can never take a frame from an earlier camera or session.
    m_lastFrame = QVideoFrame();
    m_camera->start();
    m_recorder->record();
    setRecordingControls(true);
}

// Leaves without a photo: the devices are let go and the window closes rejected, which runs
// release again through done.
void TFrmWebcam::stop()
{
    release();
    reject();
}

// Runs from stop, from done and from the destructor. Each pass checks m_camera and only resets
// what is left, so repeated passes act on empty state.
void TFrmWebcam::release()
{
    m_recorder->stop();
    if (m_camera)
        m_camera->stop();
    m_session.setCamera(nullptr);
    m_session.setAudioInput(nullptr);
    m_camera.reset();
    m_audioInput.reset();
    QFile::remove(recordingPath());
}

// Every way of closing, whether accept, reject or Escape, comes here, so no close leaves the
// camera open or the recording file on disk.
void TFrmWebcam::done(int result)
{
    release();
    QDialog::done(result);
}

// The status label stays hidden until the first step shows it.
void TFrmWebcam::step(const char *message)
{
    m_status->setText(QString::fromUtf8(message));
    m_status->show();
}

// Stops the recording, lets go of the devices and turns the last kept frame into the photo. Start
// is enabled again, so a failed save can be retried with a new recording.
void TFrmWebcam::capturar()
{
    // Where the recording stands: its last frame.
    step("aguarde (obterndo posição)");
    const QVideoFrame frame = m_lastFrame;
    // Read before the recorder and camera are stopped, so the failure message reflects the state
    // while recording.
    const bool hadCamera = m_camera != nullptr;
    const bool unsupported = m_recorder->error() == QMediaRecorder::FormatError;
    step("aguarde (stop...)");
    m_recorder->stop();
    step("aguarde (start)");
    step("aguarde (stop 1)");
    setRecordingControls(false);

    // The camera is let go and the lists can be changed again.
    step("aguarde (desativar capture)");
    if (m_camera)
        m_camera->stop();
    step("aguarde (desativar áudio)");
    m_session.setAudioInput(nullptr);
    step("aguarde (ativar filtro)");
    step("aguarde (ativar formato vídeo)");
    step("aguarde (ativar filtro vídeo)");
    step("aguarde (desativar captura)");
    m_session.setCamera(nullptr);

    // The frame becomes a picture.
    step("aguarde (gráfico normal)");
    step("aguarde (ativar captura)");
    step("aguarde (renderizando...)");
    // Converted to 24-bit RGB before it is shown and saved as a BMP; an invalid frame gives a null
    // image, which savePhoto refuses.
    const QImage picture = frame.isValid() ? frame.toImage().convertToFormat(QImage::Format_RGB888) : QImage();
    step("aguarde (play)");
    step("aguarde (pause)");
    step("aguarde (temporizador ativado)");
    step("aguarde (rotina disparada)");
    step("aguarde (rotina de captura iniciada)");
    // Cases are checked in order: a picture wins, then no camera, then a recorder format error,
    // then no frame received. The last case is a valid frame that could not be converted.
    if (!picture.isNull())
        step("foto capturada com sucesso");
    else if (!hadCamera)
        step("nenhuma imagem recebida da câmera.");
    else if (unsupported)
        step("a câmera não permite esta operação.");
    else if (!frame.isValid())
        step("a posição da gravação não mudou.");
    else
        step("valor inválido para a câmera.");
    if (!picture.isNull())
        m_picture->setPixmap(QPixmap::fromImage(picture));
    // On failure savePhoto has already shown PhotoFailed, and the picture, if any, stays on
    // screen.
    if (!savePhoto(picture))
        return; // the window stays open for another try
    step("pronto!");
    accept();
}

// Folder from the first configuration row, trimmed; empty when the query fails or the table has no
// row, which savePhoto treats as a failure.
QString TFrmWebcam::photoFolder() const
{
    auto q = m_dados.runner().run(QStringLiteral("SELECT `Caminho_Foto` FROM `configuracoes` LIMIT 1"));
    return q && q->next() ? q->value(0).toString().trimmed() : QString();
}

bool TFrmWebcam::savePhoto(const QImage &picture)
{
    const QString folder = photoFolder();
    TableObject &patients = m_dados.TblPacientes();
    bool saved = false;
    // The file is written only when there is a picture, the configured folder exists and
    // makePatientCurrent succeeds for this window's patient.
    if (!picture.isNull() && !folder.isEmpty() && QDir(folder).exists() && makePatientCurrent(patients, m_patient)) {
        const QString path = photoPath(folder, m_patient);
        // The new photo replaces the file only once the patient row points at it.
        QSaveFile file(path);
        // QSaveFile writes to a temporary file with owner-only permissions. The BMP replaces the
        // existing file at path only at commit, after the row is posted.
        if (file.open(QIODevice::WriteOnly) && file.setPermissions(OwnerOnly) && picture.save(&file, "BMP")) {
            // If the table was already being edited, post also saves the pending edits, and a
            // failure leaves them in edit. If the edit was opened here, a failure cancels it.
            const bool wasEditing = patients.isEditing();
            if ((wasEditing || patients.edit()) &&
                patients.setValue(QStringLiteral("Caminho_Foto"), QDir::toNativeSeparators(path)) && patients.post())
                saved = file.commit();
            else if (!wasEditing)
                patients.cancel();
        }
        // Discards the temporary file, so an earlier photo at the same path is kept.
        if (!saved)
            file.cancelWriting();
    }
    if (!saved)
        m_dialogs.message(QString::fromUtf8(PhotoFailed));
    return saved;
}

} // namespace quelvara
