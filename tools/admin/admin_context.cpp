/*
 * Implements the pieces shared by the admin commands: taking options out of the argument list,
 * settling the connection settings, opening the "admin" connection, and reading passwords from a
 * file or a terminal. parseConnectionOptions fills context.connection, which connect then uses, so
 * it must run first. The host comes from --host, else from the first line of Server.dat, else
 * localhost. After opening the database, connect can remove the tables an interrupted restore left
 * behind.
 */
#include "admin_context.h"

#include "data/restore_service.h"

#include "data/server_file.h"

#include <QCoreApplication>
#include <QFile>
#include <QSqlDatabase>

#include <cstdio>
#include <iostream>
#include <string>
#include <termios.h>
#include <unistd.h>

namespace quelvara::admin {

// Accepts both "--name value" and "--name=value", removing and returning the first one found; for
// example, ["--port", "5433", "x"] gives "5433" and leaves ["x"]. A bare "--name" at the end has
// no value, so it stays in arguments and fallback is returned.
QString AdminContext::takeOption(const QString &name, const QString &fallback)
{
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        if (arguments[i] == name && i + 1 < arguments.size()) {
            const QString value = arguments[i + 1];
            arguments.remove(i, 2);
            return value;
        }
        if (arguments[i].startsWith(name + QLatin1Char('='))) {
            const QString value = arguments[i].mid(name.size() + 1);
            arguments.remove(i);
            return value;
        }
    }
    return fallback;
}

bool AdminContext::takeFlag(const QString &name)
{
    // Removes every copy of the flag, not just the first.
    return arguments.removeAll(name) > 0;
}

bool AdminContext::connect(bool withDatabase)
{
    const ConnectResult result = openConnection(QStringLiteral("admin"), connection, withDatabase);
    if (!result.ok()) {
        err << "quelvara-admin: " << result.message << Qt::endl;
        return false;
    }
    // Leftover tables are looked for only when a database was opened and removeLeftoverTwins is
    // set. A failed removal is reported, but connect still returns true.
    if (withDatabase && removeLeftoverTwins) {
        QSqlDatabase db = QSqlDatabase::database(QStringLiteral("admin"));
        const QStringList twins = RestoreService::leftoverTwins(db);
        if (!twins.isEmpty()) {
            err << "quelvara-admin: removing " << twins.size() << " tables left by an interrupted restore ("
                << twins.join(QStringLiteral(", ")) << "); the clinic's data is as it was" << Qt::endl;
            const RestoreService::Tidied tidied = RestoreService::removeLeftoverTwins(db);
            if (!tidied.error.isEmpty())
                err << "quelvara-admin: not all of them could be removed: " << tidied.error << Qt::endl;
        }
    }
    return true;
}

int parseConnectionOptions(AdminContext &context)
{
    const QString program = QCoreApplication::applicationName();
    // --config is taken first because the defaults for host, user and database come from the
    // settings it loads.
    context.settings =
        InstallationSettings::load(context.takeOption(QStringLiteral("--config"), InstallationSettings::defaultPath()));
    QString host = context.takeOption(QStringLiteral("--host"));
    if (host.isEmpty()) {
        const QString serverFile = locateServerFile(context.settings.installationFolder);
        if (const auto fromFile = readServerFile(serverFile)) {
            host = *fromFile;
            context.serverFileUsed = serverFile;
        }
    }
    if (host.isEmpty())
        host = QStringLiteral("localhost");
    // The connection is built from the settings before --port, --user and --database are read, so
    // these options override the file's values; user and database fall back to the current ones.
    context.connection = ConnectionSettings::from(context.settings, host);
    const QString port = context.takeOption(QStringLiteral("--port"));
    if (!port.isEmpty()) {
        bool portOk = true;
        context.connection.port = port.toInt(&portOk);
        // "abc" fails toInt, and "0" or "70000" fail the range check; both give one line on err
        // and UsageOrConnection.
        if (!portOk || context.connection.port <= 0 || context.connection.port > 65535) {
            context.err << program << ": --port needs a number from 1 to 65535" << Qt::endl;
            return UsageOrConnection;
        }
    }
    context.connection.user = context.takeOption(QStringLiteral("--user"), context.connection.user);
    context.connection.database = context.takeOption(QStringLiteral("--database"), context.connection.database);
    const QString passwordFile = context.takeOption(QStringLiteral("--password-file"));
    if (!passwordFile.isEmpty()) {
        QString error;
        const auto password = readPasswordFile(passwordFile, &error);
        if (!password) {
            context.err << program << ": " << error << Qt::endl;
            return UsageOrConnection;
        }
        context.connection.password = *password;
    }
    return Ok;
}

std::optional<QString> readPasswordFile(const QString &path, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("cannot read the password file %1").arg(path);
        return std::nullopt;
    }
    // Only the first line is used. Trailing CR and LF are chopped so that a file saved with
    // Windows line ends gives the same password; an empty file gives an empty password, not
    // nothing.
    QByteArray line = file.readLine();
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    return QString::fromUtf8(line);
}

std::optional<QString> askSecret(const QString &prompt)
{
    // Without a terminal there is no one to ask, so the caller gets nothing back.
    if (!::isatty(STDIN_FILENO))
        return std::nullopt;
    std::fputs(prompt.toLocal8Bit().constData(), stderr);
    std::fflush(stderr);
    termios previous{};
    ::tcgetattr(STDIN_FILENO, &previous);
    termios silent = previous;
    // Clears only the ECHO bit, so typed characters are not shown while line editing stays on.
    silent.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    ::tcsetattr(STDIN_FILENO, TCSANOW, &silent);
    std::string line;
    std::getline(std::cin, line);
    ::tcsetattr(STDIN_FILENO, TCSANOW, &previous);
    // Prints a newline because the Enter the user typed was not echoed.
    std::fputs("\n", stderr);
    if (!std::cin)
        return std::nullopt;
    return QString::fromStdString(line);
}

} // namespace quelvara::admin
