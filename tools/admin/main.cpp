// quelvara-admin: the administrator's command line of a Quelvara installation.
#include "admin_context.h"

#include "data/server_file.h"
#include "security/owner_only.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>

using namespace quelvara;
using namespace quelvara::admin;

namespace {

// Printed to standard output for --help, and to standard error when no command is given.
const char *usage = "usage: quelvara-admin [options] <command>\n"
                    "\n"
                    "commands:\n"
                    "  setup [--datadir DIR]                       make this station ready: Server.dat, the private\n"
                    "                                              server when Server.dat names this machine, db create\n"
                    "  server start|stop|status [--datadir DIR]   the private database server of this machine\n"
                    "  db create [--admin-password-file FILE]      create the clinic database (idempotent)\n"
                    "  db upgrade                                  bring an existing database to this version\n"
                    "  db check                                    list missing tables, columns and indexes\n"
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
                    "  backup                                      the same into the backup folder of the settings,\n"
                    "                                              keeping the newest (the nightly timer runs this)\n"
                    "  restore FILE                                load a backup: the file is checked first, the data as it\n"
                    "                                              was goes into a safety copy, a failure changes nothing\n"
                    "  export [FOLDER] [--today yyyy-mm-dd]        the record exchange file of the day (.cli)\n"
                    "  import FILE [--copy] [--with-logins]        a record exchange file; lines equal to this database's\n"
                    "                                              own records are skipped unless --copy; people come\n"
                    "                                              without login, password and level unless --with-logins\n"
                    "                                              (a login this database has is never brought)\n"
                    "  import-cid FILE                             the national table of disease codes (CID-10) from a\n"
                    "                                              CSV file into cid, all of it or nothing\n"
                    "\n"
                    "options (every command):\n"
                    "  --host HOST            database server (default: first line of Server.dat, else localhost)\n"
                    "  --port N               port (default: the settings file, 3306)\n"
                    "  --user NAME            account (default: the settings file, root)\n"
                    "  --password-file FILE   first line is the account's password (default: the settings file)\n"
                    "  --database NAME        database (default: the settings file, quelvarix)\n"
                    "  --config FILE          settings file (default: $QUELVARA_CONFIG or ~/.config/quelvara/quelvara.conf)\n";

// Every option, and the commands that take it (empty: every command).
struct OptionSpec {
    // The option name without its leading dashes, as registered with the parser and as forwarded
    // in context.arguments.
    const char *name;
    // nullptr makes the option a flag with no value. Otherwise it is the value's placeholder.
    const char *valueName; // nullptr for a flag
    // Each entry is either a whole command or a command plus its action. Empty means every command
    // accepts the option.
    QStringList commands;  // "db create", "server", ...
};

const QList<OptionSpec> &optionSpecs()
{
    // Built once, on first use. main reads it twice, to register the options and to check each one
    // against its command, so both steps always agree.
    static const QList<OptionSpec> specs{
        {"host", "HOST", {}},
        {"port", "N", {}},
        {"user", "NAME", {}},
        {"password-file", "FILE", {}},
        {"database", "NAME", {}},
        {"config", "FILE", {}},
        {"datadir", "DIR", {QStringLiteral("setup"), QStringLiteral("server")}},
        {"admin-password-file", "FILE", {QStringLiteral("setup"), QStringLiteral("db create")}},
        {"demo", nullptr, {QStringLiteral("seed")}},
        {"size", "N", {QStringLiteral("seed")}},
        {"seed", "S", {QStringLiteral("seed")}},
        {"today", "DATE", {QStringLiteral("seed"), QStringLiteral("export")}},
        {"users-password-file", "FILE", {QStringLiteral("seed")}},
        {"force", nullptr, {QStringLiteral("seed")}},
        {"copy", nullptr, {QStringLiteral("import")}},
        {"with-logins", nullptr, {QStringLiteral("import")}},
    };
    return specs;
}

// The actions each command takes (none: the command takes no action word).
QStringList actionsOf(const QString &command)
{
    // For these commands the second word must be one of the listed actions. For every other
    // command the second word counts as an operand.
    if (command == QLatin1String("server"))
        return {QStringLiteral("start"), QStringLiteral("stop"), QStringLiteral("status")};
    if (command == QLatin1String("db"))
        return {QStringLiteral("create"), QStringLiteral("upgrade"), QStringLiteral("check")};
    return {};
}

// How many operands (file or folder names) a command takes: at least, at most.
QPair<int, int> operandsOf(const QString &command)
{
    // Counted after any action word is removed. "import a.cli b.cli" is refused as "unexpected
    // b.cli".
    if (command == QLatin1String("restore") || command == QLatin1String("import") || command == QLatin1String("import-cid"))
        return {1, 1};
    if (command == QLatin1String("export") || command == QLatin1String("backup"))
        return {0, 1};
    return {0, 0};
}

} // namespace

int main(int argc, char *argv[])
{
    createOwnerOnlyFiles(); // backups, exports and the private server's files are the clinic's only
    QCoreApplication app(argc, argv);
    AdminContext context;
    // Every rejection shares one exit code and ends with the hint to run --help.
    const auto refuse = [&context](const QString &why) {
        context.err << "quelvara-admin: " << why << " (quelvara-admin --help lists the commands and options)" << Qt::endl;
        return int(UsageOrConnection);
    };

    // Everything is checked before anything runs: an unknown or misspelled option, an option of
    // another command or a missing value stops here.
    QCommandLineParser parser;
    // Single-dash words are read as long options, so -host works like --host and -h still matches
    // the h alias.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    for (const OptionSpec &spec : optionSpecs())
        parser.addOption(spec.valueName
                             ? QCommandLineOption(QString::fromLatin1(spec.name), QString(), QString::fromLatin1(spec.valueName))
                             : QCommandLineOption(QString::fromLatin1(spec.name)));
    // help is registered outside optionSpecs, so the loop below never checks it against a command
    // or forwards it.
    parser.addOption(QCommandLineOption(QStringList{QStringLiteral("h"), QStringLiteral("help")}));
    // The parser refuses unknown options and options missing their value. The remaining words stay
    // in order as positional arguments.
    if (!parser.parse(app.arguments()))
        return refuse(parser.errorText());
    const QStringList words = parser.positionalArguments();
    // --help is honoured before anything else is checked, even when the command is unknown.
    if (parser.isSet(QStringLiteral("help"))) {
        context.out << usage;
        return Ok;
    }
    if (words.isEmpty()) {
        context.err << usage;
        return UsageOrConnection;
    }
    const QString command = words[0];
    // This list must match the commands dispatched below.
    if (!QStringList{"setup", "server", "db", "seed", "backup", "restore", "export", "import", "import-cid"}.contains(command))
        return refuse(QStringLiteral("unknown command %1").arg(command));
    const QStringList actions = actionsOf(command);
    const QString action = words.value(1);
    // "db" with no action fails here: words.value(1) is empty, giving "db needs create, upgrade,
    // check".
    if (!actions.isEmpty() && !actions.contains(action))
        return refuse(QStringLiteral("%1 needs %2").arg(command, actions.join(QStringLiteral(", "))));
    // Operands start after the action word when the command has actions, and right after the
    // command otherwise.
    const QStringList operands = words.mid(actions.isEmpty() ? 1 : 2);
    const auto [leastOperands, mostOperands] = operandsOf(command);
    if (operands.size() > mostOperands)
        return refuse(QStringLiteral("unexpected %1").arg(operands.mid(mostOperands).join(QLatin1Char(' '))));
    if (operands.size() < leastOperands)
        return refuse(QStringLiteral("%1 needs a FILE").arg(command));
    // Empty when no operand was given. The commands test it with isEmpty and prepend it to
    // context.arguments only when present.
    const QString operand = operands.value(0);
    // "db create" lets a spec name a command together with its action, so --admin-password-file is
    // refused with "db upgrade" but accepted with "db create".
    const QString commandLine = actions.isEmpty() ? command : command + QLatin1Char(' ') + action;
    for (const OptionSpec &spec : optionSpecs()) {
        const QString name = QString::fromLatin1(spec.name);
        if (!parser.isSet(name))
            continue;
        if (!spec.commands.isEmpty() && !spec.commands.contains(command) && !spec.commands.contains(commandLine))
            return refuse(QStringLiteral("--%1 is not an option of %2").arg(name, commandLine));
        // Options are rewritten as "--name=value" or "--name" into context.arguments, where
        // parseConnectionOptions and the commands' takeOption and takeFlag find them. The operand
        // is not added here.
        context.arguments << (spec.valueName ? QStringLiteral("--%1=%2").arg(name, parser.value(name))
                                             : QStringLiteral("--") + name);
    }

    // Connection options are read only after every check above has passed, so nothing connects for
    // an invalid command line.
    if (const int parsed = parseConnectionOptions(context); parsed != Ok)
        return parsed;
    // The check against the command list leaves only "seed" for the final else, and seed takes no
    // operand, so it is given an empty one.
    int result = UsageOrConnection;
    if (command == QLatin1String("setup"))
        result = setupCommand(context);
    else if (command == QLatin1String("server"))
        result = serverCommand(context, action);
    else if (command == QLatin1String("db"))
        result = databaseCommand(context, action);
    else if (command == QLatin1String("backup"))
        result = backupCommand(context, operand);
    else if (command == QLatin1String("restore"))
        result = restoreCommand(context, operand);
    else if (command == QLatin1String("export"))
        result = exportCommand(context, operand);
    else if (command == QLatin1String("import"))
        result = importCommand(context, operand);
    else if (command == QLatin1String("import-cid"))
        result = importCidCommand(context, operand);
    else
        result = seedCommand(context, QString());
    // Becomes the process exit status: Ok, UsageOrConnection, Failed, or Problems (from db check).
    return result;
}
