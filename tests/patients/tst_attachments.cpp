// Attachments: files appended to numbered volumes and copied back out under their own names,
// pictures kept in the database, and the window that holds both for a patient.
#include "data/dm_dados.h"
#include "domain/clock.h"
#include "patients/attachment_store.h"
#include "patients/frm_anexos.h"
#include "scripted_dialogs.h"
#include "test_database.h"
#include "widgets/data_grid_model.h"
#include "window_checks.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace quelvara;
using quelvara::test::ScriptedDialogs;
using quelvara::test::TestDatabase;

namespace {

QByteArray bytes(qint64 size, char fill)
{
    return QByteArray(size, fill);
}

// Creates the parent folders first, because source files go under an "origem" folder that does not
// exist yet after init() wipes things. Returns false if the file cannot be opened or fewer bytes
// than the content's size are written.
bool writeFile(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

// A file that cannot be opened yields the marker text instead of an empty array. This way a
// missing copy never compares equal to the empty content expected for a zero-byte file.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

} // namespace

// One temporary folder serves the whole run. init() removes the attachments folder and empties
// both attachment tables, so each test starts with no volumes and no rows.
class TstAttachments : public QObject {
    Q_OBJECT

    QTemporaryDir m_folder;
    std::unique_ptr<TestDatabase> m_db;
    ScriptedDialogs m_dialogs;
    // The clock is pinned to one moment so that anything the data module stamps with the time is
    // the same on every run.
    FixedClock m_clock{QDateTime(QDate(2016, 5, 9), QTime(10, 0))};
    std::unique_ptr<TDmDados> m_dados;
    // The code of the single patient inserted in initTestCase. Every window in these tests opens
    // on this patient.
    qlonglong m_patient = 0;

    // The texts of the message boxes shown (file and input dialogs left out).
    QStringList boxes() const
    {
        // Texts are kept in the order the boxes were shown, so tests can compare the whole
        // sequence as well as its length.
        QStringList texts;
        for (const ScriptedDialogs::Shown &s : m_dialogs.shown)
            if (QStringList{"message", "information", "warning", "error"}.contains(s.kind))
                texts << s.text;
        return texts;
    }
    // Originals are written under "origem", apart from the attachments folder. Recovered copies
    // can then never be mistaken for the files that were attached.
    QString source(const QString &name) const { return m_folder.filePath(QStringLiteral("origem/") + name); }
    QString base() const { return m_folder.filePath(QStringLiteral("instalacao")); }
    // Builds a new store over the same folder on each call. Its answers therefore come from what
    // is on disk, which lets the tests ask about folders after the window has closed.
    TAnexadorArquivos store() const { return TAnexadorArquivos(base()); }

    // Runs what the test does with the window open on the patient, then closes it.
    void withWindow(const std::function<void(TFrmAnexos &, QStringList &opened)> &whileOpen)
    {
        TFrmAnexos window(*m_dados, m_dialogs, m_patient);
        QStringList opened;
        // Replaces the system opener so no outside program starts. Each path the window tries to
        // open is recorded, and 0 is returned; the pictures test swaps in a nonzero result to get
        // the failure message.
        window.openFile = [&opened](const QString &path) {
            opened << path;
            return 0;
        };
        // exec() blocks in the window's own event loop. The test body is therefore queued to run
        // once that loop starts, and accept() afterwards ends exec(). The reference captures stay
        // valid because exec() does not return before then.
        QTimer::singleShot(0, &window, [&] {
            whileOpen(window, opened);
            window.accept();
        });
        window.exec();
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_folder.isValid());
        m_db = std::make_unique<TestDatabase>(QStringLiteral("attachments"));
        QVERIFY2(m_db->ok(), qPrintable(m_db->error()));
        QVERIFY(m_db->exec(QStringLiteral("INSERT INTO pacientes (Nome, Ativo) VALUES ('CARLA DIAS', 1)")));
        m_patient = m_db->scalar(QStringLiteral("SELECT MAX(Codigo) FROM pacientes")).toLongLong();
        // The installation folder is set to a subfolder different from base(). Only
        // attachmentsFolder points at the place that store() and init() use.
        InstallationSettings settings = InstallationSettings::load();
        settings.installationFolder = m_folder.filePath(QStringLiteral("outra"));
        settings.attachmentsFolder = base();
        m_dados = std::make_unique<TDmDados>(settings, m_dialogs, m_clock);
        m_dados->openWith(m_db->settings());
        QVERIFY(m_dados->failedTables().isEmpty());
    }
    void cleanupTestCase()
    {
        // The data module goes first because it was opened on the test database's settings.
        m_dados.reset();
        m_db.reset();
    }
    void init()
    {
        // Every scripted queue is emptied. A file, answer or input left over by a failed test
        // would otherwise be consumed by the next one.
        m_dialogs.clear();
        m_dialogs.files.clear();
        m_dialogs.inputs.clear();
        m_dialogs.answers.clear();
        // Removing the whole folder deletes the volumes, so the next file stored lands in volume 1
        // at offset 0.
        QDir(base()).removeRecursively();
        QVERIFY(m_db->exec(QStringLiteral("DELETE FROM arquivos_anexos")));
        QVERIFY(m_db->exec(QStringLiteral("DELETE FROM anexos")));
    }

    // The store -------------------------------------------------------------------------------------------
    void namesAndExtensions_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("extension");
        QTest::addColumn<QString>("base");
        // Backslash separators must be split the same way as slashes. The base name drops only the
        // last extension, leaving the other dots and the blank in place.
        QTest::newRow("blanks and several dots") << "C:\\exames\\raio x.panorâmica.2016.jpg"
                                                 << "raio x.panorâmica.2016.jpg"
                                                 << "jpg"
                                                 << "raio x.panorâmica.2016";
        QTest::newRow("slashes") << "/home/ana/laudo.pdf"
                                 << "laudo.pdf"
                                 << "pdf"
                                 << "laudo";
        // A name with no dot has an empty extension, and its base name is the whole name.
        QTest::newRow("no dot") << "receituario"
                                << "receituario"
                                << ""
                                << "receituario";
        // The extension is cut to its first 15 characters: "extensaomuitocomprida" becomes
        // "extensaomuitoco".
        QTest::newRow("long extension kept to 15") << "a.extensaomuitocomprida"
                                                   << "a.extensaomuitocomprida"
                                                   << "extensaomuitoco"
                                                   << "a";
    }
    void namesAndExtensions()
    {
        QFETCH(QString, path);
        QFETCH(QString, name);
        QFETCH(QString, extension);
        QFETCH(QString, base);
        // The extension and the base name are taken from the file name returned first, not from
        // the full path.
        QCOMPARE(TAnexadorArquivos::fileNameOf(path), name);
        QCOMPARE(TAnexadorArquivos::extensionOf(name), extension);
        QCOMPARE(TAnexadorArquivos::baseNameOf(name), base);
    }

    // A volume holding exactly 2,097,152 bytes still takes the next file; one byte more starts a
    // new volume. A file is never split.
    void volumeBoundary_data()
    {
        QTest::addColumn<qint64>("firstSize");
        QTest::addColumn<int>("secondVolume");
        QTest::addColumn<qint64>("secondOffset");
        // A first file of exactly 2097152 bytes leaves volume 1 at that size, so the second file
        // is appended there at offset 2097152. With 2097153 bytes the second file opens volume 2
        // at offset 0.
        QTest::newRow("exactly 2 MiB") << qint64(2097152) << 1 << qint64(2097152);
        QTest::newRow("one byte more") << qint64(2097153) << 2 << qint64(0);
        QTest::newRow("small") << qint64(10) << 1 << qint64(10);
    }
    void volumeBoundary()
    {
        QFETCH(qint64, firstSize);
        QFETCH(int, secondVolume);
        QFETCH(qint64, secondOffset);
        const TAnexadorArquivos attachments = store();
        // The first file is filled with 'a', and the second holds ten distinct bytes. Reading the
        // wrong offset back would therefore show up in the content check.
        QVERIFY(writeFile(source(QStringLiteral("primeiro.bin")), bytes(firstSize, 'a')));
        QVERIFY(writeFile(source(QStringLiteral("segundo.bin")), QByteArrayLiteral("0123456789")));
        QString error;
        const auto first = attachments.store(source(QStringLiteral("primeiro.bin")), &error);
        QVERIFY2(first, qPrintable(error));
        QCOMPARE(first->volume, 1);
        QCOMPARE(first->offset, qint64(0));
        const auto second = attachments.store(source(QStringLiteral("segundo.bin")), &error);
        QVERIFY2(second, qPrintable(error));
        QCOMPARE(second->volume, secondVolume);
        QCOMPARE(second->offset, secondOffset);
        QCOMPARE(QFileInfo(attachments.volumePath(secondVolume)).fileName(),
                 QStringLiteral("anexo%1.dbstream").arg(secondVolume));
        // Recovering the second file reads size bytes from the recorded volume and offset. Getting
        // the exact ten bytes back proves both numbers were stored right.
        const auto copy = attachments.recover(*second, &error);
        QVERIFY2(copy, qPrintable(error));
        QCOMPARE(readFile(*copy), QByteArrayLiteral("0123456789"));
    }

    // The newest volume is the highest number; other files in the folder are left alone.
    void newestVolumeByNumber()
    {
        const TAnexadorArquivos attachments = store();
        // Volumes 2 and 10 are compared as numbers; compared as text, "2" would sort after "10".
        QVERIFY(writeFile(attachments.volumePath(2), "xx"));
        QVERIFY(writeFile(attachments.volumePath(10), "yyy"));
        // "anexoX" has no number, and "anexo11.bak" has the wrong extension. Neither is counted,
        // even though 11 is above 10.
        QVERIFY(writeFile(attachments.storeFolder() + QStringLiteral("/anexoX.dbstream"), "z"));
        QVERIFY(writeFile(attachments.storeFolder() + QStringLiteral("/anexo11.bak"), "z"));
        // value_or(0) turns "no volume chosen" into 0, which fails the comparison with 10.
        QCOMPARE(attachments.chooseVolume().value_or(0), 10);
    }

    void emptyFile()
    {
        const TAnexadorArquivos attachments = store();
        QVERIFY(writeFile(source(QStringLiteral("vazio.txt")), QByteArray()));
        // An empty file still gets a record, of size 0, and it recovers as a zero-length copy
        // under its own name.
        const auto stored = attachments.store(source(QStringLiteral("vazio.txt")));
        QVERIFY(stored);
        QCOMPARE(stored->size, qint64(0));
        const auto copy = attachments.recover(*stored);
        QVERIFY(copy);
        QCOMPARE(QFileInfo(*copy).fileName(), QStringLiteral("vazio.txt"));
        QCOMPARE(QFileInfo(*copy).size(), qint64(0));
    }

    // Names read from the database never leave the recovery folder.
    void storedNamesStayInTheRecoveryFolder_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("extension");
        QTest::addColumn<QString>("copy");
        // Each row pairs a hostile name or extension with the file name its copy must get inside
        // the recovery folder. Parent steps, backslashes and absolute parts are dropped, and the
        // bare name is kept.
        QTest::newRow("parent folders") << "../../../etc/passwd.txt"
                                        << "txt"
                                        << "passwd.txt";
        QTest::newRow("backslash path") << "..\\..\\laudo.pdf"
                                        << "pdf"
                                        << "laudo.pdf";
        QTest::newRow("absolute path") << "/tmp/x.pdf"
                                       << "pdf"
                                       << "x.pdf";
        // Only the name is used for the copy's file name: a path placed in the extension field
        // changes nothing.
        QTest::newRow("path in the extension") << "nota.txt"
                                               << "../../txt"
                                               << "nota.txt";
        // When nothing usable is left of the name, the copy falls back to "anexo".
        QTest::newRow("nothing but dots") << ".."
                                          << ".."
                                          << "anexo";
        QTest::newRow("several dots and blanks") << "raio x.2016.v2.png"
                                                 << "png"
                                                 << "raio x.2016.v2.png";
    }
    void storedNamesStayInTheRecoveryFolder()
    {
        QFETCH(QString, name);
        QFETCH(QString, extension);
        QFETCH(QString, copy);
        const TAnexadorArquivos attachments = store();
        QVERIFY(writeFile(source(QStringLiteral("dados.bin")), "conteudo"));
        auto stored = attachments.store(source(QStringLiteral("dados.bin")));
        QVERIFY(stored);
        // The real bytes are stored first, so volume, offset and size stay valid. Only the name
        // and extension are then replaced, as if read back from the database.
        stored->name = name;
        stored->extension = extension;
        QString error;
        const auto path = attachments.recover(*stored, &error);
        QVERIFY2(path, qPrintable(error));
        // The copy's folder must be the recovery folder itself, not one of its parents or any
        // other folder.
        QCOMPARE(QFileInfo(*path).absolutePath(), QFileInfo(attachments.recoveryFolder()).absoluteFilePath());
        QCOMPARE(QFileInfo(*path).fileName(), copy);
        QCOMPARE(readFile(*path), QByteArrayLiteral("conteudo"));
    }

    void missingOrShortVolume_data()
    {
        QTest::addColumn<int>("volume");
        QTest::addColumn<qint64>("offset");
        QTest::addColumn<qint64>("size");
        QTest::addColumn<QString>("message");
        QTest::newRow("missing volume") << 7 << qint64(0) << qint64(3)
                                        << "não consegui abrir o anexo: o volume anexo7.dbstream não existe nesta estação.";
        // Volume 1 holds four bytes, "abcd". Offset 2 with size 5 needs bytes 2 to 6, which runs
        // past the end, so the volume counts as incomplete.
        QTest::newRow("truncated volume") << 1 << qint64(2) << qint64(5)
                                          << "não consegui abrir o anexo: o volume anexo1.dbstream está incompleto.";
        // A negative offset is rejected as an invalid position before the volume is read.
        QTest::newRow("impossible numbers") << 1 << qint64(-1) << qint64(2)
                                            << "não consegui abrir o anexo: a posição gravada dele é inválida.";
    }
    void missingOrShortVolume()
    {
        QFETCH(int, volume);
        QFETCH(qint64, offset);
        QFETCH(qint64, size);
        QFETCH(QString, message);
        const TAnexadorArquivos attachments = store();
        // The folders are prepared first, so the closing emptiness check shows that a failed
        // recovery leaves no partial copy behind.
        QVERIFY(attachments.prepareFolders());
        QVERIFY(writeFile(attachments.volumePath(1), "abcd"));
        QString error;
        // The record's fields are given in order: name, extension, size, volume, offset.
        QVERIFY(!attachments.recover({QStringLiteral("a.txt"), QStringLiteral("txt"), size, volume, offset}, &error));
        QCOMPARE(error, message);
        QVERIFY(QDir(attachments.recoveryFolder()).isEmpty());
    }

    // The window ------------------------------------------------------------------------------------------
    void filesThroughTheWindow()
    {
        const QString path = source(QStringLiteral("exame de sangue.2016.pdf"));
        QVERIFY(writeFile(path, "%PDF-1.4 laudo"));
        // The queued path answers the file dialog that the new-file button opens.
        m_dialogs.files << path;
        QString volume;
        withWindow([&](TFrmAnexos &w, QStringList &opened) {
            // The volume path is captured inside the window so it is known after the window
            // closes, for the size check at the end.
            volume = w.store().volumePath(1);
            w.button(QStringLiteral("BtNovoArquivo"))->click();
            QCOMPARE(w.fileGrid()->model()->rowCount(), 1);
            QCOMPARE(w.fileGrid()->model()->index(0, 0).data().toString(), QStringLiteral("exame de sangue.2016.pdf"));
            QCOMPARE(w.fileGrid()->model()->index(0, 1).data().toString(), QStringLiteral("pdf"));
            // Opened twice while the window is open: a second copy with "(1)".
            w.button(QStringLiteral("BtVisualizarArquivo"))->click();
            w.button(QStringLiteral("BtVisualizarArquivo"))->click();
            QCOMPARE(opened.size(), 2);
            QCOMPARE(QFileInfo(opened[0]).fileName(), QStringLiteral("exame de sangue.2016.pdf"));
            // The second copy gets "(1)" before the last extension only, so the dots inside the
            // name are kept.
            QCOMPARE(QFileInfo(opened[1]).fileName(), QStringLiteral("exame de sangue.2016(1).pdf"));
            QCOMPARE(readFile(opened[1]), QByteArrayLiteral("%PDF-1.4 laudo"));
            // The volume goes missing: a message, the row stays.
            QVERIFY(QFile::rename(volume, volume + QStringLiteral(".fora")));
            w.button(QStringLiteral("BtVisualizarArquivo"))->click();
            QCOMPARE(opened.size(), 2);
            QVERIFY(QFile::rename(volume + QStringLiteral(".fora"), volume));
        });
        QCOMPARE(boxes(),
                 QStringList{QStringLiteral("não consegui abrir o anexo: o volume anexo1.dbstream não existe nesta estação.")});
        // The window empties its recovery folder when it closes.
        QVERIFY(!QFileInfo::exists(store().recoveryFolder())); // emptied on closing
        QSqlQuery q(m_db->connection());
        QVERIFY(q.exec(
            QStringLiteral("SELECT Paciente, ArquivoNome, ArquivoExtensao, ArquivoTamanho, Indice, Start FROM arquivos_anexos")));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toLongLong(), m_patient);
        QCOMPARE(q.value(1).toString(), QStringLiteral("exame de sangue.2016.pdf"));
        QCOMPARE(q.value(2).toString(), QStringLiteral("pdf"));
        // The 14 bytes are the length of "%PDF-1.4 laudo". Indice holds the volume (1) and Start
        // holds the offset (0).
        QCOMPARE(q.value(3).toInt(), 14);
        QCOMPARE(q.value(4).toInt(), 1);
        QCOMPARE(q.value(5).toInt(), 0);

        // Deleting asks; the bytes stay in the volume.
        m_dialogs.answers << false << true;
        withWindow([&](TFrmAnexos &w, QStringList &) {
            w.button(QStringLiteral("BtExcluirArquivo"))->click();
            QCOMPARE(w.fileGrid()->model()->rowCount(), 1);
            w.button(QStringLiteral("BtExcluirArquivo"))->click();
            QCOMPARE(w.fileGrid()->model()->rowCount(), 0);
        });
        QCOMPARE(m_dialogs.questions(), (QStringList{QStringLiteral("confirma a exclusão deste anexo?"),
                                                     QStringLiteral("confirma a exclusão deste anexo?")}));
        QCOMPARE(m_db->scalar(QStringLiteral("SELECT COUNT(*) FROM arquivos_anexos")).toInt(), 0);
        // Deleting removes only the row: the volume keeps all 14 bytes.
        QCOMPARE(QFileInfo(volume).size(), qint64(14));
    }

    void picturesThroughTheWindow()
    {
        QImage picture(40, 30, QImage::Format_RGB32);
        picture.fill(QColor(200, 30, 60));
        const QString path = source(QStringLiteral("sorriso.png"));
        QDir().mkpath(QFileInfo(path).absolutePath());
        QVERIFY(picture.save(path));
        QVERIFY(writeFile(source(QStringLiteral("nota.txt")), "não é imagem"));
        // The three dialog answers are a text file, the picture, and an empty string that stands
        // for a cancelled choice.
        m_dialogs.files << source(QStringLiteral("nota.txt")) << path << QString();
        // Only one caption is queued, and the picture's row shows it. So no caption is asked for
        // the text file or for the cancelled choice.
        m_dialogs.inputs << QStringLiteral("sorriso antes do clareamento");
        withWindow([&](TFrmAnexos &w, QStringList &opened) {
            w.button(QStringLiteral("BtNovaImagem"))->click(); // not a picture: nothing stored
            QCOMPARE(w.pictureGrid()->model()->rowCount(), 0);
            w.button(QStringLiteral("BtNovaImagem"))->click();
            w.button(QStringLiteral("BtNovaImagem"))->click(); // no file chosen: nothing
            QCOMPARE(w.pictureGrid()->model()->rowCount(), 1);
            QCOMPARE(w.pictureGrid()->model()->index(0, 0).data().toString(), QStringLiteral("sorriso antes do clareamento"));
            QVERIFY(!w.pictureBox()->pixmap().isNull());
            w.button(QStringLiteral("BtVisualizarImagem"))->click();
            QCOMPARE(opened.size(), 1);
            QCOMPARE(QFileInfo(opened[0]).fileName(), QStringLiteral("sorriso.png"));
            // The recovered copy is read back as an image, and its size and colour must match what
            // was saved.
            const QImage shown(opened[0]);
            QCOMPARE(shown.size(), QSize(40, 30));
            QCOMPARE(shown.pixelColor(5, 5), QColor(200, 30, 60));
            // The system cannot open it: the message of its failure.
            w.openFile = [](const QString &) { return 31; };
            w.button(QStringLiteral("BtVisualizarImagem"))->click();
        });
        QCOMPARE(boxes().size(), 2);
        QVERIFY(boxes()[0].startsWith(QStringLiteral("não consegui ler a imagem nota.txt")));
        QCOMPARE(boxes()[1], QStringLiteral("não há programa instalado para abrir este tipo de arquivo."));
        QSqlQuery q(m_db->connection());
        QVERIFY(q.exec(QStringLiteral("SELECT Paciente, Arquivo, Nome, Anexo FROM anexos")));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toLongLong(), m_patient);
        QCOMPARE(q.value(1).toString(), path);
        QVERIFY(q.value(3).toByteArray().startsWith("BM")); // kept as a bitmap
        // Exactly one row: neither the text file nor the cancelled choice was stored.
        QVERIFY(!q.next());

        // The single queued yes confirms the picture's deletion.
        m_dialogs.answers << true;
        withWindow([&](TFrmAnexos &w, QStringList &) { w.button(QStringLiteral("BtExcluirImagem"))->click(); });
        QCOMPARE(m_db->scalar(QStringLiteral("SELECT COUNT(*) FROM anexos")).toInt(), 0);
    }

    void windowLayout()
    {
        for (const char *name : {"panoramica 2016.jpg", "laudo.pdf", "orcamento.ods"}) {
            QVERIFY(writeFile(source(QString::fromUtf8(name)), "x"));
            m_dialogs.files << source(QString::fromUtf8(name));
        }
        QImage picture(64, 48, QImage::Format_RGB32);
        picture.fill(QColor(240, 230, 200));
        QVERIFY(picture.save(source(QStringLiteral("sorriso.png"))));
        m_dialogs.files << source(QStringLiteral("sorriso.png"));
        m_dialogs.inputs << QStringLiteral("sorriso antes do clareamento");
        withWindow([&](TFrmAnexos &w, QStringList &) {
            // The slots are called directly instead of clicking. They consume the three queued
            // files, then the picture with its caption, so the layout is checked with rows
            // present.
            for (int i = 0; i < 3; ++i)
                w.novoArquivo();
            w.novaImagem();
            const QStringList faults = quelvara::test::layoutFaults(&w);
            QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
            // A screenshot is saved only when the environment variable names a folder.
            if (const QByteArray folder = qgetenv("QUELVARA_SCREENSHOTS"); !folder.isEmpty())
                QVERIFY(w.grab().save(QString::fromLocal8Bit(folder) + QStringLiteral("/anexos.png")));
        });
    }
};

QTEST_MAIN(TstAttachments)
#include "tst_attachments.moc"
