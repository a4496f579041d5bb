// "Gerar Backup", "Restaurar Backup" and "Importação / Exportação" as the person at the station
// uses them: the dialogs and messages in their order, the backup's console, the restore that
// ends the program or, failing, leaves the data as it was, and the record exchange window.
#include "data/dm_dados.h"
#include "domain/clock.h"
#include "scripted_dialogs.h"
#include "system/backup_reminder.h"
#include "system/frm_backup.h"
#include "system/frm_importacao.h"
#include "test_database.h"
#include "window_checks.h"

#include <QApplication>
#include <QDir>
#include <QFileSystemModel>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace quelvara;
using quelvara::test::ScriptedDialogs;
using quelvara::test::TestDatabase;

// The tests share one database, temporary folder and data module, and run in declared order.
// theBackupRunsInItsConsole stores the backup's path in m_backup, and theRestore depends on it, so
// that test must run and succeed first.
class TstBackupWindows : public QObject {
    Q_OBJECT

    std::unique_ptr<TestDatabase> m_db;
    // Holds the installation folder, the backup files and the export folders. With QTemporaryDir's
    // default auto-removal, it is deleted with its contents when the test object goes.
    QTemporaryDir m_dir;
    ScriptedDialogs m_dialogs;
    // The fixed time stamps the backup record and names the export file with the day. The
    // reminder's ages are counted back from this day.
    FixedClock m_clock{QDateTime(QDate(2015, 11, 4), QTime(18, 30))};
    std::unique_ptr<TDmDados> m_dados;
    // Stays empty until theBackupRunsInItsConsole finishes; theRestore checks it first.
    QString m_backup;

    // What the windows said (message boxes of every kind; not the questions and file dialogs).
    QStringList said() const
    {
        // Keeps only the four message kinds, so questions and file dialogs recorded in between do
        // not change the counts and orders the tests compare.
        QStringList texts;
        for (const auto &shown : m_dialogs.shown)
            if (shown.kind == QLatin1String("message") || shown.kind == QLatin1String("information") ||
                shown.kind == QLatin1String("warning") || shown.kind == QLatin1String("error"))
                texts << shown.text;
        return texts;
    }

    // The installation folder given to the data module; a cancelled backup must leave no backup.sh
    // there.
    QString installation() const { return m_dir.filePath(QStringLiteral("instalacao")); }
    QString patients()
    {
        // Patient names in code order, joined by commas (for example "Ana,Bruno D'Ávila,Carla"),
        // so the table's whole content compares as one string.
        return m_db->scalar(QStringLiteral("SELECT GROUP_CONCAT(Nome ORDER BY Codigo) FROM pacientes")).toString();
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_db = std::make_unique<TestDatabase>(QStringLiteral("backup_windows"));
        QVERIFY2(m_db->ok(), qPrintable(m_db->error()));
        // One name carries a quote, written doubled in the SQL, so the backup and restore must
        // carry a quoted name through.
        QVERIFY(m_db->exec(QStringLiteral("INSERT INTO pacientes (Nome) VALUES ('Ana'), ('Bruno D''Ávila')")));
        InstallationSettings settings = InstallationSettings::load();
        // Points the installation folder into the temporary folder, so files the backup writes
        // there land with the test's other files.
        settings.installationFolder = installation();
        m_dados = std::make_unique<TDmDados>(settings, m_dialogs, m_clock);
        m_dados->openWith(m_db->settings());
        // Tests that lower the level put 10 back before their checks.
        m_dados->session().CurrentUserLevel = 10; // the clinic's administrator
    }
    void cleanupTestCase()
    {
        m_dados.reset();
        m_db.reset();
    }
    // Runs before every test function and every data row, so no file or answer queued for one test
    // is used by another.
    void init()
    {
        m_dialogs.clear();
        m_dialogs.files.clear();
        m_dialogs.answers.clear();
    }

    // Both items are guarded by modules of their own (level 10 by default): a receptionist is
    // refused before the first question, and nothing is written or replaced.
    void belowTheLevelBothItemsAreRefused_data()
    {
        QTest::addColumn<bool>("restore");
        QTest::addColumn<int>("level");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("restore, level 5") << true << 5 << false;
        QTest::newRow("restore, level 9") << true << 9 << false;
        QTest::newRow("restore, level 10") << true << 10 << true;
        QTest::newRow("backup, level 5") << false << 5 << false;
        QTest::newRow("backup, level 10") << false << 10 << true;
    }
    void belowTheLevelBothItemsAreRefused()
    {
        QFETCH(bool, restore);
        QFETCH(int, level);
        QFETCH(bool, allowed);
        m_dados->session().CurrentUserLevel = level;
        const QString before = patients();
        bool programEnded = false;
        if (restore) {
            // The queued answer is used only if the question comes. A refused call never asks it,
            // and a later test's init clears what is left.
            m_dialogs.answers << false; // "Confirma a restauração do backup?": No, when it is asked
            // The last argument is called when the restore ends the program; here it only sets a
            // flag, so the test process keeps running.
            RestauraBackup(*m_dados, m_dialogs, nullptr, nullptr, [&] { programEnded = true; }).restaurarBackup();
        } else {
            // An empty path queued for the save dialog counts as cancelling it.
            m_dialogs.files << QString(); // the save dialog cancelled, when it is shown
            TFrmBackup(*m_dados, m_dialogs).gerarBackup();
        }
        // The level is put back before the checks, so a failing comparison does not leave later
        // tests at a low level.
        m_dados->session().CurrentUserLevel = 10;
        QVERIFY(!m_dialogs.shown.isEmpty());
        // An allowed restore opens with its warning, and an allowed backup with the save dialog; a
        // refused call shows exactly one error and nothing else.
        if (allowed) {
            QCOMPARE(m_dialogs.shown.first().kind, restore ? QStringLiteral("warning") : QStringLiteral("save-file"));
        } else {
            QCOMPARE(m_dialogs.shown.size(), 1);
            QCOMPARE(m_dialogs.shown.first().kind, QStringLiteral("error"));
            QCOMPARE(m_dialogs.shown.first().text, QStringLiteral("sem permissões para acessar este recurso"));
        }
        // The confirmation question may appear only in allowed rows.
        QVERIFY(!m_dialogs.questions().contains(QStringLiteral("Confirma a restauração do backup?")) || allowed);
        QVERIFY(!programEnded);
        // The patients are unchanged in every row. Refused calls touch nothing, and allowed ones
        // stop at the No answer or the cancelled save dialog.
        QCOMPARE(patients(), before);
    }

    void cancellingTheBackupWritesNothing()
    {
        TFrmBackup window(*m_dados, m_dialogs);
        // No file is queued, so the save dialog counts as cancelled, and gerarBackup returns
        // without showing its console window.
        window.gerarBackup();
        QCOMPARE(m_dialogs.shown.size(), 1);
        QCOMPARE(m_dialogs.shown.first().kind, QStringLiteral("save-file"));
        QVERIFY(!QFile::exists(installation() + QStringLiteral("/backup.sh")));
        QVERIFY(!window.isVisible());
    }

    void theBackupRunsInItsConsole()
    {
        TFrmBackup window(*m_dados, m_dialogs);
        QSignalSpy finished(&window, &TFrmBackup::backupFinished);
        // The name has no extension; the backup adds ".sql", so the file is looked for at "copia
        // da clinica.sql".
        m_dialogs.files << m_dir.filePath(QStringLiteral("copia da clinica")); // ".sql" is added
        window.gerarBackup();
        // The start notice is said before the work begins. gerarBackup returns with the window
        // shown and the backup still running, which is why the test waits on the signal.
        QCOMPARE(said(), QStringList{QStringLiteral("Esta operação pode levar alguns segundos.  Clique em OK para iniciar")});
        QVERIFY(window.isVisible());
        // Waits up to three minutes for backupFinished; its first argument is true when the backup
        // succeeded.
        QVERIFY(finished.wait(180000));
        QCOMPARE(finished.first().first().toBool(), true);
        // Checked after the backup finishes, so the console holds its full text and the progress
        // bar stands at its end.
        QVERIFY2(test::layoutFaults(&window).isEmpty(), qPrintable(test::layoutFaults(&window).join(u'\n')));
        const QString console = window.console()->toPlainText();
        QVERIFY2(console.startsWith(QStringLiteral("Realizando backup\n.\n.\n.\nBackup realizado com sucesso")),
                 qPrintable(console));
        QCOMPARE(window.progressBar()->value(), window.progressBar()->maximum());
        m_backup = m_dir.filePath(QStringLiteral("copia da clinica.sql"));
        QVERIFY(QFile::exists(m_backup));
        // Recorded for the next login of any station.
        QCOMPARE(m_db->scalar(QStringLiteral("SELECT CONCAT(Ok, ':', Arquivo, ':', Data) FROM registro_backup")).toString(),
                 QStringLiteral("1:%1:2015-11-04 18:30:00").arg(m_backup));
        QCOMPARE(said().size(), 1); // nothing more to say
    }

    void aBackupThatCannotBeWrittenSaysSo()
    {
        TFrmBackup window(*m_dados, m_dialogs);
        QSignalSpy finished(&window, &TFrmBackup::backupFinished);
        // The folder does not exist, so the file cannot be written and backupFinished carries
        // false.
        m_dialogs.files << m_dir.filePath(QStringLiteral("pasta que não existe/copia.sql"));
        window.gerarBackup();
        QVERIFY(finished.wait(180000));
        QCOMPARE(finished.first().first().toBool(), false);
        // Two messages in order: the start notice, then the error. The error is also written to
        // the console.
        QCOMPARE(said().size(), 2);
        QVERIFY(said().last().startsWith(QStringLiteral("Houve erros ao criar o backup")));
        QVERIFY(window.console()->toPlainText().contains(QStringLiteral("Houve erros ao criar o backup")));
    }

    // At login, those allowed to make backups hear about the last one: a notice when it went well
    // and is recent, a warning when it failed, is too old or never happened; the others nothing.
    void theLoginSaysHowOldTheLastBackupIs_data()
    {
        QTest::addColumn<QStringList>("records"); // "yyyy-MM-dd hh:mm:ss|ok|message"
        QTest::addColumn<int>("level");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("text");
        QTest::newRow("none") << QStringList{} << 10 << "warning" << "Nenhum backup do banco de dados foi registrado ainda.";
        QTest::newRow("last night, ok") << QStringList{QStringLiteral("2015-11-04 02:30:00|1|")} << 10 << "notice"
                                        << "último backup: 04/11/2015 02:30, ok";
        // Only the newest row counts: its failure is reported, though the night before went well.
        QTest::newRow("last night failed")
            << QStringList{QStringLiteral("2015-11-03 02:30:00|1|"), QStringLiteral("2015-11-04 02:30:00|0|disco cheio")} << 10
            << "warning" << "último backup: 04/11/2015 02:30, falhou: disco cheio";
        // The only success lies seven days before the clock's day, so the warning counts 7 days.
        QTest::newRow("ok, but a week old") << QStringList{QStringLiteral("2015-10-28 02:30:00|1|")} << 10 << "warning"
                                            << "O último backup bem-sucedido é de 28/10/2015, há 7 dias.";
        // Level 5 is below the backup module's level, so nothing is said even when no backup is
        // recorded.
        QTest::newRow("a receptionist hears nothing") << QStringList{} << 5 << "" << "";
    }
    void theLoginSaysHowOldTheLastBackupIs()
    {
        QFETCH(QStringList, records);
        QFETCH(int, level);
        QFETCH(QString, kind);
        QFETCH(QString, text);
        // Emptied so that the record from theBackupRunsInItsConsole and earlier rows do not count.
        QVERIFY(m_db->exec(QStringLiteral("DELETE FROM registro_backup")));
        for (const QString &record : records) {
            // Each part gives the date, the Ok flag and the message, which may be empty; every row
            // gets the same file path.
            const QStringList parts = record.split(u'|');
            QVERIFY(m_db->exec(QStringLiteral("INSERT INTO registro_backup (Data, Arquivo, Ok, Mensagem) VALUES ('%1', "
                                              "'/backups/x.sql', %2, '%3')")
                                   .arg(parts[0], parts[1], parts[2])));
        }
        m_dados->session().CurrentUserLevel = level;
        BackupReminder(*m_dados, m_dialogs).atLogin();
        m_dados->session().CurrentUserLevel = 10;
        if (kind.isEmpty()) {
            QCOMPARE(m_dialogs.shown.size(), 0);
            return;
        }
        QCOMPARE(m_dialogs.shown.size(), 1);
        QCOMPARE(m_dialogs.shown.first().kind, kind);
        // Compared by its opening, since the shown text may go on after it.
        QVERIFY2(m_dialogs.shown.first().text.startsWith(text), qPrintable(m_dialogs.shown.first().text));
    }

    void theRestore_data()
    {
        QTest::addColumn<bool>("confirmed");
        QTest::addColumn<QString>("file"); // "" cancelled, "backup" the backup above, "cut" half of it
        QTest::addColumn<QString>("patientsAfter");
        QTest::addColumn<bool>("ended");
        QTest::newRow("not confirmed") << false << "backup"
                                       << "Ana,Bruno D'Ávila,Carla" << false;
        QTest::newRow("no file chosen") << true << ""
                                        << "Ana,Bruno D'Ávila,Carla" << false;
        QTest::newRow("a file cut short") << true << "cut"
                                          << "Ana,Bruno D'Ávila,Carla" << false;
        QTest::newRow("the backup") << true << "backup"
                                    << "Ana,Bruno D'Ávila" << true;
    }
    void theRestore()
    {
        QFETCH(bool, confirmed);
        QFETCH(QString, file);
        QFETCH(QString, patientsAfter);
        QFETCH(bool, ended);
        // Depends on theBackupRunsInItsConsole having run first.
        QVERIFY(!m_backup.isEmpty());
        // Carla is added after the backup was made. Deleting her first, with the result ignored
        // since she may be absent, keeps exactly one Carla even after rows that did not restore.
        m_db->exec(QStringLiteral("DELETE FROM pacientes WHERE Nome = 'Carla'"));
        QVERIFY(m_db->exec(QStringLiteral("INSERT INTO pacientes (Nome) VALUES ('Carla')")));
        QString path;
        if (file == QLatin1String("backup")) {
            path = m_backup;
        } else if (file == QLatin1String("cut")) {
            path = m_dir.filePath(QStringLiteral("cortado.sql"));
            QFile::remove(path);
            QFile whole(m_backup), cut(path);
            QVERIFY(whole.open(QIODevice::ReadOnly) && cut.open(QIODevice::WriteOnly));
            // The cut copy keeps the first half of the backup's bytes (size divided by 2, rounded
            // down), so the restore fails part way and must leave the data as before.
            cut.write(whole.read(whole.size() / 2));
        }
        // With confirmed false the file dialog is never reached; in the "no file chosen" row the
        // empty path counts as cancelling the dialog.
        m_dialogs.answers << confirmed;
        m_dialogs.files << path;
        // The label is handed to the restore to show while it works; whatever the outcome, it must
        // be hidden again at the end.
        QLabel processing(QStringLiteral("Processando, aguarde..."));
        processing.hide();
        bool programEnded = false;
        RestauraBackup restore(*m_dados, m_dialogs, &processing, nullptr, [&] { programEnded = true; });
        restore.restaurarBackup();

        // The long warning comes first in every row, before the question.
        QCOMPARE(m_dialogs.shown.first().kind, QStringLiteral("warning"));
        QCOMPARE(m_dialogs.shown.first().text,
                 QStringLiteral(
                     "Leia atentamente as orientações abaixo:\nPara restaurar é preciso ter um backup prévio íntegro e seguro.\n"
                     "Na tela a seguir você deverá confirmar a restauração do backup.\nImportante: Caso haja dados no "
                     "Quelvara Profissional os mesmos SERÃO EXCLUÍDOS E SUBSTITUÍDOS PELAS INFORMAÇÕES CONSTANTES NO "
                     "BACKUP!!!!!!\nEsse processo é irreversivel!"));
        // Exactly one question in every row, the unconfirmed one included.
        QCOMPARE(m_dialogs.questions(), QStringList{QStringLiteral("Confirma a restauração do backup?")});
        QCOMPARE(programEnded, ended);
        QVERIFY(!processing.isVisible());
        QCOMPARE(patients(), patientsAfter);
        const QStringList messages = said();
        // A full restore ends with the notice that the program will close. The cut file reports
        // that nothing changed. The other rows say only the opening warning.
        if (ended)
            QVERIFY(messages.last().startsWith(
                QStringLiteral("O Quelvara Profissional será finalizado para o término do processo.  Abra o sistema novamente")));
        else if (file == QLatin1String("cut"))
            QVERIFY2(messages.last().contains(QStringLiteral("Os dados não foram alterados")), qPrintable(messages.last()));
        else
            QCOMPARE(messages.size(), 1);
    }

    // The folder list reads and watches folders only while the window is shown: a window
    // created at start and never opened reads no folder at all.
    void theFolderListExistsOnlyWhileShown()
    {
        TFrmImportacao window(*m_dados, m_dialogs);
        window.setExportFolder(m_dir.path());
        // Creating the window and setting the folder makes no QFileSystemModel; showing makes one
        // and hiding removes it. exportFolder keeps the value set before show the whole time.
        QVERIFY(window.findChildren<QFileSystemModel *>().isEmpty());
        QCOMPARE(window.exportFolder(), m_dir.path());
        window.show();
        QCOMPARE(window.findChildren<QFileSystemModel *>().size(), 1);
        QCOMPARE(window.exportFolder(), m_dir.path());
        window.hide();
        QVERIFY(window.findChildren<QFileSystemModel *>().isEmpty());
        QCOMPARE(window.exportFolder(), m_dir.path());
    }

    void theRecordExchangeWindow()
    {
        TFrmImportacao window(*m_dados, m_dialogs);
        window.show();
        QCOMPARE(window.windowTitle(), QStringLiteral("Importação / Exportação"));
        // puloOption is checked when the window opens.
        QVERIFY(window.puloOption()->isChecked());
        const QString folder = m_dir.filePath(QStringLiteral("exportacao"));
        QDir().mkpath(folder);
        window.setExportFolder(folder);
        QCOMPARE(window.exportFolder(), folder);

        // The export writes one file in the chosen folder, named from the fixed clock's day.
        QTest::mouseClick(window.exportButton(), Qt::LeftButton);
        QCOMPARE(said(), QStringList{QStringLiteral("exportei com sucesso para ") + folder});
        const QString file = folder + QStringLiteral("/exportação 04.11.2015.cli");
        QVERIFY(QFile::exists(file));

        m_dialogs.clear();
        const QString before = patients();
        m_dialogs.files << file;
        // The file just exported is imported back with puloOption still checked, and the patients
        // are left as they were.
        QTest::mouseClick(window.importButton(), Qt::LeftButton);
        QCOMPARE(said(), QStringList{QStringLiteral("importei os dados com sucesso")});
        QCOMPARE(patients(), before);

        m_dialogs.clear();
        QFile bad(m_dir.filePath(QStringLiteral("ruim.cli")));
        QVERIFY(bad.open(QIODevice::WriteOnly));
        bad.write(
            "insert into pacientes (Nome) values ('Zé');\r\ninsert into pacientes (Nome) values ('X'); drop table agenda;\r\n");
        bad.close();
        // copioOption is chosen for this import instead of puloOption.
        window.copioOption()->setChecked(true);
        m_dialogs.files << bad.fileName();
        QTest::mouseClick(window.importButton(), Qt::LeftButton);
        QCOMPARE(said().size(), 1);
        QVERIFY2(said().first().contains(QStringLiteral("linha 2")), qPrintable(said().first()));
        QCOMPARE(patients(), before);

        m_dialogs.clear();
        // No file is queued, so the open dialog counts as cancelled and nothing is said.
        QTest::mouseClick(window.importButton(), Qt::LeftButton); // open dialog cancelled
        QCOMPARE(said(), QStringList());
    }

    // "Cancelar" while the export runs (held here at the patients by another station's lock): the
    // day's earlier file stays as it was and no other file is written.
    void aCancelledExportWritesNoFile()
    {
        TFrmImportacao window(*m_dados, m_dialogs);
        window.show();
        const QString folder = m_dir.filePath(QStringLiteral("exportacao-cancelada"));
        QDir().mkpath(folder);
        // A file with the day's export name and known content, which the cancelled export must
        // leave untouched.
        const QString earlier = folder + QStringLiteral("/exportação 04.11.2015.cli");
        {
            QFile file(earlier);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("anterior\r\n");
        }
        window.setExportFolder(folder);
        // A second connection takes a write lock on pacientes, so the export's read of that table
        // waits until the lock is released.
        QSqlQuery holder(m_db->connection(QStringLiteral("outra")));
        QVERIFY(holder.exec(QStringLiteral("LOCK TABLES pacientes WRITE")));
        bool pressed = false;
        QTimer poll;
        poll.setInterval(20);
        // Every 20 ms, looks for the visible TFrmProcessando window and for the export's SELECT on
        // pacientes in the server's process list. When both are present, it clicks BtCancelar
        // once; pressed stops any further click.
        connect(&poll, &QTimer::timeout, this, [&] {
            QWidget *progress = nullptr;
            for (QWidget *w : QApplication::topLevelWidgets())
                if (w->objectName() == QLatin1String("TFrmProcessando") && w->isVisible())
                    progress = w;
            if (pressed || !progress ||
                m_db->scalar(QStringLiteral("SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE INFO LIKE "
                                            "'SELECT * FROM `pacientes`%'"))
                        .toInt() == 0)
                return;
            pressed = true;
            progress->findChild<QPushButton *>(QStringLiteral("BtCancelar"))->click();
        });
        m_dialogs.clear();
        poll.start();
        // The click returns only when the export ends. The poll can fire only if the export keeps
        // running the event loop while it waits on the lock.
        QTest::mouseClick(window.exportButton(), Qt::LeftButton);
        poll.stop();
        // The lock is released after the click returns; the result is not checked.
        holder.exec(QStringLiteral("UNLOCK TABLES"));
        QVERIFY(pressed);
        QCOMPARE(said(), QStringList{QStringLiteral("exportação cancelada: nenhum arquivo foi gravado")});
        // Hidden files are listed too, so a leftover partial file would show; only the earlier
        // file may remain.
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{QFileInfo(earlier).fileName()});
        QFile file(earlier);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("anterior\r\n"));
    }
};

// QTEST_MAIN builds the QApplication and runs the slots in declared order, which theRestore's use
// of m_backup depends on.
QTEST_MAIN(TstBackupWindows)
#include "tst_backup_windows.moc"
