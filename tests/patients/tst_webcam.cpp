// The webcam photo: the last frame the camera delivered before "Capturar" becomes the patient's
// photo (<code>.bmp in the photo folder, linked in Caminho_Foto); a station without a camera is
// told so; a missing photo folder leaves the patient's photo as it was; the recording is deleted.
// The stations running the tests have no camera: frames are handed to the preview as a camera
// hands them.
#include "data/dm_dados.h"
#include "domain/clock.h"
#include "patients/frm_webcam.h"
#include "scripted_dialogs.h"
#include "test_database.h"
#include "window_checks.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLayout>
#include <QMessageBox>
#include <QMediaDevices>
#include <QPushButton>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QVideoFrame>
#include <QVideoSink>
#include <QVideoWidget>

using namespace quelvara;
using quelvara::test::ScriptedDialogs;
using quelvara::test::TestDatabase;

namespace {

QVideoFrame frameOf(const QColor &color)
{
    QImage image(64, 48, QImage::Format_ARGB32);
    image.fill(color);
    QVideoFrame frame(QVideoFrameFormat(image.size(), QVideoFrameFormat::Format_BGRA8888));
    if (!frame.map(QVideoFrame::WriteOnly))
        return {};
    // Rows are copied one by one because the frame's bytesPerLine may be wider than the image's 64
    // × 4 = 256 bytes, while ARGB32 rows on a little-endian machine are already laid out as B, G,
    // R, A bytes.
    for (int y = 0; y < image.height(); ++y)
        memcpy(frame.bits(0) + y * frame.bytesPerLine(0), image.constScanLine(y), image.width() * 4);
    frame.unmap();
    return frame;
}

// Answers as the scripted service, but a message is a real modal box, closed a moment later as a
// person closes it: the window goes on opening underneath it.
class ModalMessages : public ScriptedDialogs {
public:
    // The text is recorded before the box opens, so a watcher polling messages() sees it while the
    // box is still up; exec runs a nested event loop, so the window keeps processing its own
    // events underneath until the 100 ms timer accepts the box.
    void message(const QString &text) override
    {
        ScriptedDialogs::message(text);
        QMessageBox box(QMessageBox::Information, QStringLiteral("Quelvara"), text, QMessageBox::Ok, QApplication::activeWindow());
        QTimer::singleShot(100, &box, &QDialog::accept);
        box.exec();
    }
};

} // namespace

// Every test shares one temporary database, one patient row and one data module built in
// initTestCase, so a test that changes the configured photo folder or the patient's Caminho_Foto
// sets it back itself.
class TstWebcam : public QObject {
    Q_OBJECT

    QTemporaryDir m_folder;
    std::unique_ptr<TestDatabase> m_db;
    ScriptedDialogs m_dialogs;
    FixedClock m_clock{QDateTime(QDate(2016, 5, 9), QTime(10, 0))};
    std::unique_ptr<TDmDados> m_dados;
    // Codigo of the patient inserted in initTestCase, taken as MAX(Codigo) right after the insert.
    qlonglong m_patient = 0;

    QString photos() const { return m_folder.filePath(QStringLiteral("fotos")); }
    // Reads the column straight from the database, bypassing the data module's cached table, so it
    // shows what the window actually committed.
    QString storedPhoto()
    {
        return m_db->scalar(QStringLiteral("SELECT Caminho_Foto FROM pacientes WHERE Codigo = %1").arg(m_patient)).toString();
    }
    // The zero-delay timer fires only once exec's loop is running, so whileOpen sees a shown
    // window; the window is rejected only if it is still visible, since a successful capture
    // closes it and exec must return either way.
    void withWindow(const std::function<void(TFrmWebcam &)> &whileOpen)
    {
        TFrmWebcam window(*m_dados, m_dialogs, m_patient);
        QTimer::singleShot(0, &window, [&] {
            whileOpen(window);
            if (window.isVisible())
                window.reject();
        });
        window.exec();
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_folder.isValid());
        // Relative paths resolve against the current directory, so any relative file the window
        // writes lands inside the temporary folder.
        QVERIFY(QDir::setCurrent(m_folder.path()));
        m_db = std::make_unique<TestDatabase>(QStringLiteral("webcam"));
        QVERIFY2(m_db->ok(), qPrintable(m_db->error()));
        QVERIFY(m_db->exec(
            QStringLiteral("INSERT INTO pacientes (Nome, Ativo, Caminho_Foto) VALUES ('DORA MELO', 1, '/fotos/antiga.jpg')")));
        m_patient = m_db->scalar(QStringLiteral("SELECT MAX(Codigo) FROM pacientes")).toLongLong();
        // The configuration table may be empty in a fresh database, and the UPDATE below would
        // then change nothing; one row is inserted first.
        if (m_db->scalar(QStringLiteral("SELECT COUNT(*) FROM configuracoes")).toInt() == 0)
            QVERIFY(m_db->exec(QStringLiteral("INSERT INTO configuracoes (Caminho_Foto) VALUES ('')")));
        QVERIFY(m_db->exec(QStringLiteral("UPDATE configuracoes SET Caminho_Foto = '%1'").arg(photos())));
        QVERIFY(QDir().mkpath(photos()));
        m_dados = std::make_unique<TDmDados>(InstallationSettings::load(), m_dialogs, m_clock);
        m_dados->openWith(m_db->settings());
        QVERIFY(m_dados->failedTables().isEmpty());
        // Every expectation about the no-camera message depends on this; on a station with a
        // camera the tests would diverge.
        QVERIFY2(QMediaDevices::videoInputs().isEmpty(), "these tests expect a station without a camera");
    }
    void cleanupTestCase()
    {
        m_dados.reset();
        m_db.reset();
    }
    void init() { m_dialogs.clear(); }

    void stationWithoutCamera()
    {
        // The file is created beforehand so the final check proves the window deletes an existing
        // recording, not merely that none was made.
        QVERIFY(QFile(TFrmWebcam::recordingPath()).open(QIODevice::WriteOnly)); // left by an earlier run
        withWindow([&](TFrmWebcam &w) {
            QCOMPARE(w.deviceList()->count(), 0);
            QVERIFY(w.status()->isHidden());
            w.captureButton()->click();
            QCOMPARE(w.status()->text(), QStringLiteral("nenhuma imagem recebida da câmera."));
            QVERIFY(w.isVisible()); // stays open for another try
        });
        // Opening gives the no-camera message, and capturing with no frame received gives the
        // association error, in that order.
        QCOMPARE(m_dialogs.messages(),
                 (QStringList{QStringLiteral("nenhuma câmera foi encontrada nesta estação. ligue a câmera e "
                                             "tente de novo, ou escolha a foto de um arquivo."),
                              QStringLiteral("erro ao associar a imagem.  tente novamente")}));
        QCOMPARE(storedPhoto(), QStringLiteral("/fotos/antiga.jpg"));
        QVERIFY(!QFile::exists(TFrmWebcam::recordingPath()));
    }

    // After the no-camera message the window is as large as its layout needs, not left at the size
    // the screen first gave it (seen on an X screen: run under Xvfb with QT_QPA_PLATFORM=xcb).
    void fullSizeAfterTheNoCameraMessage()
    {
        ModalMessages dialogs;
        TFrmWebcam window(*m_dados, dialogs, m_patient);
        QSize shown;
        // Polls every 10 ms for the moment the window is the active modal widget again after a
        // message was shown; shown.isValid() makes the size be taken only once.
        QTimer watch; // the window back on top, the message closed
        connect(&watch, &QTimer::timeout, &window, [&] {
            if (QApplication::activeModalWidget() != &window || dialogs.messages().isEmpty() || shown.isValid())
                return;
            shown = window.size();
            window.reject();
        });
        watch.start(10);
        window.exec();
        QCOMPARE(dialogs.messages().size(), 1);
        // The window's size is compared with what its layout asks for, measured after exec has
        // returned.
        const QSize needed = window.layout()->sizeHint();
        QVERIFY2(shown.width() >= needed.width() && shown.height() >= needed.height(),
                 qPrintable(QStringLiteral("%1×%2, its layout needs %3×%4")
                                .arg(shown.width())
                                .arg(shown.height())
                                .arg(needed.width())
                                .arg(needed.height())));
    }

    // The last frame before "Capturar" is the photo; the patient's earlier photo file stays.
    void lastFrameBecomesThePhoto()
    {
        const QString old = QDir(photos()).filePath(QStringLiteral("antiga.jpg"));
        // An existing old photo file is made, so the test can show capturing leaves it on disk.
        QVERIFY(QFile(old).open(QIODevice::WriteOnly));
        QVERIFY(m_db->exec(QStringLiteral("UPDATE pacientes SET Caminho_Foto = '%1' WHERE Codigo = %2").arg(old).arg(m_patient)));
        // The data module caches the table, so the direct SQL update is only seen after a refresh.
        m_dados->TblPacientes().refresh();
        withWindow([&](TFrmWebcam &w) {
            QVideoSink *sink = w.preview()->videoSink();
            // Two frames differing in colour: only the later one may end up saved.
            sink->setVideoFrame(frameOf(QColor(10, 120, 200)));
            sink->setVideoFrame(frameOf(QColor(250, 200, 20)));
            w.captureButton()->click();
            QCOMPARE(w.status()->text(), QStringLiteral("pronto!"));
            QVERIFY(!w.isVisible());
        });
        const QString photo = TFrmWebcam::photoPath(photos(), m_patient);
        QCOMPARE(QFileInfo(photo).fileName(), QStringLiteral("%1.bmp").arg(m_patient));
        QCOMPARE(storedPhoto(), photo);
        const QImage saved(photo, "BMP");
        QCOMPARE(saved.size(), QSize(64, 48));
        // (250, 200, 20) is the colour of the second frame, so the saved picture is the last frame
        // rather than the first.
        QCOMPARE(saved.pixelColor(10, 10), QColor(250, 200, 20));
        QVERIFY(QFile::exists(old));
        QVERIFY(
            m_dialogs.messages().contains(QStringLiteral("nenhuma câmera foi encontrada nesta estação. ligue a câmera e tente de "
                                                         "novo, ou escolha a foto de um arquivo.")));
    }

    void missingPhotoFolderKeepsThePhoto()
    {
        QVERIFY(m_db->exec(
            QStringLiteral("UPDATE pacientes SET Caminho_Foto = '/fotos/antiga.jpg' WHERE Codigo = %1").arg(m_patient)));
        QVERIFY(m_db->exec(
            QStringLiteral("UPDATE configuracoes SET Caminho_Foto = '%1'").arg(m_folder.filePath(QStringLiteral("sumiu")))));
        m_dados->TblPacientes().refresh();
        withWindow([&](TFrmWebcam &w) {
            w.preview()->videoSink()->setVideoFrame(frameOf(Qt::green));
            w.captureButton()->click();
            // The status reports the capture itself; the failure shows up only in the message and
            // in the unchanged path checked below.
            QCOMPARE(w.status()->text(), QStringLiteral("foto capturada com sucesso"));
            QVERIFY(w.isVisible());
        });
        // Restored before the comparisons, because a failing QCOMPARE returns at once and would
        // otherwise leave the bad folder configured for later tests.
        QVERIFY(m_db->exec(QStringLiteral("UPDATE configuracoes SET Caminho_Foto = '%1'").arg(photos())));
        QCOMPARE(m_dialogs.messages().last(), QStringLiteral("erro ao associar a imagem.  tente novamente"));
        QCOMPARE(storedPhoto(), QStringLiteral("/fotos/antiga.jpg"));
        // The failed association must not leave the patients table in edit mode.
        QVERIFY(!m_dados->TblPacientes().isEditing());
    }

    void windowLayout()
    {
        withWindow([&](TFrmWebcam &w) {
            // Each fault is a line of text; joining them puts every fault into the failure message
            // at once.
            const QStringList faults = quelvara::test::layoutFaults(&w);
            QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
        });
    }
};

// Creates the QApplication the widgets and message boxes need and runs each private slot as a
// test, with init before each one.
QTEST_MAIN(TstWebcam)
#include "tst_webcam.moc"
