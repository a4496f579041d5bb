#include "private_server.h"

#include "data/connection.h"
#include "data/installation_settings.h"
#include "security/password_hash.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTcpSocket>
#include <QThread>

#include <csignal>
#include <sys/types.h>
#include <unistd.h>

namespace quelvara {

namespace {

QString findProgram(const QString &name, const QStringList &fallbacks)
{
    const QString found = QStandardPaths::findExecutable(name);
    if (!found.isEmpty())
        return found;
    return QStandardPaths::findExecutable(name, fallbacks);
}

bool processAlive(qint64 pid)
{
    return pid > 0 && ::kill(static_cast<pid_t>(pid), 0) == 0;
}

} // namespace

QString sqlStringLiteral(const QString &value)
{
    QString escaped = value;
    escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    escaped.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + escaped + QLatin1Char('\'');
}

PrivateServer::PrivateServer(const QString &dataFolder, int port)
    : m_folder(QDir(dataFolder).absolutePath())
    , m_port(port)
{
}

QString PrivateServer::defaultDataFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/quelvara/mariadb");
}

bool PrivateServer::isInitialized() const
{
    return QFileInfo::exists(m_folder + QStringLiteral("/data/mysql"));
}

QString PrivateServer::socketPath() const
{
    return m_folder + QStringLiteral("/mysqld.sock");
}
QString PrivateServer::errorLogPath() const
{
    return m_folder + QStringLiteral("/mysqld.err");
}

qint64 PrivateServer::runningPid() const
{
    QFile pidFile(m_folder + QStringLiteral("/mysqld.pid"));
    if (!pidFile.open(QIODevice::ReadOnly))
        return 0;
    const qint64 pid = pidFile.readAll().trimmed().toLongLong();
    return processAlive(pid) ? pid : 0;
}

int PrivateServer::port() const
{
    QFile portFile(m_folder + QStringLiteral("/port"));
    if (runningPid() && portFile.open(QIODevice::ReadOnly)) {
        const int p = portFile.readAll().trimmed().toInt();
        if (p > 0)
            return p;
    }
    return m_port;
}

bool PrivateServer::answers(int port, int timeoutMs)
{
    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("127.0.0.1"), static_cast<quint16>(port));
    if (!socket.waitForConnected(timeoutMs))
        return false;
    // A MySQL server greets every new connection first.
    return socket.bytesAvailable() > 0 || socket.waitForReadyRead(timeoutMs);
}

QString PrivateServer::lastLogLines() const
{
    QFile log(errorLogPath());
    if (!log.open(QIODevice::ReadOnly))
        return {};
    const QList<QByteArray> lines = log.readAll().trimmed().split('\n');
    QStringList last;
    for (qsizetype i = qMax<qsizetype>(0, lines.size() - 3); i < lines.size(); ++i)
        last << QString::fromUtf8(lines[i]).trimmed();
    return last.join(QStringLiteral(" | "));
}

PrivateServer::Result PrivateServer::initialize()
{
    const QString installDb = findProgram(QStringLiteral("mariadb-install-db"), {QStringLiteral("/usr/bin")});
    if (installDb.isEmpty())
        return {false, QStringLiteral("mariadb-install-db is not installed (run scripts/install-deps.sh)")};
    if (!QDir().mkpath(m_folder))
        return {false, QStringLiteral("cannot create the folder %1").arg(m_folder)};
    QFile::setPermissions(m_folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QStringList args{QStringLiteral("--no-defaults"), QStringLiteral("--datadir=") + m_folder + QStringLiteral("/data"),
                     QStringLiteral("--auth-root-authentication-method=normal"), QStringLiteral("--skip-test-db")};
    if (::geteuid() == 0)
        args << QStringLiteral("--user=root");
    QProcess install;
    install.setProcessChannelMode(QProcess::MergedChannels);
    install.start(installDb, args);
    if (!install.waitForFinished(120000) || install.exitStatus() != QProcess::NormalExit || install.exitCode() != 0) {
        const QString output = QString::fromUtf8(install.readAll()).trimmed().section(QLatin1Char('\n'), -2);
        QDir(m_folder + QStringLiteral("/data")).removeRecursively();
        return {false, QStringLiteral("mariadb-install-db failed: %1").arg(output)};
    }
    return {true, {}};
}

PrivateServer::Result PrivateServer::secureAccounts(InstallationSettings &settings)
{
    const QString connectionName = QStringLiteral("quelvara-private-server-setup");
    Result result{true, {}};
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), connectionName);
        db.setUserName(QStringLiteral("root"));
        db.setConnectOptions(QStringLiteral("UNIX_SOCKET=") + socketPath());
        if (!db.open()) {
            // Accounts were secured on an earlier start.
            result = {true, {}};
        } else {
            bool generated = false;
            if (settings.databasePassword.isEmpty()) {
                // A new installation: its settings now name this server's account and port.
                settings.databasePassword = randomPassword();
                settings.databasePort = m_port;
                generated = true;
            }
            QStringList statements;
            const QString password = sqlStringLiteral(settings.databasePassword);
            QSqlQuery hosts(db);
            hosts.exec(QStringLiteral("SELECT Host FROM mysql.user WHERE User = 'root'"));
            QStringList rootHosts;
            while (hosts.next())
                rootHosts << hosts.value(0).toString();
            const QString user = settings.databaseUser.isEmpty() ? QStringLiteral("root") : settings.databaseUser;
            if (user != QLatin1String("root")) {
                for (const QString host : {"localhost", "127.0.0.1", "::1"}) {
                    statements << QStringLiteral("CREATE USER IF NOT EXISTS %1@%2 IDENTIFIED BY %3")
                                      .arg(sqlStringLiteral(user), sqlStringLiteral(host), password)
                               << QStringLiteral("GRANT ALL PRIVILEGES ON *.* TO %1@%2 WITH GRANT OPTION")
                                      .arg(sqlStringLiteral(user), sqlStringLiteral(host));
                }
            }
            // The administrator account gets the same password; it is never left empty.
            for (const QString &host : rootHosts)
                statements << QStringLiteral("ALTER USER 'root'@%1 IDENTIFIED BY %2").arg(sqlStringLiteral(host), password);
            statements << QStringLiteral("FLUSH PRIVILEGES");
            for (const QString &sql : statements) {
                QSqlQuery q(db);
                if (!q.exec(sql)) {
                    result = {false, QStringLiteral("cannot set up the server's accounts: %1").arg(q.lastError().text())};
                    break;
                }
            }
            db.close();
            if (result.ok && generated && !settings.save())
                result = {false, QStringLiteral("cannot write the settings file %1").arg(settings.path)};
        }
    }
    QSqlDatabase::removeDatabase(connectionName);
    return result;
}

PrivateServer::Result PrivateServer::start(InstallationSettings &settings, int waitSeconds)
{
    if (const qint64 pid = runningPid())
        return {true, QStringLiteral("the private database server is already running (pid %1, port %2)").arg(pid).arg(port())};
    if (answers(m_port))
        return {false, QStringLiteral("another program already answers on port %1").arg(m_port)};
    const QString server = findProgram(QStringLiteral("mariadbd"), {QStringLiteral("/usr/sbin"), QStringLiteral("/usr/libexec")});
    if (server.isEmpty())
        return {false, QStringLiteral("mariadbd is not installed (run scripts/install-deps.sh)")};
    const bool firstStart = !isInitialized();
    if (firstStart) {
        const Result init = initialize();
        if (!init.ok)
            return init;
    }
    QStringList args{QStringLiteral("--no-defaults"),
                     QStringLiteral("--datadir=") + m_folder + QStringLiteral("/data"),
                     QStringLiteral("--socket=") + socketPath(),
                     QStringLiteral("--port=%1").arg(m_port),
                     QStringLiteral("--bind-address=127.0.0.1"),
                     QStringLiteral("--pid-file=") + m_folder + QStringLiteral("/mysqld.pid"),
                     QStringLiteral("--log-error=") + errorLogPath(),
                     QStringLiteral("--character-set-server=utf8mb4"),
                     QStringLiteral("--collation-server=utf8mb4_unicode_ci"),
                     QStringLiteral("--max-allowed-packet=256M"),
                     QStringLiteral("--innodb-buffer-pool-size=256M")};
    if (::geteuid() == 0)
        args << QStringLiteral("--user=root");
    QFile::remove(m_folder + QStringLiteral("/mysqld.pid"));
    qint64 pid = 0;
    QProcess launcher;
    launcher.setProgram(server);
    launcher.setArguments(args);
    launcher.setStandardOutputFile(QProcess::nullDevice());
    launcher.setStandardErrorFile(errorLogPath(), QIODevice::Append);
    if (!launcher.startDetached(&pid))
        return {false, QStringLiteral("cannot start %1").arg(server)};
    QFile portFile(m_folder + QStringLiteral("/port"));
    if (portFile.open(QIODevice::WriteOnly | QIODevice::Truncate))
        portFile.write(QByteArray::number(m_port));
    portFile.close();

    const QDeadlineTimer deadline{std::chrono::seconds{waitSeconds}};
    while (!answers(m_port, 300)) {
        if (!processAlive(pid) || deadline.hasExpired()) {
            if (processAlive(pid))
                ::kill(static_cast<pid_t>(pid), SIGTERM);
            return {false, QStringLiteral("the private database server did not start: %1").arg(lastLogLines())};
        }
        QThread::msleep(100);
    }
    const Result accounts = secureAccounts(settings);
    if (!accounts.ok)
        return accounts;
    return {true, QStringLiteral("private database server %1 on 127.0.0.1:%2 (pid %3)")
                      .arg(firstStart ? QStringLiteral("created and started") : QStringLiteral("started"))
                      .arg(m_port)
                      .arg(pid)};
}

PrivateServer::Result PrivateServer::stop(int waitSeconds)
{
    const qint64 pid = runningPid();
    if (!pid)
        return {true, QStringLiteral("the private database server is not running")};
    ::kill(static_cast<pid_t>(pid), SIGTERM);
    const QDeadlineTimer deadline{std::chrono::seconds{waitSeconds}};
    while (processAlive(pid)) {
        if (deadline.hasExpired())
            return {false, QStringLiteral("the private database server (pid %1) did not stop in %2 s").arg(pid).arg(waitSeconds)};
        QThread::msleep(100);
    }
    return {true, QStringLiteral("private database server stopped")};
}

} // namespace quelvara
