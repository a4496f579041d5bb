// quelvara-admin backup, restore, export and import as the administrator runs them, on the
// demonstration clinic: a backup restored gives back every row; a file that is cut short,
// holds a statement a backup does not hold, or fails part-way leaves the data as it was; a
// backup that fails leaves no file behind; a dump of earlier installations (pictures written
// as raw bytes) restores byte for byte.
#include "data/backup_service.h"
#include "data/installation_settings.h"
#include "data/restore_service.h"
#include "test_database.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

using namespace quelvara;
using quelvara::test::TestDatabase;

namespace {

// Table -> "rows:checksum" of every table (the structure version table aside).
QMap<QString, QString> contents(QSqlDatabase db)
{
    // Builds the map by listing the tables with SHOW TABLES and, for each one, taking column 1 of
    // CHECKSUM TABLE and the COUNT(*). Two maps are equal only when both hold the same tables with
    // the same row counts and checksums.
    QMap<QString, QString> result;
    QSqlQuery tables(db);
    tables.exec(QStringLiteral("SHOW TABLES"));
    while (tables.next()) {
        const QString table = tables.value(0).toString();
        // versao_esquema is left out, so differences in that table alone never make two snapshots
        // unequal.
        if (table == QLatin1String("versao_esquema"))
            continue;
        QSqlQuery q(db);
        // The name is quoted with backticks, so table names that are reserved words still work.
        q.exec(QStringLiteral("CHECKSUM TABLE `%1`").arg(table));
        q.next();
        const QString checksum = q.value(1).toString();
        q.exec(QStringLiteral("SELECT COUNT(*) FROM `%1`").arg(table));
        q.next();
        result.insert(table, q.value(0).toString() + u':' + checksum);
    }
    return result;
}

// Returns the whole file. A file that cannot be opened gives an empty array.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

// Replaces the file's contents. QVERIFY inside this void helper records a failure but returns only
// from the helper.
void writeAll(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

} // namespace

// Shared state for all slots, filled by initTestCase: a settings file, the seeded demonstration
// clinic, its snapshot and one backup of it. QTest runs the slots in the order they are declared.
// Later slots rely on m_clinic matching m_demo after the restore test and on m_backup holding the
// seeded data.
class TstBackupRestore : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // The saved settings keep the installation folder inside m_dir, so backup.sh and the safety
    // copies land there and the tests can inspect them.
    QString m_config; // the test server's settings, with an installation folder of this test
    // Held through a pointer so it can be created in initTestCase and released in cleanupTestCase.
    std::unique_ptr<TestDatabase> m_clinic;
    // Result of contents() on the demonstration clinic after seeding and after the extra patient
    // row was added.
    QMap<QString, QString> m_demo; // the demonstration clinic as seeded
    // Path of the backup made in initTestCase. The restore tests and the bad-file rows all start
    // from it.
    QString m_backup;

    struct Run {
        int exitCode;
        QString out;
        QString err;
    };

    // Every run gets this test's settings file, the local host and the database to work on, in
    // that order before the command. The wait is up to 300000 ms, five minutes, because dumps and
    // restores of the whole clinic take longer.
    Run admin(const QString &database, const QStringList &arguments)
    {
        QProcess p;
        p.setWorkingDirectory(m_dir.path());
        p.setStandardInputFile(QProcess::nullDevice());
        p.start(qEnvironmentVariable("QUELVARA_BINARY_DIR") + QStringLiteral("/quelvara-admin"),
                QStringList{QStringLiteral("--config"), m_config, QStringLiteral("--host"), QStringLiteral("127.0.0.1"),
                            QStringLiteral("--database"), database} +
                    arguments);
        if (!p.waitForFinished(300000))
            return {-1, {}, QStringLiteral("timed out")};
        return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
    }

    // Processes of the dump tool working on database (their command lines name it).
    static QList<qint64> dumpsOf(const QString &database)
    {
        QList<qint64> found;
        for (const QString &pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
            bool number = false;
            const qint64 id = pid.toLongLong(&number);
            if (!number)
                continue;
            QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(pid));
            if (!cmdline.open(QIODevice::ReadOnly))
                continue;
            const QList<QByteArray> words = cmdline.readAll().split('\0');
            if (!words.isEmpty() && words.first().endsWith("-dump") && words.contains(database.toUtf8()))
                found << id;
        }
        return found;
    }

    // The files under folder whose bytes hold secret.
    static QStringList filesHolding(const QString &folder, const QByteArray &secret)
    {
        QStringList holding;
        QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            if (readAll(path).contains(secret))
                holding << path;
        }
        return holding;
    }

    // Lists the tables whose names start with "qv_". In SQL the underscore is escaped as \_
    // because, unescaped, LIKE would let _ match any single character; in the C++ literal that
    // takes two backslashes.
    QStringList twins(QSqlDatabase db)
    {
        QSqlQuery q(db);
        q.exec(QStringLiteral("SHOW TABLES LIKE 'qv\\_%'"));
        QStringList names;
        while (q.next())
            names << q.value(0).toString();
        return names;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        InstallationSettings settings = InstallationSettings::load();
        // Both paths are changed before saving, so the tool's installation folder is the test's
        // own "instalacao" and the real settings file is left alone.
        settings.path = m_dir.filePath(QStringLiteral("quelvara.conf"));
        settings.installationFolder = m_dir.filePath(QStringLiteral("instalacao"));
        QVERIFY(settings.save());
        m_config = settings.path;

        m_clinic = std::make_unique<TestDatabase>(QStringLiteral("backup_demo"));
        QVERIFY2(m_clinic->ok(), qPrintable(m_clinic->error()));
        writeAll(m_dir.filePath(QStringLiteral("users.pass")), "Senha-dos-usuarios-1\n");
        // The demonstration data is seeded with a fixed --today, so its rows do not depend on the
        // day the test runs. The users' password comes from a file because standard input is the
        // null device.
        const Run seeded = admin(m_clinic->name(), {QStringLiteral("seed"), QStringLiteral("--demo"), QStringLiteral("--today"),
                                                    QStringLiteral("2026-03-02"), QStringLiteral("--users-password-file"),
                                                    m_dir.filePath(QStringLiteral("users.pass"))});
        QVERIFY2(seeded.exitCode == 0, qPrintable(seeded.err));
        // A name with quotes, backslashes and a line break, and a picture of every byte.
        QSqlQuery q(m_clinic->connection());
        // Every byte value from 0 to 255 exactly once, so a backup that changes any byte of a
        // picture changes the checksum.
        QByteArray allBytes;
        for (int b = 0; b < 256; ++b)
            allBytes.append(char(b));
        q.prepare(QStringLiteral("INSERT INTO pacientes (Nome, Prontuario, Foto) VALUES (?, ?, ?)"));
        // Single and double quotes, a doubled quote, a semicolon, a comment marker and a
        // backslash. These are what a dump or export has to escape; the export test later checks
        // this exact name in the exported file.
        q.addBindValue(QStringLiteral("Joana D'Arc \"Jô\" O''Neil; -- \\ fim"));
        // A CR LF line break and comment markers inside the text, including a versioned comment,
        // which a restore must not take as the end of a statement.
        q.addBindValue(QStringLiteral("linha 1\r\nlinha 2 */ /*!40101 x */"));
        q.addBindValue(allBytes);
        QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
        m_demo = contents(m_clinic->connection());
        // The count part of "rows:checksum": agenda must hold more than a thousand rows, so the
        // backup has real volume.
        QVERIFY(m_demo.value(QStringLiteral("agenda")).section(u':', 0, 0).toInt() > 1000);

        m_backup = m_dir.filePath(QStringLiteral("clinica.sql"));
        const Run backup = admin(m_clinic->name(), {QStringLiteral("backup"), m_backup});
        QVERIFY2(backup.exitCode == 0, qPrintable(backup.err));
        // The mask of the group-read and other-read bits must come out empty, meaning only the
        // owner can read the backup.
        QCOMPARE(QFile::permissions(m_backup) & (QFileDevice::ReadOther | QFileDevice::ReadGroup), QFileDevice::Permissions());
        // The backup writes backup.sh into the installation folder. Its text must not contain the
        // database password; the check is skipped when the password is empty, since an empty
        // string is contained in any text.
        const QString script = QString::fromUtf8(readAll(m_dir.filePath(QStringLiteral("instalacao/backup.sh"))));
        QVERIFY(script.contains(QStringLiteral("echo Realizando backup")));
        QVERIFY2(!script.contains(settings.databasePassword) || settings.databasePassword.isEmpty(),
                 "the password is never written into the script");
        // No file with ".cnf" in its name, hidden or not, is left in the installation folder after
        // the backup.
        QVERIFY(QDir(m_dir.filePath(QStringLiteral("instalacao"))).entryList(QDir::Hidden | QDir::Files).filter(QStringLiteral(".cnf")).isEmpty());
    }

    void cleanupTestCase() { m_clinic.reset(); }

    void backupWipeRestoreGivesEveryRowBack()
    {
        QSqlDatabase db = m_clinic->connection();
        QSqlQuery q(db);
        // Empties every table in the snapshot, then adds one caixas row that the backup does not
        // hold, so the restore must both refill tables and remove that row.
        for (const QString &table : m_demo.keys())
            QVERIFY(q.exec(QStringLiteral("DELETE FROM `%1`").arg(table)));
        QVERIFY(q.exec(QStringLiteral("INSERT INTO caixas (Nome) VALUES ('só depois do backup')")));
        QVERIFY(contents(db) != m_demo);

        const Run restore = admin(m_clinic->name(), {QStringLiteral("restore"), m_backup});
        QVERIFY2(restore.exitCode == 0, qPrintable(restore.err));
        // The restore must give back exactly the snapshot and leave no qv_ tables behind.
        QCOMPARE(contents(db), m_demo);
        QVERIFY(twins(db).isEmpty());
        // The data as it was before the restore went into a safety copy.
        const QStringList copies = QDir(m_dir.filePath(QStringLiteral("instalacao/backup"))).entryList({QStringLiteral("*.sql")});
        QCOMPARE(copies.size(), 1);
        QVERIFY(readAll(m_dir.filePath(QStringLiteral("instalacao/backup/")) + copies.first()).contains("só depois do backup"));
        QFile::remove(m_dir.filePath(QStringLiteral("instalacao/backup/")) + copies.first());
    }

    // The file names its own database (USE) and comes from a newer dump tool (sandbox line):
    // the rows go into the database restored, and a table the file has no rows for is emptied.
    void restoreIntoAnotherDatabase()
    {
        TestDatabase other(QStringLiteral("backup_other"));
        QVERIFY2(other.ok(), qPrintable(other.error()));
        // A table the backup does not know, with one row, plus an extra caixas row, so the restore
        // has to handle both.
        QVERIFY(other.exec(QStringLiteral("CREATE TABLE extra (Codigo INT PRIMARY KEY)")));
        QVERIFY(other.exec(QStringLiteral("INSERT INTO extra VALUES (1)")));
        QVERIFY(other.exec(QStringLiteral("INSERT INTO caixas (Nome) VALUES ('caixa da outra clínica')")));
        const Run restore = admin(other.name(), {QStringLiteral("restore"), m_backup});
        QVERIFY2(restore.exitCode == 0, qPrintable(restore.err));
        QMap<QString, QString> restored = contents(other.connection());
        // take removes "extra" from the map. Its row count must be 0, and all the remaining tables
        // must equal the demonstration snapshot.
        QCOMPARE(restored.take(QStringLiteral("extra")).section(u':', 0, 0), QStringLiteral("0"));
        QCOMPARE(restored, m_demo);
        // The restore went only into the other database: the clinic the backup came from is
        // unchanged.
        QCOMPARE(contents(m_clinic->connection()), m_demo);
    }

    void aBadFileChangesNothing_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("reason");
        // Every row is built from the real backup. completed is where the end line starts,
        // lastInsert is the start of the last INSERT, and logInsert is the start of the first
        // INSERT into `log`.
        const QByteArray dump = readAll(m_backup);
        QVERIFY(dump.startsWith("/*M!999999\\- enable the sandbox mode */"));
        const qsizetype completed = dump.lastIndexOf("-- Dump completed");
        const qsizetype lastInsert = dump.lastIndexOf("INSERT INTO");
        const qsizetype logInsert = dump.indexOf("INSERT INTO `log`");
        // The expected reasons are substrings of the tool's own messages, which are in Portuguese.
        QTest::newRow("cut in half") << dump.left(dump.size() / 2) << "incompleto";
        // Cut right after the newline that ends the `log` INSERT line: what is left ends on a
        // statement boundary but has no end line.
        QTest::newRow("cut after a statement") << dump.left(dump.indexOf('\n', logInsert) + 1) << "incompleto";
        // Keeps 40 bytes of the last INSERT, then a newline and the end line. The file looks
        // complete, but a statement is unfinished.
        QTest::newRow("cut inside the last rows, end line kept")
            << dump.left(lastInsert + 40) + "\n" + dump.mid(completed) << "no meio de um comando";
        // A DROP TABLE put just before the `log` rows; the message must point to the line.
        QTest::newRow("a statement a backup does not hold")
            << dump.left(logInsert) + "DROP TABLE pacientes;\n" + dump.mid(logInsert) << "não executa (linha";
        QTest::newRow("rows of a table this database lacks")
            << dump.left(logInsert) + "INSERT INTO `nada` (`a`) VALUES (1);\n" + dump.mid(logInsert) << "nada";
        // Two rows with Codigo 1 in one INSERT, so the server refuses part-way, after earlier
        // tables have already been loaded.
        QTest::newRow("rows the database refuses half-way")
            << dump.left(logInsert) + "INSERT INTO `caixas` (`Codigo`, `Nome`) VALUES (1,'x'),(1,'y');\n" + dump.mid(logInsert)
            << "Duplicate entry";
        // Has the end line but not the sandbox line a backup starts with.
        QTest::newRow("not a backup") << QByteArray("SELECT 1;\n-- Dump completed on 2026-01-01\n") << "não é um backup";
    }
    void aBadFileChangesNothing()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, reason);
        QSqlDatabase db = m_clinic->connection();
        // This update makes `before` differ from the backup's caixas rows, so any table the failed
        // restore did replace shows up in the comparison.
        QVERIFY(m_clinic->exec(QStringLiteral("UPDATE caixas SET Nome = 'mudado depois do backup' WHERE Codigo = 1")));
        const QMap<QString, QString> before = contents(db);
        const QString path = m_dir.filePath(QStringLiteral("ruim.sql"));
        writeAll(path, file);

        const Run restore = admin(m_clinic->name(), {QStringLiteral("restore"), path});
        // A refused restore exits with 3, and the data and the table list must be exactly as
        // before.
        QCOMPARE(restore.exitCode, 3);
        QVERIFY2(restore.err.contains(reason), qPrintable(restore.err));
        QCOMPARE(contents(db), before);
        QVERIFY(twins(db).isEmpty());
    }

    // Dumps of earlier installations were made without hexadecimal pictures: their bytes reach
    // the server as they are.
    void aDumpWithRawPicturesRestoresByteForByte()
    {
        TestDatabase source(QStringLiteral("backup_raw"));
        QVERIFY2(source.ok(), qPrintable(source.error()));
        QByteArray photo;
        // Since 37 and 256 share no factor, i from 0 to 255 reaches every byte value once, and the
        // 4096 bytes repeat that cycle 16 times; for example i=0 gives 11 and i=1 gives 48.
        for (int i = 0; i < 4096; ++i)
            photo.append(char((i * 37 + 11) % 256));
        QSqlQuery q(source.connection());
        q.prepare(QStringLiteral("INSERT INTO pacientes (Nome, Foto) VALUES (?, ?)"));
        q.addBindValue(QStringLiteral("Conceição Araújo"));
        q.addBindValue(photo);
        QVERIFY(q.exec());

        const ConnectionSettings connection = source.settings();
        ClientOptionPipe options(connection);
        QVERIFY(options.ok());
        QProcess dump;
        dump.setStandardOutputFile(m_dir.filePath(QStringLiteral("antigo.sql")));
        stopWithThisProgram(dump, options.descriptor());
        // Run without --hex-blob, so the picture is written into the dump as raw bytes, the form
        // earlier installations used.
        dump.start(findDumpTool(), {QStringLiteral("--defaults-extra-file=") + options.path(), QStringLiteral("-c"),
                                    QStringLiteral("-t"), QStringLiteral("-e"), QStringLiteral("--databases"), source.name()});
        QVERIFY(dump.waitForStarted());
        options.close();
        QVERIFY(dump.waitForFinished(180000));
        QCOMPARE(dump.exitCode(), 0);
        // Patients are deleted after the dump, so the name and photo compared below can only come
        // back through the restore.
        QVERIFY(source.exec(QStringLiteral("DELETE FROM pacientes")));

        const Run restore = admin(source.name(), {QStringLiteral("restore"), m_dir.filePath(QStringLiteral("antigo.sql"))});
        QVERIFY2(restore.exitCode == 0, qPrintable(restore.err));
        QCOMPARE(source.scalar(QStringLiteral("SELECT Nome FROM pacientes")).toString(), QStringLiteral("Conceição Araújo"));
        QCOMPARE(source.scalar(QStringLiteral("SELECT Foto FROM pacientes")).toByteArray(), photo);
    }

    void aFailedBackupLeavesNoFile()
    {
        // A user and password the server refuses, so the dump fails at login.
        ConnectionSettings refused = m_clinic->settings();
        refused.password = QStringLiteral("not-the-password");
        refused.user = QStringLiteral("nobody");
        const QString target = m_dir.filePath(QStringLiteral("falhou/backup.sql"));
        QDir().mkpath(m_dir.filePath(QStringLiteral("falhou")));
        const BackupRun::Result result =
            BackupRun::runBlocking(refused, target, m_dir.filePath(QStringLiteral("falhou/backup.sh")), 10);
        QVERIFY(!result.ok);
        QVERIFY2(result.message.contains(QStringLiteral("nobody")), qPrintable(result.message));
        QVERIFY(!QFile::exists(target));
        // Hidden files are listed too. Only backup.sh, whose path was passed to runBlocking, may
        // remain: no partial dump and no other file.
        QCOMPARE(QDir(m_dir.filePath(QStringLiteral("falhou"))).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("backup.sh")});
    }

    // The program making a backup is killed (kill -9) while the dump runs: the dump tool stops
    // with it, and no file of the installation folder holds the account's password, neither
    // while the dump ran nor after.
    void aKilledBackupLeavesNoSecretAndNoDump()
    {
        // A fresh account with a random password, written in base 36, so the search can't match
        // any other text by chance. The PID makes the account name unique to this run.
        const QString password = QStringLiteral("Segredo-%1").arg(QRandomGenerator::global()->generate64(), 0, 36);
        const QString account = QStringLiteral("qvt_kill_%1").arg(QCoreApplication::applicationPid());
        QVERIFY(m_clinic->exec(QStringLiteral("CREATE USER IF NOT EXISTS '%1'@'%' IDENTIFIED BY '%2'").arg(account, password)));
        QVERIFY(m_clinic->exec(QStringLiteral("GRANT ALL ON `%1`.* TO '%2'@'%'").arg(m_clinic->name(), account)));
        // The password file lies outside the installation folder, so any copy filesHolding finds
        // there was written by the tool.
        const QString passwordFile = m_dir.filePath(QStringLiteral("kill.pass")); // outside the installation folder
        writeAll(passwordFile, password.toUtf8() + "\n");
        const QString installation = m_dir.filePath(QStringLiteral("instalacao"));

        // Another station holds the table the dump reads: the dump waits.
        QSqlDatabase holder = m_clinic->connection(QStringLiteral("segura"));
        QSqlQuery lock(holder);
        QVERIFY(lock.exec(QStringLiteral("LOCK TABLES agenda WRITE")));

        QProcess backup;
        backup.setWorkingDirectory(m_dir.path());
        backup.setStandardInputFile(QProcess::nullDevice());
        backup.start(qEnvironmentVariable("QUELVARA_BINARY_DIR") + QStringLiteral("/quelvara-admin"),
                     {QStringLiteral("--config"), m_config, QStringLiteral("--host"), QStringLiteral("127.0.0.1"),
                      QStringLiteral("--database"), m_clinic->name(), QStringLiteral("--user"), account,
                      QStringLiteral("--password-file"), passwordFile, QStringLiteral("backup"),
                      m_dir.filePath(QStringLiteral("morto.sql"))});
        QVERIFY(backup.waitForStarted());
        QElapsedTimer waited;
        waited.start();
        // Polls /proc every 100 ms for up to 120 s until the dump appears, then waits half a
        // second more before the first search.
        while (dumpsOf(m_clinic->name()).isEmpty() && waited.elapsed() < 120000)
            QTest::qWait(100);
        QVERIFY2(!dumpsOf(m_clinic->name()).isEmpty(), "the dump never started");
        QTest::qWait(500); // well inside the dump
        QCOMPARE(filesHolding(installation, password.toUtf8()), QStringList());

        backup.kill(); // SIGKILL: no handler of the program runs
        QVERIFY(backup.waitForFinished());
        waited.restart();
        // Waits up to 10 s for the dump process to go. This happens before the lock is released,
        // so the dump can only have ended because its parent was killed, not because it finished
        // its work.
        while (!dumpsOf(m_clinic->name()).isEmpty() && waited.elapsed() < 10000)
            QTest::qWait(100);
        QCOMPARE(dumpsOf(m_clinic->name()), QList<qint64>());
        QVERIFY(lock.exec(QStringLiteral("UNLOCK TABLES")));
        QCOMPARE(filesHolding(installation, password.toUtf8()), QStringList());
        // No partial dump file is left where the backup was to be written.
        QVERIFY(!QFile::exists(m_dir.filePath(QStringLiteral("morto.sql"))));
        m_clinic->exec(QStringLiteral("DROP USER '%1'@'%'").arg(account));
    }

    // A killed restore leaves twins of the tables: "db check" lists them, the next other command
    // says so and removes them — unless a restore is running now (it holds the restore's lock).
    void leftoverTwinsAreListedThenRemoved()
    {
        QSqlDatabase db = m_clinic->connection();
        // Two tables named the way an interrupted restore leaves them: one for pacientes and one
        // for caixas.
        QVERIFY(m_clinic->exec(QStringLiteral("CREATE TABLE qv_novo_pacientes LIKE pacientes")));
        QVERIFY(m_clinic->exec(QStringLiteral("CREATE TABLE qv_velho_caixas LIKE caixas")));
        const QStringList left{QStringLiteral("qv_novo_pacientes"), QStringLiteral("qv_velho_caixas")};

        const Run check = admin(m_clinic->name(), {QStringLiteral("db"), QStringLiteral("check")});
        // "db check" exits 1 and names each leftover table, and it leaves them in place.
        QCOMPARE(check.exitCode, 1);
        for (const QString &twin : left)
            QVERIFY2(check.out.contains(QStringLiteral("table %1 was left by an interrupted restore").arg(twin)),
                     qPrintable(check.out));
        QCOMPARE(twins(db), left);

        QSqlQuery restoring(m_clinic->connection(QStringLiteral("restaurando")));
        // A separate connection takes the named lock a running restore holds, with timeout 0, so
        // upgrade sees a restore in progress.
        QVERIFY(restoring.exec(QStringLiteral("SELECT GET_LOCK('quelvara.restauracao.%1', 0)").arg(m_clinic->name())));
        const Run during = admin(m_clinic->name(), {QStringLiteral("db"), QStringLiteral("upgrade")});
        // While the lock is held, upgrade succeeds but must keep both tables.
        QCOMPARE(during.exitCode, 0);
        QCOMPARE(twins(db), left);
        QVERIFY(restoring.exec(QStringLiteral("SELECT RELEASE_LOCK('quelvara.restauracao.%1')").arg(m_clinic->name())));

        const Run after = admin(m_clinic->name(), {QStringLiteral("db"), QStringLiteral("upgrade")});
        QCOMPARE(after.exitCode, 0);
        // Once the lock is released, upgrade reports the count on standard error and drops both
        // tables.
        QVERIFY2(after.err.contains(QStringLiteral("removing 2 tables left by an interrupted restore")), qPrintable(after.err));
        QCOMPARE(twins(db), QStringList());
        // contents() lists the tables with plain SHOW TABLES, so this confirms the result by a
        // second query without the LIKE pattern.
        QCOMPARE(contents(db).keys().filter(QStringLiteral("qv_")), QStringList());
    }

    // "quelvara-admin backup" without a FILE, as the nightly timer runs it: into the backup folder
    // of the settings, the newest kept, and its outcome recorded where the login reads it — a
    // failed backup too.
    void theScheduledBackupKeepsTheNewestAndRecordsItsOutcome()
    {
        // Starts from the test's settings but saves them to a new file, with its own backup folder
        // and only two backups kept.
        InstallationSettings settings = InstallationSettings::load(m_config);
        settings.path = m_dir.filePath(QStringLiteral("noturno.conf"));
        settings.backupFolder = m_dir.filePath(QStringLiteral("noturno"));
        settings.backupsKept = 2;
        QVERIFY(settings.save());
        QDir().mkpath(settings.backupFolder);
        // Three older backup files, one per day. Each one's modification time is set to match the
        // day in its name.
        for (int day = 1; day <= 3; ++day) {
            const QString old = settings.backupFolder + QStringLiteral("/backup 2026-01-0%1 02.30.00.sql").arg(day);
            writeAll(old, "-- an older night\n");
            QFile f(old);
            QVERIFY(f.open(QIODevice::ReadWrite));
            f.setFileTime(QDateTime(QDate(2026, 1, day), QTime(2, 30)), QFileDevice::FileModificationTime);
        }
        const auto run = [&](const QStringList &arguments) {
            QProcess p;
            p.setStandardInputFile(QProcess::nullDevice());
            p.start(qEnvironmentVariable("QUELVARA_BINARY_DIR") + QStringLiteral("/quelvara-admin"),
                    QStringList{QStringLiteral("--config"), settings.path, QStringLiteral("--host"), QStringLiteral("127.0.0.1"),
                                QStringLiteral("--database"), m_clinic->name()} +
                        arguments);
            p.waitForFinished(300000);
            return Run{p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
        };
        // "backup" with no file writes into the settings' backup folder. Three old files plus the
        // new one make four; keeping two removes the two oldest.
        const Run nightly = run({QStringLiteral("backup")});
        QVERIFY2(nightly.exitCode == 0, qPrintable(nightly.err));
        // Sorted by name: the first kept file is the newest of the old ones and the last is the
        // one just made, whose name sorts after it.
        const QStringList kept = QDir(settings.backupFolder).entryList({QStringLiteral("backup *.sql")}, QDir::Files, QDir::Name);
        QCOMPARE(kept.size(), 2);
        QCOMPARE(kept.first(), QStringLiteral("backup 2026-01-03 02.30.00.sql"));
        const QString made = settings.backupFolder + u'/' + kept.last();
        QVERIFY(readAll(made).contains("-- Dump completed"));
        // The newest registro_backup row records success and the full path of the file that was
        // made.
        QCOMPARE(m_clinic->scalar(QStringLiteral("SELECT CONCAT(Ok, ':', Arquivo) FROM registro_backup ORDER BY Codigo DESC LIMIT 1"))
                     .toString(),
                 QStringLiteral("1:") + made);

        // A target in a folder that does not exist: the backup fails with exit status 3, and it is
        // still recorded, with Ok 0 and a message.
        const Run failed = run({QStringLiteral("backup"), m_dir.filePath(QStringLiteral("pasta que não existe/x.sql"))});
        QCOMPARE(failed.exitCode, 3);
        QCOMPARE(m_clinic->scalar(QStringLiteral("SELECT Ok FROM registro_backup ORDER BY Codigo DESC LIMIT 1")).toInt(), 0);
        QVERIFY(!m_clinic->scalar(QStringLiteral("SELECT Mensagem FROM registro_backup ORDER BY Codigo DESC LIMIT 1"))
                     .toString()
                     .isEmpty());
    }

    void exportThenImportOnTheSameDatabaseInsertsNothing()
    {
        const QMap<QString, QString> before = contents(m_clinic->connection());
        // --today fixes the day that goes into the exported file's name, so the test knows the
        // name in advance.
        const Run exported = admin(
            m_clinic->name(), {QStringLiteral("export"), m_dir.path(), QStringLiteral("--today"), QStringLiteral("2015-11-04")});
        QVERIFY2(exported.exitCode == 0, qPrintable(exported.err));
        const QString file = m_dir.filePath(QStringLiteral("exportação 04.11.2015.cli"));
        // In the export each single quote is doubled, the doubled quote becomes four quotes, and
        // the backslash is doubled. The C++ literal needs four backslashes to write those two.
        QVERIFY(readAll(file).contains("'Joana D''Arc \"Jô\" O''''Neil; -- \\\\ fim'"));
        const Run imported = admin(m_clinic->name(), {QStringLiteral("import"), file});
        QVERIFY2(imported.exitCode == 0, qPrintable(imported.err));
        // Importing into the same database finds every row already there: none inserted, and all
        // tables unchanged.
        QVERIFY2(imported.out.contains(QStringLiteral("0 inserted")), qPrintable(imported.out));
        QCOMPARE(contents(m_clinic->connection()), before);
    }
};

QTEST_GUILESS_MAIN(TstBackupRestore)
#include "tst_backup_restore.moc"
