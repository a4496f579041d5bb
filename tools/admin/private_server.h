#pragma once
// The private MariaDB server of a single-machine installation (and of the tests): a server run
// from the installation's own data folder (owner-only), listening on loopback only, started as a
// detached child process without any system service manager. Its temporary files stay in that
// folder too, never in the system's shared /tmp.
#include <QDeadlineTimer>
#include <QString>

namespace quelvara {

class InstallationSettings;

class PrivateServer {
public:
    // dataFolder holds data/, the socket, the pid file, the error log and the port in use.
    PrivateServer(const QString &dataFolder, int port);

    // ~/.local/share/quelvara/mariadb
    static QString defaultDataFolder();

    struct Result {
        bool ok = false;
        QString message; // one line
    };

    bool isInitialized() const;
    // Creates the data folder on first use, starts the server and waits until it answers.
    // On first use the server's administrator account gets the settings' password (a new
    // random one, written into the settings file, when the settings have none), and the
    // settings' account is created when it is not root — while the server listens only on its
    // socket; it listens on 127.0.0.1 once the accounts are secured.
    Result start(InstallationSettings &settings, int waitSeconds = 60);
    Result stop(int waitSeconds = 60);

    // The pid of the running server of this folder, or 0.
    qint64 runningPid() const;
    // The port the running server listens on (from the folder), or the configured one.
    int port() const;

    // The buffer pool the server starts with, in megabytes: the configured size when there is one
    // (at least 128), otherwise a quarter of the machine's memory, between 256 MB and 32 GB, so
    // that the rows a large clinic works on stay in memory on a machine that has it.
    static int bufferPoolMegabytes(int configured, qint64 physicalBytes = physicalMemory());
    // The machine's memory in bytes (0 when unknown).
    static qint64 physicalMemory();

    // True when something accepts MySQL connections on 127.0.0.1:port within timeoutMs.
    static bool answers(int port, int timeoutMs = 500);

    QString socketPath() const;
    QString errorLogPath() const;
    QString temporaryFolder() const;

private:
    Result initialize();
    QString securedMarkerPath() const;
    bool socketAnswers(int timeoutMs) const;
    Result launch(const QString &server, bool network, int bufferPoolMegabytes, qint64 &pid);
    Result waitUntilAnswering(qint64 pid, bool network, const QDeadlineTimer &deadline);
    bool stopProcess(qint64 pid, const QDeadlineTimer &deadline);
    Result secureAccounts(InstallationSettings &settings);
    QString lastLogLines() const;

    QString m_folder;
    int m_port;
};

// A MySQL string literal for statements that cannot take bound values (account statements):
// quotes and backslashes escaped.
QString sqlStringLiteral(const QString &value);

} // namespace quelvara
