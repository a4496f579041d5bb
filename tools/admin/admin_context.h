#pragma once
// What every quelvara-admin command shares: the parsed connection options, the settings file,
// and one way of reporting.
#include "data/connection.h"
#include "data/installation_settings.h"

#include <QStringList>
#include <QTextStream>

namespace quelvara::admin {

enum ExitCode { Ok = 0, Problems = 1, UsageOrConnection = 2, Failed = 3 };

struct AdminContext {
    InstallationSettings settings;
    ConnectionSettings connection;
    QStringList arguments;  // what follows the command words, options removed
    QString serverFileUsed; // Server.dat the host came from, if any
    QTextStream out{stdout};
    QTextStream err{stderr};
    // Whether connect() removes the twins of the tables an interrupted restore left (after
    // saying so); "db check" lists them instead.
    bool removeLeftoverTwins = true;

    // Value of --name VALUE in arguments (removed from them), or fallback.
    QString takeOption(const QString &name, const QString &fallback = {});
    bool takeFlag(const QString &name);

    // Opens the clinic database (withDatabase) or just the server; on failure prints the one-line
    // reason on stderr. The connection is called "admin".
    bool connect(bool withDatabase = true);
};

// Takes the connection options (--config, --host, --port, --user, --password-file, --database)
// out of context.arguments into context.settings and context.connection; the host defaults to
// the first line of Server.dat, else localhost. Ok, or UsageOrConnection after one line on err.
int parseConnectionOptions(AdminContext &context);

// Reads the first line of a file holding a password (mode should be 0600); nothing on failure.
std::optional<QString> readPasswordFile(const QString &path, QString *error);
// Asks for a secret on the terminal without echo; nothing when stdin is not a terminal.
std::optional<QString> askSecret(const QString &prompt);

int serverCommand(AdminContext &context, const QString &action);
int databaseCommand(AdminContext &context, const QString &action);
int setupCommand(AdminContext &context);
int seedCommand(AdminContext &context, const QString &firstArgument);
int backupCommand(AdminContext &context, const QString &firstArgument);
int restoreCommand(AdminContext &context, const QString &firstArgument);
int exportCommand(AdminContext &context, const QString &firstArgument);
int importCommand(AdminContext &context, const QString &firstArgument);
int importCidCommand(AdminContext &context, const QString &file);

} // namespace quelvara::admin
