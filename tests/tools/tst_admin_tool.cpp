// quelvara-admin as the administrator runs it: db create twice, and three at once; options it
// does not know refused before anything runs; and the three ways a connection fails, each in one
// line with a non-zero exit status.
#include "data/installation_settings.h"
#include "security/password_hash.h"
#include "test_database.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

using namespace quelvara;
using quelvara::test::TestDatabase;

// Runs the quelvara-admin program as a child process, with a temporary folder as its working
// directory, and checks its exit status, its standard output and its standard error. Each test
// slot makes its own TestDatabase, so no database state carries over from one slot to the next;
// only the temporary folder m_dir is shared, and it holds the files that writeFile creates.
class TstAdminTool : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    // Outcome of one finished run of the tool. A run that does not end in time has exitCode -1,
    // empty output and "timed out" in err, so the QVERIFY2 messages that print err also show a
    // hang.
    struct Run {
        int exitCode;
        QString out;
        QString err;
    };

    void start(QProcess &p, const QStringList &arguments)
    {
        p.setWorkingDirectory(m_dir.path()); // no Server.dat here: the host comes from --host
        // Standard input is the null device, so the tool never has a terminal to ask a password
        // from; the generated-password test depends on this.
        p.setStandardInputFile(QProcess::nullDevice());
        p.start(qEnvironmentVariable("QUELVARA_BINARY_DIR") + QStringLiteral("/quelvara-admin"),
                QStringList{QStringLiteral("--host"), QStringLiteral("127.0.0.1")} + arguments);
    }
    // Waits at most 120000 ms, which is two minutes. Both output streams are read only after the
    // process has ended and are decoded as UTF-8.
    static Run finish(QProcess &p)
    {
        if (!p.waitForFinished(120000))
            return {-1, {}, QStringLiteral("timed out")};
        return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
    }
    // Blocking form of start and finish, for tests that need only one process at a time.
    Run admin(const QStringList &arguments)
    {
        QProcess p;
        start(p, arguments);
        return finish(p);
    }

    // Writes content to a file named name in the temporary folder, limits its permissions to owner
    // read and write, and returns the full path, which the tests pass to the tool.
    QString writeFile(const QString &name, const QByteArray &content)
    {
        QFile f(m_dir.filePath(name));
        f.open(QIODevice::WriteOnly);
        f.write(content);
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        return f.fileName();
    }

private Q_SLOTS:
    // Runs the same "db create" twice with a password file. The second run must print neither
    // "created" nor "added", and the table counts must show that nothing was duplicated.
    void createTwiceChangesNothing()
    {
        TestDatabase db(QStringLiteral("admin_create"), TestDatabase::Contents::Empty);
        QVERIFY2(db.ok(), qPrintable(db.error()));
        const QString adminPassword = writeFile(QStringLiteral("admin.pass"), "Segredo-da-clinica-2026\n");
        const QStringList args{QStringLiteral("--database"),
                               db.name(),
                               QStringLiteral("db"),
                               QStringLiteral("create"),
                               QStringLiteral("--admin-password-file"),
                               adminPassword};
        const Run first = admin(args);
        QVERIFY2(first.exitCode == 0, qPrintable(first.err));
        QVERIFY(first.out.contains(QLatin1String("added the administrator 'admin'")));
        // The password read from the file must not appear anywhere in standard output.
        QVERIFY2(!first.out.contains(QLatin1String("Segredo")), "the chosen password is never printed");

        // The arguments are identical, including the password file, so only the tool's own check
        // for what already exists keeps it from adding a second administrator.
        const Run second = admin(args);
        QVERIFY2(second.exitCode == 0, qPrintable(second.err));
        QVERIFY2(!second.out.contains(QLatin1String("created")) && !second.out.contains(QLatin1String("added")),
                 qPrintable(second.out));

        // Exactly one row in especialistas after both runs. The administrator has Nivel 10, and
        // its Senha holds an argon2id hash, not the text from the file.
        QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM especialistas")).toInt(), 1);
        QCOMPARE(db.scalar(QStringLiteral("SELECT Nivel FROM especialistas WHERE Usuario = 'admin'")).toInt(), 10);
        QVERIFY(db.scalar(QStringLiteral("SELECT Senha FROM especialistas")).toString().startsWith(QLatin1String("$argon2id$")));
        // Each of these settings tables must hold exactly one row, so the second create did not
        // insert its default rows again.
        for (const char *table : {"config", "configuracoes", "configemail", "impresso", "dados", "atualiza"})
            QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table))).toInt(), 1);

        // "db check" must pass on the database that create has just built.
        const Run check = admin({QStringLiteral("--database"), db.name(), QStringLiteral("db"), QStringLiteral("check")});
        QCOMPARE(check.exitCode, 0);
    }

    // With no password file and no terminal, the tool must invent a password and print it once.
    // The pattern accepts exactly twelve ASCII letters or digits inside the quotes.
    void withoutTerminalTheFirstPasswordIsGeneratedAndShownOnce()
    {
        TestDatabase db(QStringLiteral("admin_generated"), TestDatabase::Contents::Empty);
        QVERIFY2(db.ok(), qPrintable(db.error()));
        const Run run = admin({QStringLiteral("--database"), db.name(), QStringLiteral("db"), QStringLiteral("create")});
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        const QRegularExpression shown(QStringLiteral("login \"admin\", password \"([A-Za-z0-9]{12})\""));
        QVERIFY2(shown.match(run.out).hasMatch(), qPrintable(run.out));
    }

    // Three stations create a new clinic database at the same moment: one administrator, and
    // only the password of that one is shown.
    void threeCreatesAtOnceAddOneAdministrator()
    {
        TestDatabase db(QStringLiteral("admin_three"), TestDatabase::Contents::Empty);
        QVERIFY2(db.ok(), qPrintable(db.error()));
        // All three processes are started before any of them is awaited, so their creates overlap
        // on the same empty database.
        QProcess runs[3];
        for (QProcess &p : runs)
            start(p, {QStringLiteral("--database"), db.name(), QStringLiteral("db"), QStringLiteral("create")});
        QStringList shown;
        const QRegularExpression password(QStringLiteral("login \"admin\", password \"([A-Za-z0-9]{12})\""));
        // Every run must succeed. Only a run that actually added the administrator prints the
        // login line, so shown collects one password per administrator that was added.
        for (QProcess &p : runs) {
            const Run run = finish(p);
            QVERIFY2(run.exitCode == 0, qPrintable(run.err));
            if (const auto m = password.match(run.out); m.hasMatch())
                shown << m.captured(1);
        }
        QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM especialistas")).toInt(), 1);
        QCOMPARE(shown.size(), 1);
        // The single stored hash must verify against the one password that was shown, which proves
        // the printed password belongs to the administrator that was kept.
        QVERIFY(verifyPasswordHash(db.scalar(QStringLiteral("SELECT Senha FROM especialistas")).toString(), shown[0]));
    }

    // A misspelled option, an option of another command or a stray word: refused in one line,
    // before anything runs (the database named in the settings file is not created).
    void unknownOptionsAreRefusedBeforeAnythingRuns_data()
    {
        // Each row gives the arguments that follow "--config FILE" and a substring the one-line
        // error must contain.
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("expected");
        // The misspelled option is named without its dashes in the expected message. "db create"
        // still follows it, so the refusal has to happen before the command runs.
        QTest::newRow("misspelled option") << QStringList{QStringLiteral("--databse"), QStringLiteral("x"), QStringLiteral("db"),
                                                          QStringLiteral("create")}
                                           << QStringLiteral("Unknown option 'databse'");
        // "--size" is valid for some other command but not for "db create"; the message names both
        // the option and the command.
        QTest::newRow("option of another command")
            << QStringList{QStringLiteral("db"), QStringLiteral("create"), QStringLiteral("--size"), QStringLiteral("1")}
            << QStringLiteral("--size is not an option of db create");
        // An option that takes a value appears as the last word, with nothing after it.
        QTest::newRow("value missing") << QStringList{QStringLiteral("db"), QStringLiteral("create"),
                                                      QStringLiteral("--admin-password-file")}
                                       << QStringLiteral("Missing value after '--admin-password-file'");
        // A plain word after "db create" that is neither an option nor a value.
        QTest::newRow("stray word") << QStringList{QStringLiteral("db"), QStringLiteral("create"), QStringLiteral("agora")}
                                    << QStringLiteral("unexpected agora");
    }
    // The tool reads a settings file whose database name is unique to this test process. No
    // --database is given, so if parsing let the command through, create would make that database.
    // Exit status 2, one line on standard error, nothing on standard output, and no such schema on
    // the server together show that the tool refused before doing anything.
    void unknownOptionsAreRefusedBeforeAnythingRuns()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, expected);
        InstallationSettings settings = InstallationSettings::load();
        // The path is changed before saving, so save writes into the temporary folder and leaves
        // the settings file that load read untouched.
        settings.path = m_dir.filePath(QStringLiteral("typo.conf"));
        // The PID in the name keeps runs of this test on the same server from seeing each other's
        // databases.
        settings.databaseName = QStringLiteral("qvt_typo_%1").arg(QCoreApplication::applicationPid());
        QVERIFY(settings.save());
        const Run run = admin(QStringList{QStringLiteral("--config"), settings.path} + arguments);
        QCOMPARE(run.exitCode, 2);
        QVERIFY2(run.err.contains(expected), qPrintable(run.err));
        // After trimming, the error text must contain no line break at all, which means exactly
        // one line.
        QCOMPARE(run.err.trimmed().count(QLatin1Char('\n')), 0);
        QVERIFY(run.out.isEmpty());
        // This TestDatabase serves only to get a connection to the server for the
        // information_schema query.
        TestDatabase server(QStringLiteral("admin_typo_probe"), TestDatabase::Contents::Empty);
        QCOMPARE(server
                     .scalar(QStringLiteral("SELECT COUNT(*) FROM information_schema.SCHEMATA WHERE SCHEMA_NAME = '%1'")
                                 .arg(settings.databaseName))
                     .toInt(),
                 0);
    }

    void connectionFailuresAreOneClearLine_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("expected");

        // The system picks a free local port to listen on; closing the socket releases the port
        // again, so a connection to it should find no server.
        QTcpServer silent; // a port known to be free: bound, then released
        silent.listen(QHostAddress::LocalHost);
        const QString freePort = QString::number(silent.serverPort());
        silent.close();

        // Nothing listens on freePort, so the expected message names the host and that port.
        QTest::newRow("unreachable server") << QStringList{QStringLiteral("--port"), freePort, QStringLiteral("db"),
                                                           QStringLiteral("check")}
                                            << QStringLiteral("no database server answers at 127.0.0.1:") + freePort;
        // A user name the server does not know, so the server answers but refuses the login.
        QTest::newRow("refused login") << QStringList{QStringLiteral("--user"), QStringLiteral("intruso"), QStringLiteral("db"),
                                                      QStringLiteral("check")}
                                       << QStringLiteral("refused the login of user 'intruso'");
        // The server accepts the login but has no such database; "db upgrade" must report it
        // rather than create it.
        QTest::newRow("missing database") << QStringList{QStringLiteral("--database"), QStringLiteral("nao_existe_aqui"),
                                                         QStringLiteral("db"), QStringLiteral("upgrade")}
                                          << QStringLiteral("has no database 'nao_existe_aqui'");
    }
    // All three failures give exit status 2 and exactly one line on standard error, the same rule
    // as for options the tool does not know.
    void connectionFailuresAreOneClearLine()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, expected);
        const Run run = admin(arguments);
        QCOMPARE(run.exitCode, 2);
        QVERIFY2(run.err.contains(expected), qPrintable(run.err));
        QCOMPARE(run.err.trimmed().count(QLatin1Char('\n')), 0);
    }

    void checkListsMissingTablesAndFailsQuietly()
    {
        // No Contents argument is given, so the database gets TestDatabase's default contents; one
        // expected table is then dropped.
        TestDatabase db(QStringLiteral("admin_check"));
        QVERIFY2(db.ok(), qPrintable(db.error()));
        QVERIFY(db.exec(QStringLiteral("DROP TABLE tiss")));
        const Run run = admin({QStringLiteral("--database"), db.name(), QStringLiteral("db"), QStringLiteral("check")});
        // A failed check exits with 1, unlike the 2 used for connection and option errors.
        // Standard output is then exactly the one missing-table line and nothing else.
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(run.out.trimmed(), QStringLiteral("missing table tiss"));
    }
    // The disease-code table from a CSV file: codes written without their dot are stored as
    // certificates print them, an existing code gets the file's description, and a malformed line
    // is named with its number while the table stays as it was.
    void importCidLoadsAllOrNothing()
    {
        TestDatabase db(QStringLiteral("admin_cid"), TestDatabase::Contents::ClinicSchema);
        QVERIFY2(db.ok(), qPrintable(db.error()));
        // A row that already exists, so the test can see it replaced by the file's description
        // instead of being duplicated.
        QVERIFY(db.exec(QStringLiteral("INSERT INTO cid (Cid, Doenca) VALUES ('K02.1', 'antiga')")));
        // Row by row: a header line; a code without its dot; a description in quotes; an empty
        // line; and a quoted description with a semicolon inside it, which must stay part of the
        // text. The accented letters are written as single bytes, not UTF-8, and the expected rows
        // show them read back as accented text.
        const QString good =
            writeFile(QStringLiteral("cid.csv"), "SUBCAT;DESCRICAO\n"
                                                 "A000;C\xf3lera devida a Vibrio cholerae 01, bi\xf3tipo cholerae\n"
                                                 "K021;\"C\xe1rie da dentina\"\n"
                                                 "\n"
                                                 "K08.1;\"Perda de dentes devida a acidente; extra\xe7\xe3o\"\n");
        const QStringList base{QStringLiteral("--database"), db.name(), QStringLiteral("import-cid")};
        const Run run = admin(base + QStringList{good});
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        // The empty line counts neither as a code nor as an error, so three codes are read and
        // three imported.
        QVERIFY2(run.out.contains(QLatin1String("importing disease codes: 3 of 3")), qPrintable(run.out));
        // Three rows, not four: K021 becomes K02.1 and overwrites the 'antiga' row instead of
        // adding a new one. A000 becomes A00.0, as the next check shows.
        QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM cid")).toInt(), 3);
        QCOMPARE(db.scalar(QStringLiteral("SELECT Doenca FROM cid WHERE Cid = 'A00.0'")).toString(),
                 QStringLiteral("Cólera devida a Vibrio cholerae 01, biótipo cholerae"));
        QCOMPARE(db.scalar(QStringLiteral("SELECT Doenca FROM cid WHERE Cid = 'K02.1'")).toString(),
                 QStringLiteral("Cárie da dentina"));
        QCOMPARE(db.scalar(QStringLiteral("SELECT Doenca FROM cid WHERE Cid = 'K08.1'")).toString(),
                 QStringLiteral("Perda de dentes devida a acidente; extração"));

        const QString bad = writeFile(QStringLiteral("bad.csv"), "SUBCAT;DESCRICAO\n"
                                                                 "B001;Eczema herp\xe9tico\n"
                                                                 "B002;Gengivoestomatite;herp\xe9tica\n");
        const Run refused = admin(base + QStringList{bad});
        QVERIFY(refused.exitCode != 0);
        // The error must give the number of the bad line and say that nothing was imported.
        QVERIFY2(refused.err.contains(QLatin1String("line 3")) && refused.err.contains(QLatin1String("nothing was imported")),
                 qPrintable(refused.err));
        // The table still holds the three rows from the good file, with no B001.
        QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM cid")).toInt(), 3);

        // import-cid with no file argument fails with a message asking for one.
        const Run missing = admin(base);
        QVERIFY(missing.exitCode != 0);
        QVERIFY2(missing.err.contains(QLatin1String("needs a FILE")), qPrintable(missing.err));
    }
};

QTEST_GUILESS_MAIN(TstAdminTool)
#include "tst_admin_tool.moc"
