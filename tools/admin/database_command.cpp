// quelvara-admin db create|upgrade|check
#include "admin_context.h"

#include "data/restore_service.h"

#include "data/schema/schema_manager.h"
#include "security/password_hash.h"

#include <QHash>
#include <QSqlDatabase>

namespace quelvara::admin {

namespace {

// Prints what was done; long runs of the same kind of change ("created table ...") as one line.
void report(AdminContext &context, const schema::Outcome &outcome)
{
    // kinds records each kind in the order it first appears, because iterating a QHash gives no
    // useful order; byKind gathers the changes of each kind for the counting below.
    QStringList kinds;
    QHash<QString, QStringList> byKind;
    for (const QString &change : outcome.changes) {
        // The kind is the first two space-separated words of a change: "created table patients"
        // gives "created table". A change of a single word is its own kind.
        const QString kind = change.section(QLatin1Char(' '), 0, 1);
        if (!byKind.contains(kind))
            kinds << kind;
        byKind[kind] << change;
    }
    for (const QString &kind : kinds) {
        const QStringList &changes = byKind[kind];
        // Three or fewer changes of a kind are printed one per line. Four or more become one line
        // such as "  created table: 12 changes".
        if (changes.size() <= 3) {
            for (const QString &change : changes)
                context.out << "  " << change << Qt::endl;
        } else {
            context.out << "  " << kind << ": " << changes.size() << " changes" << Qt::endl;
        }
    }
    // The error comes after the list, so a failed outcome still shows which changes did go through
    // before it.
    if (!outcome.ok)
        context.err << "quelvara-admin: " << outcome.error << Qt::endl;
}

// The first administrator's password: from --admin-password-file, asked twice on a terminal,
// or generated and shown once.
std::optional<QString> administratorPassword(AdminContext &context, bool &generated)
{
    // Reset first, so a caller never keeps a stale true when the password comes from the file or
    // from the terminal.
    generated = false;
    const QString file = context.takeOption(QStringLiteral("--admin-password-file"));
    if (!file.isEmpty()) {
        QString error;
        auto password = readPasswordFile(file, &error);
        // A file that cannot be read reports the error that readPasswordFile filled in. A file
        // that was read but gave an empty password gets its own message. Either way no password is
        // returned.
        if (!password || password->isEmpty()) {
            context.err << "quelvara-admin: " << (password ? QStringLiteral("the administrator password file is empty") : error)
                        << Qt::endl;
            return std::nullopt;
        }
        return password;
    }
    // Up to three tries. A nullopt from askSecret ends the loop at once. An empty first entry or
    // two entries that differ each use up one try.
    for (int attempt = 0; attempt < 3; ++attempt) {
        auto first = askSecret(QStringLiteral("Senha do administrador (login admin): "));
        if (!first)
            break;
        auto second = askSecret(QStringLiteral("Confirme a senha: "));
        if (first->isEmpty())
            context.err << "a nova senha não pode ser nula" << Qt::endl;
        else if (!second || *first != *second)
            context.err << "as senhas digitadas não são idênticas.  tente novamente" << Qt::endl;
        else
            return first;
    }
    // With standard input on a terminal, three failed tries give no password. Only when input is
    // not a terminal does the command fall back to a generated password.
    if (::isatty(0))
        return std::nullopt;
    generated = true;
    return randomPassword(12);
}

int create(AdminContext &context)
{
    // The first connection is made with connect(false) and serves createDatabase for the name in
    // context.connection.database. It is closed on success before connect(true) opens the
    // connection that the upgrade and administrator steps use.
    if (!context.connect(false))
        return UsageOrConnection;
    {
        QSqlDatabase server = QSqlDatabase::database(QStringLiteral("admin"));
        const schema::Outcome created = schema::createDatabase(server, context.connection.database);
        report(context, created);
        if (!created.ok)
            return Failed;
        server.close();
    }
    if (!context.connect(true))
        return UsageOrConnection;
    QSqlDatabase db = QSqlDatabase::database(QStringLiteral("admin"));
    const schema::Outcome upgraded = schema::upgrade(db);
    report(context, upgraded);
    if (!upgraded.ok)
        return Failed;
    // A password is sought only when no administrator exists yet, so running db create again on a
    // ready database asks for nothing.
    if (!schema::hasAdministrator(db)) {
        bool generated = false;
        const auto password = administratorPassword(context, generated);
        if (!password) {
            context.err << "quelvara-admin: no administrator password given; run db create again to add one" << Qt::endl;
            return Failed;
        }
        bool added = false;
        // added tells whether this call stored the administrator. The call can succeed with added
        // false, which is the case the message below covers.
        const schema::Outcome admin = schema::addAdministrator(db, QStringLiteral("admin"), *password, &added);
        report(context, admin);
        if (!admin.ok)
            return Failed;
        if (!added)
            context.out << "another station added the administrator meanwhile; the password given here was not used" << Qt::endl;
        // A generated password is printed only if it was stored. Otherwise it would show a
        // password that opens no login.
        if (generated && added)
            context.out << QStringLiteral("First administrator: login \"admin\", password \"%1\" "
                                          "(shown only this once; change it with \"Trocar Senha\")")
                               .arg(*password)
                        << Qt::endl;
    }
    // storedVersion is read after the upgrade, so the message gives the version now in the
    // database.
    context.out << QStringLiteral("database %1 on %2:%3 is ready (structure version %4)")
                       .arg(context.connection.database, context.connection.host)
                       .arg(context.connection.port)
                       .arg(schema::storedVersion(db))
                << Qt::endl;
    return Ok;
}

int upgrade(AdminContext &context)
{
    if (!context.connect(true))
        return UsageOrConnection;
    QSqlDatabase db = QSqlDatabase::database(QStringLiteral("admin"));
    // Read before the upgrade so the message shows both ends, e.g. "from structure version 3 to
    // 5". When there was nothing to do, both numbers are the same.
    const int before = schema::storedVersion(db);
    const schema::Outcome upgraded = schema::upgrade(db);
    report(context, upgraded);
    if (!upgraded.ok)
        return Failed;
    context.out << QStringLiteral("database %1 brought from structure version %2 to %3")
                       .arg(context.connection.database)
                       .arg(before)
                       .arg(schema::storedVersion(db))
                << Qt::endl;
    return Ok;
}

int check(AdminContext &context)
{
    // Set before connect(true), so the twins are still there when leftoverTwins lists them below.
    context.removeLeftoverTwins = false; // listed here, removed by the next other command
    if (!context.connect(true))
        return UsageOrConnection;
    QSqlDatabase db = QSqlDatabase::database(QStringLiteral("admin"));
    QStringList problems = schema::check(db);
    // Leftover twins are added to the schema problems, so any of them alone makes the command
    // return Problems.
    for (const QString &twin : RestoreService::leftoverTwins(db))
        problems << QStringLiteral("table %1 was left by an interrupted restore (the next start of the program or of "
                                   "quelvara-admin removes it)")
                        .arg(twin);
    for (const QString &problem : problems)
        context.out << problem << Qt::endl;
    if (problems.isEmpty()) {
        context.out << QStringLiteral("database %1 is complete").arg(context.connection.database) << Qt::endl;
        return Ok;
    }
    // Problems rather than Failed: the check itself ran, and it found something to report.
    return Problems;
}

} // namespace

int databaseCommand(AdminContext &context, const QString &action)
{
    // main already refuses any other action, so the closing usage error only fires for a caller
    // that passes some other word.
    if (action == QLatin1String("create"))
        return create(context);
    if (action == QLatin1String("upgrade"))
        return upgrade(context);
    if (action == QLatin1String("check"))
        return check(context);
    context.err << "quelvara-admin: db needs create, upgrade or check" << Qt::endl;
    return UsageOrConnection;
}

} // namespace quelvara::admin
