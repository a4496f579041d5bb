// Every file the program writes with patients' data in it is its owner's only (0600), in folders
// only its owner enters (0700): backups, record exchange files and the import's working files,
// attachment volumes and the copies opened from them, photos and their work file. The process
// runs with the usual umask (022), and files and folders left readable by an earlier version are
// tightened when they are written again.
#include "data/backup_service.h"
#include "data/record_exchange.h"
#include "patients/attachment_store.h"
#include "patients/patient_photo.h"
#include "test_database.h"

#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace quelvara;
using quelvara::test::TestDatabase;

namespace {
// The permission bits of a path (files and folders alike).
int modeOf(const QString &path)
{
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return -1;
    return int(info.st_mode & 07777);
}

void writeReadable(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
    f.close();
    QVERIFY(::chmod(QFile::encodeName(path).constData(), 0644) == 0);
}
} // namespace

class TstFileModes : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    std::unique_ptr<TestDatabase> m_db;
    QMap<QString, int> m_written; // path -> expected mode

    QString path(const QString &relative) const { return m_dir.filePath(relative); }

private Q_SLOTS:
    void initTestCase()
    {
        ::umask(022);
        m_db = std::make_unique<TestDatabase>(QStringLiteral("file_modes"));
        QVERIFY2(m_db->ok(), qPrintable(m_db->error()));
        QVERIFY(m_db->exec(QStringLiteral("INSERT INTO pacientes (Nome, Cpf) VALUES ('Ana Souza', '123.456.789-09')")));
    }
    void cleanupTestCase() { m_db.reset(); }

    void theBackupAndItsScript()
    {
        const BackupRun::Result result = BackupRun::runBlocking(m_db->settings(), path(QStringLiteral("copia.sql")),
                                                                path(QStringLiteral("instalacao/backup.sh")), 0);
        QVERIFY2(result.ok, qPrintable(result.message));
        m_written.insert(path(QStringLiteral("copia.sql")), 0600);
        m_written.insert(path(QStringLiteral("instalacao/backup.sh")), 0700);
        m_written.insert(path(QStringLiteral("instalacao")), 0700);
    }

    void theRecordFilesAndTheImportsWorkingFiles()
    {
        QDir().mkpath(path(QStringLiteral("exportacao")));
        // An export of the same day written by an earlier version, readable by everybody.
        writeReadable(path(QStringLiteral("exportacao/exportação 04.11.2015.cli")), "antigo\r\n");
        RecordExchange exchange(m_db->connection());
        const RecordExchange::ExportResult exported = exchange.exportTo(path(QStringLiteral("exportacao")), QDate(2015, 11, 4));
        QVERIFY2(exported.complete, qPrintable(exported.error));
        m_written.insert(exported.file, 0600);
        const RecordExchange::ImportResult imported =
            exchange.importFile(exported.file, RecordExchange::Duplicates::Skip, path(QStringLiteral("instalacao/temp")));
        QVERIFY2(imported.ok, qPrintable(imported.error));
        m_written.insert(path(QStringLiteral("instalacao/temp")), 0700);
        m_written.insert(path(QStringLiteral("instalacao/temp/original.cli")), 0600);
        m_written.insert(path(QStringLiteral("instalacao/temp/final.cli")), 0600);
    }

    void attachmentsAndTheirCopies()
    {
        // The store folder made readable by an earlier version.
        QDir().mkpath(path(QStringLiteral("anexos_base/anexos")));
        QVERIFY(::chmod(QFile::encodeName(path(QStringLiteral("anexos_base/anexos"))).constData(), 0755) == 0);
        writeReadable(path(QStringLiteral("raio-x.txt")), "laudo do raio-x de Ana Souza");
        const TAnexadorArquivos store(path(QStringLiteral("anexos_base")), QStringLiteral("/anexos/"));
        QString error;
        const auto stored = store.store(path(QStringLiteral("raio-x.txt")), &error);
        QVERIFY2(stored, qPrintable(error));
        const auto copy = store.recover(*stored, &error);
        QVERIFY2(copy, qPrintable(error));
        m_written.insert(store.storeFolder(), 0700);
        m_written.insert(store.volumePath(stored->volume), 0600);
        m_written.insert(store.recoveryFolder(), 0700);
        m_written.insert(*copy, 0600);
    }

    void photosAndTheirWorkFile()
    {
        QImage picture(40, 30, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        QVERIFY(picture.save(path(QStringLiteral("foto escolhida.png"))));
        QDir().mkpath(path(QStringLiteral("fotos")));
        writeReadable(path(QStringLiteral("fotos/7.jpg")), "a photo of an earlier version");
        const auto photo = storePatientPhoto(path(QStringLiteral("foto escolhida.png")), path(QStringLiteral("temp.jpg")),
                                             path(QStringLiteral("fotos")), 7);
        QVERIFY(photo);
        m_written.insert(*photo, 0600);
        m_written.insert(path(QStringLiteral("temp.jpg")), 0600);
    }

    void everyFileIsTheOwnersOnly()
    {
        QVERIFY(m_written.size() >= 12);
        QStringList wrong;
        for (auto it = m_written.cbegin(); it != m_written.cend(); ++it)
            if (modeOf(it.key()) != it.value())
                wrong << QStringLiteral("%1: %2 instead of %3").arg(it.key()).arg(modeOf(it.key()), 4, 8).arg(it.value(), 4, 8);
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(u'\n')));
    }
};

QTEST_GUILESS_MAIN(TstFileModes)
#include "tst_file_modes.moc"
