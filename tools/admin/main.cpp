// quelvara-admin: the administrator's command line of a Quelvara installation.
#include "admin_context.h"

#include "core/server_file.h"

#include <QCoreApplication>
#include <QDir>

using namespace quelvara;
using namespace quelvara::admin;

namespace {

const char *usage =
    "usage: quelvara-admin [options] <command>\n"
    "\n"
    "commands:\n"
    "  setup [--datadir DIR]                       make this station ready: Server.dat, the private\n"
    "                                              server when Server.dat names this machine, db create\n"
    "  server start|stop|status [--datadir DIR]   the private database server of this machine\n"
    "  db create [--admin-password-file FILE]      create the clinic database (idempotent)\n"
    "  db upgrade                                  bring an existing database to this version\n"
    "  db check                                    list missing tables and columns\n"
    "  seed --demo                                 fill an empty clinic database with a small\n"
    "                                              demonstration clinic\n"
    "  seed --size N [--seed S]                    fill it with a large generated clinic: N = 1 is about\n"
    "                                              50,000 patients, 1,000,000 agenda rows and cash-book\n"
    "                                              entries, 3,000,000 audit-log lines (N = 0.1 for a\n"
    "                                              quick run); the same S and N give the same rows\n"
    "      [--today yyyy-mm-dd]                    the generated clinic's today (default: today)\n"
    "      [--users-password-file FILE]            password of the generated logins (default: one\n"
    "                                              random password, shown once)\n"
    "      [--force]                               also into a database that already holds patients\n"
    "\n"
    "options (every command):\n"
    "  --host HOST            database server (default: first line of Server.dat, else localhost)\n"
    "  --port N               port (default: the settings file, 3306)\n"
    "  --user NAME            account (default: the settings file, root)\n"
    "  --password-file FILE   first line is the account's password (default: the settings file)\n"
    "  --database NAME        database (default: the settings file, quelvarix)\n"
    "  --config FILE          settings file (default: $QUELVARA_CONFIG or ~/.config/quelvara/quelvara.conf)\n";

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    AdminContext context;
    context.arguments = app.arguments().mid(1);
    if (context.arguments.isEmpty() || context.takeFlag(QStringLiteral("--help")) || context.takeFlag(QStringLiteral("-h"))) {
        context.out << usage;
        return context.arguments.isEmpty() ? UsageOrConnection : Ok;
    }

    context.settings = InstallationSettings::load(context.takeOption(QStringLiteral("--config"), InstallationSettings::defaultPath()));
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
    context.connection = ConnectionSettings::from(context.settings, host);
    bool portOk = true;
    const QString port = context.takeOption(QStringLiteral("--port"));
    if (!port.isEmpty()) {
        context.connection.port = port.toInt(&portOk);
        if (!portOk || context.connection.port <= 0 || context.connection.port > 65535) {
            context.err << "quelvara-admin: --port needs a number from 1 to 65535" << Qt::endl;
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
            context.err << "quelvara-admin: " << error << Qt::endl;
            return UsageOrConnection;
        }
        context.connection.password = *password;
    }

    if (context.arguments.isEmpty()) {
        context.err << usage;
        return UsageOrConnection;
    }
    const QString command = context.arguments.takeFirst();
    const QString action = context.arguments.isEmpty() ? QString() : context.arguments.takeFirst();
    if (command == QLatin1String("setup") && !action.isEmpty())
        context.arguments.prepend(action);
    int result = UsageOrConnection;
    if (command == QLatin1String("setup"))
        result = setupCommand(context);
    else if (command == QLatin1String("server"))
        result = serverCommand(context, action);
    else if (command == QLatin1String("db"))
        result = databaseCommand(context, action);
    else if (command == QLatin1String("seed"))
        result = seedCommand(context, action);
    else
        context.err << "quelvara-admin: unknown command " << command << "\n" << usage;
    if (result == Ok && !context.arguments.isEmpty())
        context.err << "quelvara-admin: ignored: " << context.arguments.join(QLatin1Char(' ')) << Qt::endl;
    return result;
}
