// The private database server of a single-machine installation: created, secured, answering,
// stopped; its password only in the owner-only settings file, never on a command line; no
// moment of its first start at which the network finds an administrator without a password;
// its temporary files in its own folder.
#include "data/connection.h"
#include "data/installation_settings.h"
#include "private_server.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <thread>

using namespace quelvara;

class TstPrivateServer : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // While the first start runs, another local user keeps trying the administrator without a
    // password on the loopback port: never let in.
    void theFirstStartNeverAnswersWithoutAPassword()
    {
        QTemporaryDir dir;
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost);
        const int port = probe.serverPort();
        probe.close();
        InstallationSettings settings = InstallationSettings::load(dir.filePath(QStringLiteral("conf/quelvara.conf")));
        PrivateServer server(dir.filePath(QStringLiteral("server")), port);

        std::atomic<bool> done{false};
        std::atomic<int> intrusions{0};
        std::thread intruder([&] {
            const QString name = QStringLiteral("intruder");
            {
                QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), name);
                db.setHostName(QStringLiteral("127.0.0.1"));
                db.setPort(port);
                db.setUserName(QStringLiteral("root"));
                db.setConnectOptions(QStringLiteral("MYSQL_OPT_CONNECT_TIMEOUT=1"));
                while (!done) {
                    if (db.open()) {
                        ++intrusions;
                        db.close();
                    }
                    std::this_thread::sleep_for(std::chrono::milliseconds(2));
                }
            }
            QSqlDatabase::removeDatabase(name);
        });
        const PrivateServer::Result started = server.start(settings);
        done = true;
        intruder.join();
        QVERIFY2(started.ok, qPrintable(started.message));
        QCOMPARE(intrusions.load(), 0);
        QVERIFY(PrivateServer::answers(port));

        // The folder is the user's alone, and the server's temporary files stay in it.
        QCOMPARE(QFile::permissions(dir.filePath(QStringLiteral("server"))) & 0x0077, QFileDevice::Permissions());
        {
            QVERIFY(
                openConnection(QStringLiteral("tmpdir"), ConnectionSettings::from(settings, QStringLiteral("127.0.0.1")), false)
                    .ok());
            QSqlQuery q(QSqlDatabase::database(QStringLiteral("tmpdir")));
            QVERIFY(q.exec(QStringLiteral("SELECT @@tmpdir")) && q.next());
            QCOMPARE(q.value(0).toString(), server.temporaryFolder());
        }
        QSqlDatabase::removeDatabase(QStringLiteral("tmpdir"));
        QVERIFY(server.stop().ok);
    }

    void startsSecuredAndStops()
    {
        QTemporaryDir dir;
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost);
        const int port = probe.serverPort();
        probe.close();

        InstallationSettings settings = InstallationSettings::load(dir.filePath(QStringLiteral("conf/quelvara.conf")));
        PrivateServer server(dir.filePath(QStringLiteral("server")), port);
        const PrivateServer::Result started = server.start(settings);
        QVERIFY2(started.ok, qPrintable(started.message));
        const qint64 pid = server.runningPid();
        QVERIFY(pid > 0);
        QVERIFY(PrivateServer::answers(port));

        // A password was generated, stored owner-only, and is the only way in.
        QVERIFY(settings.databasePassword.size() >= 16);
        QCOMPARE(QFile::permissions(settings.path) & 0x0077, QFileDevice::Permissions());
        QCOMPARE(InstallationSettings::load(settings.path).databasePort, port);
        QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(pid));
        QVERIFY(cmdline.open(QIODevice::ReadOnly));
        QVERIFY(!cmdline.readAll().contains(settings.databasePassword.toUtf8()));

        ConnectionSettings c = ConnectionSettings::from(settings, QStringLiteral("localhost"));
        QVERIFY2(openConnection(QStringLiteral("p1"), c, false).ok(), "the settings' account logs in");
        c.password.clear();
        QCOMPARE(openConnection(QStringLiteral("p2"), c, false).failure, ConnectFailure::LoginRefused);
        QSqlDatabase::removeDatabase(QStringLiteral("p1"));
        QSqlDatabase::removeDatabase(QStringLiteral("p2"));

        // Starting again is harmless; a second server on the same port is refused.
        QVERIFY(server.start(settings).ok);
        QCOMPARE(server.runningPid(), pid);
        PrivateServer other(dir.filePath(QStringLiteral("other")), port);
        const PrivateServer::Result refused = other.start(settings);
        QVERIFY(!refused.ok);
        QVERIFY(refused.message.contains(QLatin1String("already answers on port")));

        const PrivateServer::Result stopped = server.stop();
        QVERIFY2(stopped.ok, qPrintable(stopped.message));
        QCOMPARE(server.runningPid(), 0);
        QVERIFY(!PrivateServer::answers(port));

        // The next start keeps the data and the password.
        const QString password = settings.databasePassword;
        QVERIFY(server.start(settings).ok);
        QCOMPARE(settings.databasePassword, password);
        QVERIFY(server.stop().ok);
    }
};

QTEST_GUILESS_MAIN(TstPrivateServer)
#include "tst_private_server.moc"
