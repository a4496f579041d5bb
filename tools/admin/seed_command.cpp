// quelvara-admin seed --demo | --size N [--seed S] [--today yyyy-mm-dd] [--force]
//                       [--users-password-file FILE]
#include "admin_context.h"

#include "security/password_hash.h"
#include "seed/seeder.h"

#include <QLocale>
#include <QSqlDatabase>

namespace quelvara::admin {

// Reads the seed options, checks each of them, opens the "admin" connection, asks seed::refusal
// whether this database may be filled, then runs seed::seedClinic and prints a summary. Every
// argument is checked before any connection is opened, and the refusal check comes before the
// "filling" line, so a refused run writes nothing. Bad arguments and connection failures return
// UsageOrConnection, while a refusal or a failed seed returns Failed. The login password is read
// from --users-password-file, or else generated and printed once at the end.
int seedCommand(AdminContext &context, const QString &firstArgument)
{
    // Putting the first argument back into the list lets the take calls below find it, e.g. "seed
    // --demo" where --demo arrived as firstArgument.
    if (!firstArgument.isEmpty())
        context.arguments.prepend(firstArgument);
    const bool demo = context.takeFlag(QStringLiteral("--demo"));
    const bool force = context.takeFlag(QStringLiteral("--force"));
    const QString sizeText = context.takeOption(QStringLiteral("--size"));
    const QString seedText = context.takeOption(QStringLiteral("--seed"));
    const QString todayText = context.takeOption(QStringLiteral("--today"));
    const QString passwordFile = context.takeOption(QStringLiteral("--users-password-file"));

    // Exactly one of --demo and --size is needed: with both, or with neither, the two sides are
    // equal and the command is refused.
    if (demo == !sizeText.isEmpty()) {
        context.err << "quelvara-admin: seed needs either --demo or --size N (N > 0, e.g. 1 or 0.1)" << Qt::endl;
        return UsageOrConnection;
    }
    seed::SeedOptions options;
    if (demo) {
        options.scale = seed::Scale::demo();
    } else {
        bool ok = false;
        const double size = sizeText.toDouble(&ok);
        // `!(size > 0)` also rejects NaN, because every comparison with NaN is false.
        if (!ok || !(size > 0) || size > 1000) {
            context.err << "quelvara-admin: --size needs a number above 0 (1 is a clinic of about 50,000 patients)" << Qt::endl;
            return UsageOrConnection;
        }
        options.scale = seed::Scale::forSize(size);
    }
    if (!seedText.isEmpty()) {
        bool ok = false;
        // Without --seed, the seed that SeedOptions starts with is kept.
        options.seed = seedText.toULongLong(&ok);
        if (!ok) {
            context.err << "quelvara-admin: --seed needs a whole number" << Qt::endl;
            return UsageOrConnection;
        }
    }
    // A malformed --today gives an invalid QDate, which the next check refuses.
    options.today = todayText.isEmpty() ? QDate::currentDate() : QDate::fromString(todayText, Qt::ISODate);
    if (!options.today.isValid()) {
        context.err << "quelvara-admin: --today needs a date as yyyy-mm-dd" << Qt::endl;
        return UsageOrConnection;
    }
    bool passwordShown = false;
    if (!passwordFile.isEmpty()) {
        QString error;
        const auto password = readPasswordFile(passwordFile, &error);
        // When the file cannot be read, the reader's error is shown; a file that was read but is
        // empty gets its own message.
        if (!password || password->isEmpty()) {
            context.err << "quelvara-admin: " << (password ? QStringLiteral("the users' password file is empty") : error)
                        << Qt::endl;
            return UsageOrConnection;
        }
        options.loginPassword = *password;
    } else {
        // Only a generated password sets passwordShown, so a password read from a file is never
        // echoed.
        options.loginPassword = randomPassword(12);
        passwordShown = true;
    }

    const ConnectResult opened = openConnection(QStringLiteral("admin"), context.connection);
    if (!opened.ok()) {
        if (opened.failure == ConnectFailure::NoDatabase)
            context.err << "quelvara-admin: " << opened.message << "; create it first with: quelvara-admin db create" << Qt::endl;
        else
            context.err << "quelvara-admin: " << opened.message << Qt::endl;
        return UsageOrConnection;
    }
    {
        QSqlDatabase db = QSqlDatabase::database(QStringLiteral("admin"));
        // A returned reason stops the run with Failed before anything is written; --force is
        // handed to the check.
        if (const auto why = seed::refusal(db, force)) {
            context.err << "quelvara-admin: " << *why << Qt::endl;
            return Failed;
        }
    }

    // The first arg call fills %1 and %2 with database and host, and the following calls fill %3
    // to %6 in order.
    context.out << QStringLiteral("filling %1 on %2:%3 with %4 (seed %5, today %6)")
                       .arg(context.connection.database, context.connection.host)
                       .arg(context.connection.port)
                       .arg(demo ? QStringLiteral("the demonstration clinic")
                                 : QStringLiteral("a clinic of size %1").arg(sizeText))
                       .arg(options.seed)
                       .arg(options.today.toString(Qt::ISODate))
                << Qt::endl;
    // Each progress line from the seeder goes straight to the output stream.
    const seed::SeedResult result =
        seed::seedClinic(context.connection, options, [&context](const QString &line) { context.out << line << Qt::endl; });
    if (!result.ok) {
        context.err << "quelvara-admin: seed failed: " << result.error << Qt::endl;
        return Failed;
    }
    // Seconds are printed with one decimal, e.g. 12.345 as "12.3".
    context.out << QStringLiteral("done: %1 rows in %2 tables in %3 s")
                       .arg(result.rows())
                       .arg(result.tables.size())
                       .arg(result.seconds, 0, 'f', 1)
                << Qt::endl;
    if (passwordShown)
        context.out << QStringLiteral("Generated logins (see \"Configurações\" ▸ \"Usuários\") share the password \"%1\" "
                                      "(shown only this once)")
                           .arg(options.loginPassword)
                    << Qt::endl;
    return Ok;
}

} // namespace quelvara::admin
