// Server.dat: the first line names the server; the rest is ignored.
#include "data/server_file.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace quelvara;

class TstServerFile : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

private Q_SLOTS:
    // Each case writes the bytes as Server.dat and expects the first line with spaces, tabs and CR
    // trimmed. Later lines are ignored, a file without a line end still counts, and an empty file
    // gives a name that is present but empty.
    void firstLineNamesTheHost_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("host");
        QTest::newRow("one line") << QByteArray("servidor\n") << QStringLiteral("servidor");
        QTest::newRow("extra lines ignored")
            << QByteArray("192.168.0.10\nsegunda linha\nterceira") << QStringLiteral("192.168.0.10");
        QTest::newRow("windows line ends") << QByteArray("RECEPCAO\r\nlixo\r\n") << QStringLiteral("RECEPCAO");
        QTest::newRow("surrounding blanks") << QByteArray("  localhost \t\n") << QStringLiteral("localhost");
        QTest::newRow("no line end") << QByteArray("db.clinica.lan") << QStringLiteral("db.clinica.lan");
        QTest::newRow("empty file") << QByteArray() << QString();
    }
    void firstLineNamesTheHost()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, host);
        QFile f(m_dir.filePath(QStringLiteral("Server.dat")));
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(content);
        f.close();
        const auto read = readServerFile(f.fileName());
        QVERIFY(read.has_value());
        QCOMPARE(*read, host);
    }

    // Unlike an empty file, a missing path or a folder gives no value at all.
    void missingOrUnreadableFileGivesNothing()
    {
        QVERIFY(!readServerFile(m_dir.filePath(QStringLiteral("nao-existe.dat"))).has_value());
        QVERIFY(!readServerFile(m_dir.path()).has_value()); // a folder cannot be read as the file
    }

    void workingFolderComesBeforeTheInstallationFolder()
    {
        // Opening each temporary QFile for writing creates an empty Server.dat. With only the
        // installation copy present, that copy is found. Once the working folder has one too, the
        // working copy wins and is returned as an absolute path. The earlier working folder is put
        // back for the tests that follow.
        QTemporaryDir working, installation;
        QFile(installation.filePath(QStringLiteral("Server.dat"))).open(QIODevice::WriteOnly);
        const QString previous = QDir::currentPath();
        QDir::setCurrent(working.path());
        QCOMPARE(locateServerFile(installation.path()), installation.filePath(QStringLiteral("Server.dat")));
        QFile(working.filePath(QStringLiteral("Server.dat"))).open(QIODevice::WriteOnly);
        QCOMPARE(locateServerFile(installation.path()), QDir(working.path()).absoluteFilePath(QStringLiteral("Server.dat")));
        QDir::setCurrent(previous);
    }

    // Names of this machine are recognised whatever their case, and so are the IPv4 and IPv6
    // loopback addresses; a LAN address or any other name is not local.
    void thisMachine_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<bool>("local");
        QTest::newRow("localhost") << QStringLiteral("localhost") << true;
        QTest::newRow("LOCALHOST") << QStringLiteral("LOCALHOST") << true;
        QTest::newRow("127.0.0.1") << QStringLiteral("127.0.0.1") << true;
        QTest::newRow("::1") << QStringLiteral("::1") << true;
        QTest::newRow("lan address") << QStringLiteral("192.168.0.10") << false;
        QTest::newRow("other name") << QStringLiteral("servidor-da-clinica") << false;
    }
    void thisMachine()
    {
        QFETCH(QString, host);
        QFETCH(bool, local);
        QCOMPARE(isThisMachine(host), local);
    }
};

QTEST_GUILESS_MAIN(TstServerFile)
#include "tst_server_file.moc"
