#include "data/connection.h"

#include "data/installation_settings.h"

#include <QAtomicInt>
#include <QSqlError>

namespace quelvara {

namespace {
// MySQL client error numbers that tell an unreachable server from a refused login.
constexpr int ErrAccessDenied = 1045;
constexpr int ErrBadDatabase = 1049;
constexpr int ErrConnectionRefused = 2003;
constexpr int ErrUnknownHost = 2005;
constexpr int ErrServerGone = 2006;
constexpr int ErrServerLost = 2013;
} // namespace

// Only the host comes from the caller; port, account and database name are copied from the
// installation settings.
ConnectionSettings ConnectionSettings::from(const InstallationSettings &settings, const QString &host)
{
    ConnectionSettings c;
    c.host = host;
    c.port = settings.databasePort;
    c.user = settings.databaseUser;
    c.password = settings.databasePassword;
    c.database = settings.databaseName;
    return c;
}

// Example: a`b becomes `a``b`, so a backquote inside the name cannot end the quoting.
QString quoteIdentifier(const QString &name)
{
    QString escaped = name;
    escaped.replace(QLatin1Char('`'), QStringLiteral("``"));
    return QLatin1Char('`') + escaped + QLatin1Char('`');
}

ConnectResult describeFailure(const QSqlDatabase &db, const ConnectionSettings &settings)
{
    const QSqlError error = db.lastError();
    // The native code arrives as text; toInt gives 0 when it is empty or not a number, and 0 falls
    // to the default branch and the later checks.
    const int code = error.nativeErrorCode().toInt();
    const QString where = QStringLiteral("%1:%2").arg(settings.host).arg(settings.port);
    switch (code) {
    case ErrAccessDenied:
        return {ConnectFailure::LoginRefused,
                QStringLiteral("the server at %1 refused the login of user '%2'").arg(where, settings.user)};
    case ErrBadDatabase:
        return {ConnectFailure::NoDatabase,
                QStringLiteral("the server at %1 has no database '%2'").arg(where, settings.database)};
    case ErrConnectionRefused:
    case ErrUnknownHost:
    case ErrServerGone:
    case ErrServerLost:
        return {ConnectFailure::Unreachable, QStringLiteral("no database server answers at %1").arg(where)};
    default:
        break;
    }
    // Tested only after the codes: an invalid handle means addDatabase found no QMYSQL driver, so
    // no server error can apply.
    if (!db.isValid())
        return {ConnectFailure::NoDriver, QStringLiteral("the MySQL/MariaDB driver of Qt (QMYSQL) is not installed")};
    const QString text = error.text().trimmed();
    // Fallback for a driver that reports no matching native code: the server's own wording still
    // separates an unreachable host from other errors.
    if (text.contains(QStringLiteral("Can't connect"), Qt::CaseInsensitive) ||
        text.contains(QStringLiteral("Unknown server host"), Qt::CaseInsensitive))
        return {ConnectFailure::Unreachable, QStringLiteral("no database server answers at %1").arg(where)};
    return {ConnectFailure::Other, QStringLiteral("cannot connect to %1: %2").arg(where, text)};
}

ConnectResult openConnection(const QString &connectionName, const ConnectionSettings &settings, bool withDatabase)
{
    // Removed first so the new handle is the only connection under this name and none of the old
    // settings carry over.
    if (QSqlDatabase::contains(connectionName))
        QSqlDatabase::removeDatabase(connectionName);
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), connectionName);
    if (!db.isValid())
        return {ConnectFailure::NoDriver, QStringLiteral("the MySQL/MariaDB driver of Qt (QMYSQL) is not installed")};
    QString host = settings.host.trimmed();
    if (host.isEmpty() || host.compare(QStringLiteral("localhost"), Qt::CaseInsensitive) == 0)
        host = QStringLiteral("127.0.0.1");
    db.setHostName(host);
    db.setPort(settings.port);
    db.setUserName(settings.user);
    db.setPassword(settings.password);
    if (withDatabase)
        db.setDatabaseName(settings.database);
    db.setConnectOptions(QStringLiteral("MYSQL_OPT_CONNECT_TIMEOUT=5"));
    if (!db.open())
        return describeFailure(db, settings);
    return {};
}

ConnectionName::ConnectionName(const QString &prefix)
{
    // One counter serves every prefix, so names never repeat in the process: the first
    // ConnectionName gets suffix 0 and the next gets 1, whatever its prefix.
    static QAtomicInt counter;
    m_name = prefix + QLatin1Char('-') + QString::number(counter.fetchAndAddRelaxed(1));
}

ConnectionName::~ConnectionName()
{
    {
        QSqlDatabase db = QSqlDatabase::database(m_name, false);
        if (db.isOpen())
            db.close();
    }
    if (QSqlDatabase::contains(m_name))
        QSqlDatabase::removeDatabase(m_name);
}

} // namespace quelvara
