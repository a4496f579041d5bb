// The settings file keeps the database password: owner-only, defaults root/empty/3306.
#include "data/installation_settings.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace quelvara;

// All tests share the temporary folder m_dir, each under its own file name.
class TstInstallationSettings : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

private Q_SLOTS:
    void defaultsWhenTheFileIsMissing()
    {
        // A missing file is not an error: load gives the defaults.
        const InstallationSettings s = InstallationSettings::load(m_dir.filePath(QStringLiteral("none.conf")));
        QCOMPARE(s.databaseUser, QStringLiteral("root"));
        QCOMPARE(s.databasePassword, QString());
        QCOMPARE(s.databasePort, 3306);
        QCOMPARE(s.databaseName, QStringLiteral("quelvarix"));
    }

    void savedFileIsOwnerOnlyAndReadsBack()
    {
        // The test never makes the sub folder, so the save succeeding shows that saving creates
        // it.
        InstallationSettings s = InstallationSettings::load(m_dir.filePath(QStringLiteral("sub/q.conf")));
        // Equals, semicolon and both quote kinds carry meaning in a key=value file; the password
        // must still read back unchanged.
        s.databasePassword = QStringLiteral("p@ss=word;with\"quotes'");
        s.databaseUser = QStringLiteral("clinica");
        s.databasePort = 3307;
        QVERIFY(s.save());
        // 0x0077 covers Qt's group and other permission bits; an empty result leaves access to the
        // owner alone.
        QCOMPARE(QFile::permissions(s.path) & 0x0077, QFileDevice::Permissions());
        const InstallationSettings back = InstallationSettings::load(s.path);
        QCOMPARE(back.databasePassword, s.databasePassword);
        QCOMPARE(back.databaseUser, QStringLiteral("clinica"));
        QCOMPARE(back.databasePort, 3307);
    }

    void aWorldReadableFileIsTightened()
    {
        const QString path = m_dir.filePath(QStringLiteral("open.conf"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("[database]\npassword=abc\n");
        f.close();
        QVERIFY(
            f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther));
        QCOMPARE(InstallationSettings::load(path).databasePassword, QStringLiteral("abc"));
        // The file was group- and world-readable before loading, so the load itself removed those
        // bits while still reading the password.
        QCOMPARE(QFile::permissions(path) & 0x0077, QFileDevice::Permissions());
    }

    void impossiblePortFallsBackToTheDefault()
    {
        const QString path = m_dir.filePath(QStringLiteral("port.conf"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // A port that is not a number gives the default 3306.
        f.write("[database]\nport=abc\n");
        f.close();
        QCOMPARE(InstallationSettings::load(path).databasePort, 3306);
    }
};

QTEST_GUILESS_MAIN(TstInstallationSettings)
#include "tst_installation_settings.moc"
