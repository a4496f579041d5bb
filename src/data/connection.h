#pragma once
// How a station reaches the clinic database, and the one place that opens a connection to it.
#include <QSqlDatabase>
#include <QString>

namespace quelvara {

class InstallationSettings;

struct ConnectionSettings {
    QString host = QStringLiteral("127.0.0.1");
    int port = 3306;
    QString user = QStringLiteral("root");
    QString password;
    QString database = QStringLiteral("quelvarix");

    // The settings file's account and port, with the given host.
    static ConnectionSettings from(const InstallationSettings &settings, const QString &host);
};

enum class ConnectFailure { None, Unreachable, LoginRefused, NoDatabase, NoDriver, Other };

struct ConnectResult {
    ConnectFailure failure = ConnectFailure::None;
    QString message; // one clear line for the user or the administrator
    bool ok() const { return failure == ConnectFailure::None; }
};

// Adds (or replaces) a QMYSQL connection called connectionName and opens it. When withDatabase
// is false the connection opens no schema (to create one). utf8mb4 and a short connect timeout
// are always set; "localhost" is reached over TCP on 127.0.0.1, never through a socket path.
ConnectResult openConnection(const QString &connectionName, const ConnectionSettings &settings, bool withDatabase = true);

// Classifies a failed open of db into one line.
ConnectResult describeFailure(const QSqlDatabase &db, const ConnectionSettings &settings);

// The name of one connection of Qt's connection list, unique in the process; the connection
// is closed and removed from the list when the name goes (after every query made on it).
class ConnectionName {
public:
    explicit ConnectionName(const QString &prefix);
    ~ConnectionName();
    ConnectionName(const ConnectionName &) = delete;
    ConnectionName &operator=(const ConnectionName &) = delete;
    const QString &name() const { return m_name; }

private:
    QString m_name;
};

// Quotes an identifier for MySQL (`name`), doubling any backquote inside it.
QString quoteIdentifier(const QString &name);

} // namespace quelvara
