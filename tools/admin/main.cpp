// quelvara-admin: the administrator's command line of a Quelvara installation.
#include "admin_context.h"

#include "data/server_file.h"

#include <QCoreApplication>
#include <QDir>

using namespace quelvara;
using namespace quelvara::admin;

namespace {

const char *usage = "usage: quelvara-admin [options] <command>\n"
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
                    "  backup FILE                                 the whole database into an SQL file (the backup of\n"
                    "                                              \"Gerar Backup\")\n"
                    "  restore FILE                                load a backup: the file is checked first, the data as it\n"
                    "                                              was goes into a safety copy, a failure changes nothing\n"
                    "  export [FOLDER] [--today yyyy-mm-dd]        the record exchange file of the day (.cli)\n"
                    "  import FILE [--copy]                        a record exchange file; lines equal to this database's\n"
                    "                                              own records are skipped unless --copy\n"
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

    if (const int parsed = parseConnectionOptions(context); parsed != Ok)
        return parsed;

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
    else if (command == QLatin1String("backup"))
        result = backupCommand(context, action);
    else if (command == QLatin1String("restore"))
        result = restoreCommand(context, action);
    else if (command == QLatin1String("export"))
        result = exportCommand(context, action);
    else if (command == QLatin1String("import"))
        result = importCommand(context, action);
    else
        context.err << "quelvara-admin: unknown command " << command << "\n" << usage;
    if (result == Ok && !context.arguments.isEmpty())
        context.err << "quelvara-admin: ignored: " << context.arguments.join(QLatin1Char(' ')) << Qt::endl;
    return result;
}
