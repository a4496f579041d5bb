// Record exchange files between two installations: what one exports the other imports intact
// (quotes, line breaks, dates, pictures); "Pulo" leaves out the lines equal to the receiving
// database's own, "Copio" stops at the first statement the database refuses; a file holding
// anything but inserts of known tables and columns is refused with its line, and nothing of it
// is written.
#include "data/record_exchange.h"
#include "test_database.h"

#include <QDir>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>
#include <QTest>

using namespace quelvara;
using quelvara::test::TestDatabase;

namespace {
// Gives the file's whole content, so exports and the import's working copies can be compared byte
// for byte.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

// Replaces any earlier content and returns the path, so a call can build a test file and name it
// in one expression.
QString writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(bytes);
    return path;
}

// Sums the rows of the five tables these tests watch, to show that a refused or skipped import
// changed nothing there; other tables, such as especialistas, are not counted.
qint64 rows(TestDatabase &db)
{
    qint64 total = 0;
    for (const char *table : {"pacientes", "convenios", "agenda", "prontuario", "servicos"})
        total += db.scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table))).toLongLong();
    return total;
}
} // namespace

// m_sender is filled once and shared by the tests in declaration order: several export from it,
// and some import back into it.
class TstRecordExchange : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Created in initTestCase and released in cleanupTestCase; the tests that import into it
    // expect to leave its row counts unchanged.
    std::unique_ptr<TestDatabase> m_sender;
    // Holds each byte value 0 to 255 once, so the round trip proves that zero bytes, quote bytes
    // and high bytes in a picture survive.
    QByteArray m_photo;

    // Uses m_dir/temp as the import's working folder; importingOnesOwnExportWithPuloInsertsNothing
    // reads original.cli and final.cli from there.
    RecordExchange::ImportResult import(TestDatabase &db, const QString &file, RecordExchange::Duplicates mode)
    {
        RecordExchange exchange(db.connection());
        return exchange.importFile(file, mode, m_dir.filePath(QStringLiteral("temp")));
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_sender = std::make_unique<TestDatabase>(QStringLiteral("exchange_sender"));
        QVERIFY2(m_sender->ok(), qPrintable(m_sender->error()));
        for (int b = 0; b < 256; ++b)
            m_photo.append(char(b));
        QSqlQuery q(m_sender->connection());
        q.prepare(
            QStringLiteral("INSERT INTO pacientes (Nome, DtNasc, Prontuario, Foto, Creditos, Ativo) VALUES (?, ?, ?, ?, ?, ?)"));
        // The name holds one apostrophe and one doubled apostrophe, so the export must double each
        // quote: it appears in the file as 'Joana D''Arc O''''Neil'.
        q.addBindValue(QStringLiteral("Joana D'Arc O''Neil"));
        // A leap day, which the export writes as '29.02.1980' and the receiver must read back as
        // the same date.
        q.addBindValue(QDate(1980, 2, 29));
        // A line break, a semicolon and a comment marker inside one value check that the file's
        // line and statement splitting never cuts inside a quoted value.
        q.addBindValue(QStringLiteral("{\\rtf1 linha 1\\par}\r\nlinha 2; drop table x; --"));
        q.addBindValue(m_photo);
        q.addBindValue(-12.345);
        q.addBindValue(1);
        QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
        QVERIFY(m_sender->exec(QStringLiteral("INSERT INTO pacientes (Nome) VALUES ('Ana'), ('Bruno')")));
        QVERIFY(m_sender->exec(QStringLiteral("INSERT INTO convenios (Nome) VALUES ('Particular'), ('Unimed')")));
        // Inside this SQL literal the doubled quotes collapse, so the stored Paciente is Joana
        // D'Arc O''Neil; the export must quote it back to the form checked below.
        QVERIFY(m_sender->exec(QStringLiteral("INSERT INTO agenda (Especialista, Data, Hora, Paciente, Status) VALUES "
                                              "(2, '2015-11-04', '08:30:00', 'Joana D''Arc O''''Neil', 'Atendido')")));
    }
    void cleanupTestCase() { m_sender.reset(); }

    void exportingTwiceOnADayReplacesTheFile()
    {
        RecordExchange exchange(m_sender->connection());
        // The file name comes from the date as day.month.year: 4 Nov 2015 gives "exportação
        // 04.11.2015.cli".
        const auto first = exchange.exportTo(m_dir.path(), QDate(2015, 11, 4));
        QVERIFY2(first.complete, qPrintable(first.error));
        QCOMPARE(QFileInfo(first.file).fileName(), QStringLiteral("exportação 04.11.2015.cli"));
        // The earlier file is filled with 100000 'x' bytes, so the second export passes the checks
        // below only if it replaces the file rather than appending to it.
        writeFile(first.file, QByteArray(100000, 'x'));
        const auto second = exchange.exportTo(m_dir.path(), QDate(2015, 11, 4));
        QVERIFY(second.complete);
        const QByteArray text = readAll(second.file);
        // agenda is the first table written, so its insert opens the file.
        QVERIFY(text.startsWith("insert into agenda (Especialista,Data,Hora,"));
        QVERIFY(text.endsWith(");\r\n"));
        // Equal counts mean each line feed, including the one inside the Prontuario value, belongs
        // to a CR LF pair.
        QCOMPARE(text.count("\r\n"), text.count('\n'));
        QVERIFY(text.contains("'Joana D''Arc O''''Neil'"));
        QVERIFY(text.contains("'29.02.1980'"));
    }

    // An export stopped part-way (before the first table, or after some) writes no file: the day's
    // earlier file stays as it was and nothing is left beside it.
    void aCancelledExportLeavesTheEarlierFile_data()
    {
        // The cancel check answers yes once it has been asked more than this many times; 0 stops
        // at the first question.
        QTest::addColumn<int>("checksBeforeStopping");
        QTest::newRow("at once") << 0;
        QTest::newRow("after some tables") << 5;
    }
    void aCancelledExportLeavesTheEarlierFile()
    {
        QFETCH(int, checksBeforeStopping);
        QTemporaryDir folder;
        const QString earlier = writeFile(folder.filePath(QStringLiteral("exportação 04.11.2015.cli")), "exportação anterior\r\n");
        RecordExchange exchange(m_sender->connection());
        int checks = 0;
        exchange.setCancelCheck([&] { return ++checks > checksBeforeStopping; });
        int lastPercent = 0;
        const auto result = exchange.exportTo(folder.path(), QDate(2015, 11, 4), [&](int percent) { lastPercent = percent; });
        QVERIFY(result.cancelled);
        QVERIFY(!result.complete);
        // Progress never reports 100 when the export stops early.
        QVERIFY(lastPercent < 100);
        QCOMPARE(readAll(earlier), QByteArray("exportação anterior\r\n"));
        // Hidden files are listed too, so a leftover temporary file beside the earlier one would
        // fail the test.
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QFileInfo(earlier).fileName()});
    }

    // The other installation gets the same records, numbered by its own database.
    void anotherInstallationImportsTheRecordsIntact()
    {
        RecordExchange sender(m_sender->connection());
        const QString file = sender.exportTo(m_dir.path(), QDate(2015, 11, 4)).file;
        TestDatabase receiver(QStringLiteral("exchange_receiver"));
        // The receiver already has one patient, so the imported ones take new Codigo values:
        // Joana, Codigo 1 at the sender, becomes 2.
        QVERIFY(receiver.exec(QStringLiteral("INSERT INTO pacientes (Nome) VALUES ('Já estava aqui')")));
        const auto result = import(receiver, file, RecordExchange::Duplicates::Skip);
        QVERIFY2(result.ok, qPrintable(result.error));
        // At least rather than equal: rows() counts only five tables, while the import counts
        // every inserted line.
        QVERIFY(result.inserted >= rows(*m_sender));
        QSqlQuery q(receiver.connection());
        QVERIFY(q.exec(QStringLiteral("SELECT Codigo, DtNasc, Prontuario, Foto, Creditos, Ativo FROM pacientes "
                                      "WHERE Nome = 'Joana D''Arc O''''Neil'")));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toLongLong(), 2LL); // numbered after the receiver's own patient
        QCOMPARE(q.value(1).toDate(), QDate(1980, 2, 29));
        QCOMPARE(q.value(2).toString(), QStringLiteral("{\\rtf1 linha 1\\par}\r\nlinha 2; drop table x; --"));
        QCOMPARE(q.value(3).toByteArray(), m_photo);
        QCOMPARE(q.value(4).toDouble(), -12.345);
        QCOMPARE(q.value(5).toInt(), 1);
        // The agenda row's patient text arrives exactly as the sender stored it, with its doubled
        // apostrophe.
        QCOMPARE(receiver.scalar(QStringLiteral("SELECT Paciente FROM agenda")).toString(),
                 QStringLiteral("Joana D'Arc O''Neil"));
    }

    void importingOnesOwnExportWithPuloInsertsNothing()
    {
        RecordExchange exchange(m_sender->connection());
        const QString file = exchange.exportTo(m_dir.path(), QDate(2015, 11, 4)).file;
        const qint64 before = rows(*m_sender);
        // Every line of the file equals a row the database already holds, so Skip inserts none of
        // them.
        const auto result = import(*m_sender, file, RecordExchange::Duplicates::Skip);
        QVERIFY2(result.ok, qPrintable(result.error));
        QCOMPARE(result.inserted, 0);
        QCOMPARE(rows(*m_sender), before);
        // The import keeps a copy of the incoming file as original.cli and the lines it would
        // write as final.cli, empty here since nothing is new.
        QCOMPARE(readAll(m_dir.filePath(QStringLiteral("temp/original.cli"))), readAll(file));
        QCOMPARE(readAll(m_dir.filePath(QStringLiteral("temp/final.cli"))), QByteArray());
        // The kept copy holds patient data, so neither group nor others may read it.
        QCOMPARE(QFile::permissions(m_dir.filePath(QStringLiteral("temp/original.cli"))) &
                     (QFileDevice::ReadGroup | QFileDevice::ReadOther),
                 QFileDevice::Permissions());
    }

    void aFileWithAnythingElseIsRefused_data()
    {
        QTest::addColumn<QByteArray>("badLine");
        QTest::addColumn<QString>("reason");
        QTest::newRow("a second statement") << QByteArray("insert into convenios (Nome) values ('X'); drop table pacientes;")
                                            << "";
        QTest::newRow("another statement") << QByteArray("delete from pacientes;") << "";
        QTest::newRow("unknown table") << QByteArray("insert into especialistas_x (Nome) values ('X');") << "especialistas_x";
        // niveis is a table the exchange does not carry, even though the name is valid.
        QTest::newRow("table not carried") << QByteArray("insert into niveis (Modulo,Nivel) values ('log',1);") << "niveis";
        QTest::newRow("unknown column") << QByteArray("insert into convenios (Nome,Senha) values ('X','y');") << "Senha";
        // Codigo is the key the receiving database assigns itself, so a line that names it is
        // refused.
        QTest::newRow("the key") << QByteArray("insert into convenios (Codigo,Nome) values (99,'X');") << "Codigo";
        QTest::newRow("text for a date") << QByteArray("insert into pacientes (Nome,DtNasc) values ('X','ontem');") << "DtNasc";
        // The decimal comma in 12,5 gives three values for two columns.
        QTest::newRow("decimal comma") << QByteArray("insert into pacientes (Nome,Creditos) values ('X',12,5);") << "";
    }
    void aFileWithAnythingElseIsRefused()
    {
        QFETCH(QByteArray, badLine);
        QFETCH(QString, reason);
        // The blank second line still counts, so the bad line is number 3; the good lines before
        // and after it show that nothing around a refused line is written.
        const QString file = writeFile(m_dir.filePath(QStringLiteral("ruim.cli")),
                                       "insert into convenios (Nome) values ('Bradesco');\r\n\r\n" + badLine +
                                           "\r\ninsert into convenios (Nome) values ('Amil');\r\n");
        const qint64 before = rows(*m_sender);
        // Both modes check every line before writing, so neither writes anything from this file.
        for (const auto mode : {RecordExchange::Duplicates::Skip, RecordExchange::Duplicates::Copy}) {
            const auto result = import(*m_sender, file, mode);
            QVERIFY(!result.ok);
            QCOMPARE(result.refusedLine, 3);
            QVERIFY2(result.error.startsWith(QStringLiteral("linha 3: ")) && result.error.contains(reason),
                     qPrintable(result.error));
            QCOMPARE(rows(*m_sender), before);
        }
    }

    // A line the database refuses: "Copio" stops there (what came before stays), "Pulo" skips it.
    void aStatementTheDatabaseRefuses()
    {
        // Only the second line is refused by the database; the first and third are accepted.
        const QString file = writeFile(m_dir.filePath(QStringLiteral("recusa.cli")),
                                       "insert into pacientes (Nome,Uf) values ('Primeiro','SP');\r\n"
                                       "insert into pacientes (Nome,Uf) values ('Segundo','São Paulo');\r\n"
                                       "insert into pacientes (Nome,Uf) values ('Terceiro','RJ');\r\n");
        TestDatabase copy(QStringLiteral("exchange_copy"));
        const auto copied = import(copy, file, RecordExchange::Duplicates::Copy);
        QVERIFY(!copied.ok);
        QVERIFY2(copied.error.startsWith(QStringLiteral("linha 2: ")), qPrintable(copied.error));
        QCOMPARE(copy.scalar(QStringLiteral("SELECT GROUP_CONCAT(Nome ORDER BY Codigo) FROM pacientes")).toString(),
                 QStringLiteral("Primeiro"));
        TestDatabase skip(QStringLiteral("exchange_skip"));
        // Skip counts the refused line in failed and goes on, so Terceiro is written too.
        const auto skipped = import(skip, file, RecordExchange::Duplicates::Skip);
        QVERIFY(skipped.ok);
        QCOMPARE(skipped.failed, 1);
        QCOMPARE(skip.scalar(QStringLiteral("SELECT GROUP_CONCAT(Nome ORDER BY Codigo) FROM pacientes")).toString(),
                 QStringLiteral("Primeiro,Terceiro"));
    }

    // An import stopped on request keeps nothing, whichever line it was at: the lines are
    // written in one transaction.
    void aCancelledImportKeepsNothing_data()
    {
        // The cancel check answers yes from question askedBeforeStopping+1 onward; 1, 4 and 5 make
        // it stop in the phase each row names.
        QTest::addColumn<int>("askedBeforeStopping");
        QTest::newRow("while checking the lines") << 1;
        QTest::newRow("while inserting") << 4;
        QTest::newRow("before the commit") << 5;
    }
    void aCancelledImportKeepsNothing()
    {
        QFETCH(int, askedBeforeStopping);
        const QString file = writeFile(m_dir.filePath(QStringLiteral("cancelada.cli")),
                                       "insert into pacientes (Nome,Uf) values ('Primeiro','SP');\r\n"
                                       "insert into pacientes (Nome,Uf) values ('Segundo','RJ');\r\n");
        for (const auto mode : {RecordExchange::Duplicates::Copy, RecordExchange::Duplicates::Skip}) {
            TestDatabase receiver(QStringLiteral("exchange_cancel"));
            RecordExchange exchange(receiver.connection());
            int asked = 0;
            exchange.setCancelCheck([&] { return ++asked > askedBeforeStopping; });
            const auto result = exchange.importFile(file, mode, m_dir.filePath(QStringLiteral("temp")));
            QVERIFY(!result.ok);
            QVERIFY(result.cancelled);
            // Each stop point must leave the transaction uncommitted, so no patient remains in
            // either mode.
            QCOMPARE(receiver.scalar(QStringLiteral("SELECT COUNT(*) FROM pacientes")).toInt(), 0);
        }
    }

    // A row added in the middle of the sender's table shifts the lines after it: "Pulo" counts
    // them as different and inserts them again.
    // A record file carries people, not their access: a line that would make a level-10 login
    // with a known password comes without login, password and level, in both modes, unless the
    // person importing brings the logins on purpose; even then a login this database already
    // has is never brought.
    void aRecordFileMakesNoLogin_data()
    {
        // mode is stored as an int and cast back to Duplicates when used.
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("bring");
        // loginsAfter is the receiver's non-empty Usuario values in Codigo order; leftOut is the
        // list the import reports as not brought.
        QTest::addColumn<QStringList>("loginsAfter");
        QTest::addColumn<QStringList>("leftOut");
        // Without Bring, both incoming logins are left out in either mode, and only the receiver's
        // own admin remains.
        QTest::newRow("Copio") << int(RecordExchange::Duplicates::Copy) << false << QStringList{QStringLiteral("admin")}
                               << QStringList{QStringLiteral("cli.evil"), QStringLiteral("admin")};
        QTest::newRow("Pulo") << int(RecordExchange::Duplicates::Skip) << false << QStringList{QStringLiteral("admin")}
                              << QStringList{QStringLiteral("cli.evil"), QStringLiteral("admin")};
        // With Bring, cli.evil arrives, but the incoming admin is still left out because the
        // receiver already has that login.
        QTest::newRow("logins brought on purpose")
            << int(RecordExchange::Duplicates::Copy) << true << QStringList{QStringLiteral("admin"), QStringLiteral("cli.evil")}
            << QStringList{QStringLiteral("admin")};
    }
    void aRecordFileMakesNoLogin()
    {
        QFETCH(int, mode);
        QFETCH(bool, bring);
        QFETCH(QStringList, loginsAfter);
        QFETCH(QStringList, leftOut);
        TestDatabase receiver(QStringLiteral("exchange_logins"));
        QVERIFY2(receiver.ok(), qPrintable(receiver.error()));
        // The receiver's own administrator, level 10 with its own password, which no incoming line
        // may replace.
        QVERIFY(receiver.exec(QStringLiteral(
            "INSERT INTO especialistas (Nome, Usuario, Senha, Nivel) VALUES ('Administrador', 'admin', 'hash-daqui', 10)")));
        const QString file = writeFile(
            m_dir.filePath(QStringLiteral("logins.cli")),
            "insert into especialistas (Nome,Usuario,Senha,Nivel,Saude) values ('Dr. Evil','cli.evil','x',10,1);\r\n"
            "insert into especialistas (Nome,Usuario,Senha,Nivel,Saude) values ('Aaa Outra Clinica','admin','y',10,0);\r\n"
            "insert into pacientes (Nome) values ('Paciente da outra clínica');\r\n");
        // incomingLogins reads the file alone, before any import, and lists each login with its
        // level in file order, so the person importing can decide.
        QCOMPARE(RecordExchange::incomingLogins(file),
                 (QStringList{QStringLiteral("cli.evil (nível 10)"), QStringLiteral("admin (nível 10)")}));

        RecordExchange exchange(receiver.connection());
        const RecordExchange::ImportResult result =
            exchange.importFile(file, RecordExchange::Duplicates(mode), m_dir.filePath(QStringLiteral("temp")), {},
                                bring ? RecordExchange::Logins::Bring : RecordExchange::Logins::LeaveOut);
        QVERIFY2(result.ok, qPrintable(result.error));
        // All three lines are written whether or not their logins come; a dropped login still lets
        // its person in.
        QCOMPARE(result.inserted, 3);
        QCOMPARE(result.loginsLeftOut, leftOut);
        QSqlQuery q(receiver.connection());
        QVERIFY(q.exec(QStringLiteral("SELECT Usuario FROM especialistas WHERE Usuario <> '' ORDER BY Codigo")));
        QStringList logins;
        while (q.next())
            logins << q.value(0).toString();
        QCOMPARE(logins, loginsAfter);
        // The people themselves arrived; the existing administrator is untouched.
        QCOMPARE(receiver.scalar(QStringLiteral("SELECT COUNT(*) FROM especialistas")).toInt(), 3);
        QCOMPARE(receiver.scalar(QStringLiteral("SELECT Senha FROM especialistas WHERE Usuario = 'admin'")).toString(),
                 QStringLiteral("hash-daqui"));
        // AND binds tighter than OR, so this counts rows with a level or a non-empty password:
        // only the receiver's admin may have either.
        if (!bring)
            QCOMPARE(receiver.scalar(QStringLiteral("SELECT COUNT(*) FROM especialistas WHERE Nivel IS NOT NULL OR "
                                                    "Senha IS NOT NULL AND Senha <> ''"))
                         .toInt(),
                     1);
    }

    // Two stations bring the same login at the same moment: one of them gets it.
    void twoStationsBringingTheSameLoginMakeOne()
    {
        TestDatabase receiver(QStringLiteral("exchange_login_race"));
        QVERIFY2(receiver.ok(), qPrintable(receiver.error()));
        QByteArray lines;
        // Twenty distinct logins, login0 to login19, all at level 3.
        for (int i = 0; i < 20; ++i)
            lines += QStringLiteral("insert into especialistas (Nome,Usuario,Senha,Nivel) values ('Pessoa %1','login%1','x',3);\r\n")
                         .arg(i)
                         .toUtf8();
        const QString file = writeFile(m_dir.filePath(QStringLiteral("corrida.cli")), lines);
        const ConnectionSettings settings = receiver.settings();
        // A Qt database connection may be used only from the thread that made it, so each station
        // opens its own named connection inside its thread.
        const auto station = [&](int n) {
            return QThread::create([&, n] {
                const ConnectionName name(QStringLiteral("estacao%1").arg(n));
                if (!openConnection(name.name(), settings).ok())
                    return;
                RecordExchange exchange(QSqlDatabase::database(name.name()));
                // Both stations import the same file, with Skip and Bring, each into its own
                // working folder, temp1 or temp2, so their copies do not collide.
                exchange.importFile(file, RecordExchange::Duplicates::Skip, m_dir.filePath(QStringLiteral("temp%1").arg(n)), {},
                                    RecordExchange::Logins::Bring);
            });
        };
        std::unique_ptr<QThread> first(station(1)), second(station(2));
        first->start();
        second->start();
        // Each thread gets up to 120 seconds before the test fails.
        QVERIFY(first->wait(120000) && second->wait(120000));
        // Twenty distinct logins and twenty rows with a login together show that no login was
        // written twice, even though both stations tried to bring all of them.
        QCOMPARE(receiver.scalar(QStringLiteral("SELECT COUNT(DISTINCT Usuario) FROM especialistas WHERE Usuario <> ''")).toInt(),
                 20);
        QCOMPARE(receiver.scalar(QStringLiteral("SELECT COUNT(*) FROM especialistas WHERE Usuario <> ''")).toInt(), 20);
    }

    void aShiftedLineCountsAsDifferent()
    {
        TestDatabase sender(QStringLiteral("exchange_shift_sender"));
        // The sender has Novo between Particular and Unimed, so its rows are Particular, Novo,
        // Unimed.
        QVERIFY(sender.exec(QStringLiteral("INSERT INTO convenios (Nome) VALUES ('Particular'), ('Novo'), ('Unimed')")));
        const QString file =
            RecordExchange(sender.connection()).exportTo(m_dir.filePath(QStringLiteral("temp")), QDate(2015, 11, 5)).file;
        TestDatabase receiver(QStringLiteral("exchange_shift"));
        QVERIFY(receiver.exec(QStringLiteral("INSERT INTO convenios (Nome) VALUES ('Particular'), ('Unimed')")));
        // Skip compares line by line: Particular matches the receiver's first row; Novo differs
        // from Unimed in the second; the third line has no counterpart, so Novo and Unimed are
        // both inserted.
        const auto result = import(receiver, file, RecordExchange::Duplicates::Skip);
        QVERIFY(result.ok);
        QCOMPARE(receiver.scalar(QStringLiteral("SELECT GROUP_CONCAT(Nome ORDER BY Codigo) FROM convenios")).toString(),
                 QStringLiteral("Particular,Unimed,Novo,Unimed"));
    }
};

QTEST_GUILESS_MAIN(TstRecordExchange)
#include "tst_record_exchange.moc"
