#include "private_server.h"

#include "data/connection.h"
#include "data/installation_settings.h"
#include "security/password_hash.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTcpSocket>
#include <QThread>

#include <algorithm>
#include <csignal>
#include <sys/types.h>
#include <unistd.h>

namespace quelvara {

namespace {

// PATH is searched first; the fallback folders are tried only when that fails. An empty result
// means neither search found the program, and callers report it as not installed.
QString findProgram(const QString &name, const QStringList &fallbacks)
{
    const QString found = QStandardPaths::findExecutable(name);
    if (!found.isEmpty())
        return found;
    return QStandardPaths::findExecutable(name, fallbacks);
}

// Signal 0 delivers nothing, so kill only tests whether the process exists and may be signalled.
// Non-positive pids are excluded first because kill with 0 or a negative pid addresses process
// groups. A live process owned by another user also gives false, because kill then fails with a
// permission error.
bool processAlive(qint64 pid)
{
    return pid > 0 && ::kill(static_cast<pid_t>(pid), 0) == 0;
}

} // namespace

// Both characters are doubled inside the quotes, so the value cannot end the literal early.
// Example: O'Neil\x becomes 'O''Neil\\x'.
QString sqlStringLiteral(const QString &value)
{
    QString escaped = value;
    escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    escaped.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + escaped + QLatin1Char('\'');
}

// The folder is made absolute once, so the --datadir, --socket and --pid-file arguments handed to
// the detached server do not depend on the tool's working directory.
PrivateServer::PrivateServer(const QString &dataFolder, int port)
    : m_folder(QDir(dataFolder).absolutePath())
    , m_port(port)
{
}

QString PrivateServer::defaultDataFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/quelvara/mariadb");
}

// data/mysql is the system database mariadb-install-db creates. initialize() deletes data/ again
// when it fails, so a half-built directory is not taken as initialized and the next start retries
// from scratch.
bool PrivateServer::isInitialized() const
{
    return QFileInfo::exists(m_folder + QStringLiteral("/data/mysql"));
}

QString PrivateServer::socketPath() const
{
    return m_folder + QStringLiteral("/mysqld.sock");
}
QString PrivateServer::temporaryFolder() const
{
    return m_folder + QStringLiteral("/tmp");
}
QString PrivateServer::errorLogPath() const
{
    return m_folder + QStringLiteral("/mysqld.err");
}

// Returns 0 when the pid file is missing, unreadable or not a number (toLongLong then gives 0),
// and when it names a process that has gone. A file left behind by a crashed server therefore
// reads as not running.
qint64 PrivateServer::runningPid() const
{
    QFile pidFile(m_folder + QStringLiteral("/mysqld.pid"));
    if (!pidFile.open(QIODevice::ReadOnly))
        return 0;
    const qint64 pid = pidFile.readAll().trimmed().toLongLong();
    return processAlive(pid) ? pid : 0;
}

// The port file is trusted only while this folder's server runs. Otherwise, or when the file holds
// no positive number, the port given to the constructor is returned. Example: a server started
// earlier on 3307, seen through an object built with 3306, reports 3307.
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

// Static, so start() can probe the configured port before any server of its own exists. A refused
// connection, or none within timeoutMs, gives false. The read wait can take another timeoutMs, so
// a silent listener delays the answer up to twice the timeout.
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

// --no-defaults keeps every option file out, so only the arguments below shape the new data
// directory. Root is created with ordinary password authentication and no password; secureAccounts
// sets one before the server is ever reachable over TCP.
PrivateServer::Result PrivateServer::initialize()
{
    const QString installDb = findProgram(QStringLiteral("mariadb-install-db"), {QStringLiteral("/usr/bin")});
    if (installDb.isEmpty())
        return {false, QStringLiteral("mariadb-install-db is not installed (run scripts/install-deps.sh)")};
    if (!QDir().mkpath(m_folder))
        return {false, QStringLiteral("cannot create the folder %1").arg(m_folder)};
    // The folder is narrowed to owner-only right after it is created, before any data lands in it.
    // The result is ignored here because start() sets the mode again and checks it.
    QFile::setPermissions(m_folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QStringList args{QStringLiteral("--no-defaults"), QStringLiteral("--datadir=") + m_folder + QStringLiteral("/data"),
                     QStringLiteral("--auth-root-authentication-method=normal"), QStringLiteral("--skip-test-db")};
    // When run with effective uid 0, the server tools need an explicit --user=root to run as root.
    if (::geteuid() == 0)
        args << QStringLiteral("--user=root");
    QProcess install;
    install.setProcessChannelMode(QProcess::MergedChannels);
    install.start(installDb, args);
    // Waits up to two minutes; a timeout, a crash and a non-zero exit all count as failure. Only
    // the last two lines of the merged output go into the message. data/ is then removed so
    // isInitialized() stays false.
    if (!install.waitForFinished(120000) || install.exitStatus() != QProcess::NormalExit || install.exitCode() != 0) {
        const QString output = QString::fromUtf8(install.readAll()).trimmed().section(QLatin1Char('\n'), -2);
        QDir(m_folder + QStringLiteral("/data")).removeRecursively();
        return {false, QStringLiteral("mariadb-install-db failed: %1").arg(output)};
    }
    return {true, {}};
}

// Called by start() only while the server listens on its socket alone. It logs in as root without
// a password. It creates the settings' account for three loopback hosts with all privileges, gives
// every root host the same password and flushes privileges. The statements run in that order and
// stop at the first one that fails.
PrivateServer::Result PrivateServer::secureAccounts(InstallationSettings &settings)
{
    const QString connectionName = QStringLiteral("quelvara-private-server-setup");
    Result result{true, {}};
    {
        // The inner block ends db's lifetime before removeDatabase at the end, because Qt expects
        // no QSqlDatabase handle to still refer to a connection when it is removed.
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
            // The password goes in as a quoted literal, because CREATE USER and ALTER USER take no
            // bound values; sqlStringLiteral escapes it for that.
            const QString password = sqlStringLiteral(settings.databasePassword);
            QSqlQuery hosts(db);
            // Root's hosts are read from mysql.user instead of being assumed, so each root entry
            // the installer made gets the password. If this query fails, the list stays empty and
            // no ALTER USER runs.
            hosts.exec(QStringLiteral("SELECT Host FROM mysql.user WHERE User = 'root'"));
            QStringList rootHosts;
            while (hosts.next())
                rootHosts << hosts.value(0).toString();
            // An empty databaseUser means root. In that case no extra account is created, and the
            // settings' password goes to the root entries only.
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
            // Each statement gets its own query. The first failure records the server's error text
            // and skips the rest, including FLUSH PRIVILEGES.
            for (const QString &sql : statements) {
                QSqlQuery q(db);
                if (!q.exec(sql)) {
                    result = {false, QStringLiteral("cannot set up the server's accounts: %1").arg(q.lastError().text())};
                    break;
                }
            }
            db.close();
            // The settings file is written only when a password was generated here and every
            // statement succeeded. A password the settings already held needs no saving.
            if (result.ok && generated && !settings.save())
                result = {false, QStringLiteral("cannot write the settings file %1").arg(settings.path)};
        }
    }
    // Runs after the block above has destroyed db, so no handle still uses the named connection
    // when it is removed.
    QSqlDatabase::removeDatabase(connectionName);
    return result;
}

QString PrivateServer::securedMarkerPath() const
{
    return m_folder + QStringLiteral("/accounts-secured");
}

// The same greeting test as answers(), over the Unix socket. It serves the socket-only phase, when
// no TCP port is open.
bool PrivateServer::socketAnswers(int timeoutMs) const
{
    QLocalSocket socket;
    socket.connectToServer(socketPath());
    if (!socket.waitForConnected(timeoutMs))
        return false;
    return socket.bytesAvailable() > 0 || socket.waitForReadyRead(timeoutMs);
}

// Examples: configured 64 gives 128. With nothing configured, 16 GiB of memory gives 16384/4 =
// 4096 MB, 512 MiB gives 128 raised to 256, 256 GiB gives 65536 cut to 32768, and unknown memory
// (0) gives 256.
int PrivateServer::bufferPoolMegabytes(int configured, qint64 physicalBytes)
{
    if (configured > 0)
        return qMax(128, configured);
    constexpr qint64 MB = 1024 * 1024;
    if (physicalBytes <= 0)
        return 256;
    return int(std::clamp<qint64>(physicalBytes / 4 / MB, 256, 32 * 1024));
}

// sysconf returns -1 when it fails or does not know a value; either non-positive result gives 0.
// The product is taken in qint64 so it cannot overflow a 32-bit long.
qint64 PrivateServer::physicalMemory()
{
    const long pages = ::sysconf(_SC_PHYS_PAGES);
    const long pageSize = ::sysconf(_SC_PAGE_SIZE);
    return pages > 0 && pageSize > 0 ? qint64(pages) * pageSize : 0;
}

// Every file path points into the folder, and --no-defaults keeps option files out. The pid
// out-parameter receives the detached process's id, which waitUntilAnswering and stopProcess then
// watch.
PrivateServer::Result PrivateServer::launch(const QString &server, bool network, int bufferPoolMegabytes, qint64 &pid)
{
    QStringList args{QStringLiteral("--no-defaults"),
                     QStringLiteral("--datadir=") + m_folder + QStringLiteral("/data"),
                     QStringLiteral("--socket=") + socketPath(),
                     QStringLiteral("--pid-file=") + m_folder + QStringLiteral("/mysqld.pid"),
                     QStringLiteral("--log-error=") + errorLogPath(),
                     QStringLiteral("--tmpdir=") + temporaryFolder(),
                     QStringLiteral("--character-set-server=utf8mb4"),
                     QStringLiteral("--collation-server=utf8mb4_unicode_ci"),
                     QStringLiteral("--max-allowed-packet=256M"),
                     QStringLiteral("--innodb-buffer-pool-size=%1M").arg(bufferPoolMegabytes)};
    if (network)
        args << QStringLiteral("--port=%1").arg(m_port) << QStringLiteral("--bind-address=127.0.0.1");
    else
        args << QStringLiteral("--skip-networking");
    if (::geteuid() == 0)
        args << QStringLiteral("--user=root");
    // The old pid file is removed before launching, so runningPid() cannot report a stale pid
    // while the new server starts up.
    QFile::remove(m_folder + QStringLiteral("/mysqld.pid"));
    QProcess launcher;
    launcher.setProgram(server);
    launcher.setArguments(args);
    launcher.setStandardOutputFile(QProcess::nullDevice());
    // stderr is appended to the same log that --log-error names. Messages printed before the
    // server opens its own log therefore also reach lastLogLines().
    launcher.setStandardErrorFile(errorLogPath(), QIODevice::Append);
    if (!launcher.startDetached(&pid))
        return {false, QStringLiteral("cannot start %1").arg(server)};
    return {true, {}};
}

// Each round probes for up to about 600 ms, then sleeps 100 ms. The loop gives up when the process
// has exited or the deadline shared with start() has passed. A server still alive at that point is
// sent SIGTERM, so no half-started server is left behind, and the failure message carries the
// log's last lines.
PrivateServer::Result PrivateServer::waitUntilAnswering(qint64 pid, bool network, const QDeadlineTimer &deadline)
{
    while (network ? !answers(m_port, 300) : !socketAnswers(300)) {
        if (!processAlive(pid) || deadline.hasExpired()) {
            if (processAlive(pid))
                ::kill(static_cast<pid_t>(pid), SIGTERM);
            return {false, QStringLiteral("the private database server did not start: %1").arg(lastLogLines())};
        }
        QThread::msleep(100);
    }
    return {true, {}};
}

// Sends SIGTERM once and polls every 100 ms. On false the process may still be running; the caller
// only reports it. The deadline is start()'s, so time spent here shrinks what the network launch
// gets.
bool PrivateServer::stopProcess(qint64 pid, const QDeadlineTimer &deadline)
{
    ::kill(static_cast<pid_t>(pid), SIGTERM);
    while (processAlive(pid)) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(100);
    }
    return true;
}

// A live server of this folder is reported as success with its pid and port. Only when none runs
// is the configured port probed; an answer there comes from some other program, and start() gives
// up.
PrivateServer::Result PrivateServer::start(InstallationSettings &settings, int waitSeconds)
{
    if (const qint64 pid = runningPid())
        return {true, QStringLiteral("the private database server is already running (pid %1, port %2)").arg(pid).arg(port())};
    if (answers(m_port))
        return {false, QStringLiteral("another program already answers on port %1").arg(m_port)};
    const QString server = findProgram(QStringLiteral("mariadbd"), {QStringLiteral("/usr/sbin"), QStringLiteral("/usr/libexec")});
    if (server.isEmpty())
        return {false, QStringLiteral("mariadbd is not installed (run scripts/install-deps.sh)")};
    // Taken before initialize(), so the final message can say the server was created.
    const bool firstStart = !isInitialized();
    if (firstStart) {
        const Result init = initialize();
        if (!init.ok)
            return init;
    }
    // The folder (with the socket) and the server's temporary files are this user's alone.
    const auto ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
    // Checked on every start, so an existing folder whose mode was widened is narrowed again
    // before the server starts. tmp is created here because the server's --tmpdir points at it.
    if (!QFile::setPermissions(m_folder, ownerOnly) || !QDir().mkpath(temporaryFolder()) ||
        !QFile::setPermissions(temporaryFolder(), ownerOnly))
        return {false, QStringLiteral("cannot restrict the folder %1 to its owner").arg(m_folder)};

    // One deadline covers both launches, the account setup and the stop between them. Example:
    // with 60 s, a socket-only phase that takes 20 s leaves 40 s for the networked start.
    const QDeadlineTimer deadline{std::chrono::seconds{waitSeconds}};
    // A configured size of 0 or less selects the quarter-of-memory rule.
    const int bufferPool = bufferPoolMegabytes(settings.serverBufferPoolMegabytes);
    qint64 pid = 0;
    // The marker decides whether the socket-only phase runs. When any step of that phase fails, no
    // marker is written, and the whole phase repeats on the next start.
    if (!QFileInfo::exists(securedMarkerPath())) {
        // Until its accounts have passwords the server listens on nothing but its socket, in a
        // folder only this user can enter: there is no moment at which a passwordless
        // administrator answers on the network.
        if (Result launched = launch(server, false, bufferPool, pid); !launched.ok)
            return launched;
        if (Result up = waitUntilAnswering(pid, false, deadline); !up.ok)
            return up;
        // The server is stopped whatever secureAccounts returned. A failure to stop is reported
        // ahead of the account error.
        const Result accounts = secureAccounts(settings);
        if (!stopProcess(pid, deadline))
            return {false,
                    QStringLiteral("the private database server (pid %1) did not stop after its accounts were set up").arg(pid)};
        if (!accounts.ok)
            return accounts;
        // Opening for writing creates the empty marker file; the QFile destructor closes it.
        QFile marker(securedMarkerPath());
        if (!marker.open(QIODevice::WriteOnly))
            return {false, QStringLiteral("cannot write %1").arg(securedMarkerPath())};
    }
    if (Result launched = launch(server, true, bufferPool, pid); !launched.ok)
        return launched;
    // Written before the wait, so port() can report this port once the pid file names a live
    // server. A write failure is ignored; port() then falls back to the constructor's port.
    QFile portFile(m_folder + QStringLiteral("/port"));
    if (portFile.open(QIODevice::WriteOnly | QIODevice::Truncate))
        portFile.write(QByteArray::number(m_port));
    portFile.close();
    if (Result up = waitUntilAnswering(pid, true, deadline); !up.ok)
        return up;
    return {true, QStringLiteral("private database server %1 on 127.0.0.1:%2 (pid %3, buffer pool %4 MB)")
                      .arg(firstStart ? QStringLiteral("created and started") : QStringLiteral("started"))
                      .arg(m_port)
                      .arg(pid)
                      .arg(bufferPool)};
}

// Only a server whose pid file names a live process is signalled; when there is none, stop()
// reports success at once.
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
