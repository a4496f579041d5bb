// quelvara-admin export [FOLDER] | import FILE [--copy] [--with-logins]: the record exchange files
// (".cli") of "Importação / Exportação". The import skips the lines equal to the database's own
// records ("Pulo") unless --copy ("Copio") is given, and refuses a file holding anything but
// record lines. People come without login, password and level unless --with-logins is given
// (a login this database already has is never brought); the logins are listed either way.
#include "admin_context.h"

#include "data/record_exchange.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>

namespace quelvara::admin {

int exportCommand(AdminContext &context, const QString &firstArgument)
{
    if (!firstArgument.isEmpty())
        context.arguments.prepend(firstArgument);
    const QString todayText = context.takeOption(QStringLiteral("--today"));
    const QDate today = todayText.isEmpty() ? QDate::currentDate() : QDate::fromString(todayText, Qt::ISODate);
    if (!today.isValid()) {
        context.err << "quelvara-admin: --today needs a date as yyyy-mm-dd" << Qt::endl;
        return UsageOrConnection;
    }
    const QString folder = context.arguments.isEmpty() ? QDir::currentPath() : context.arguments.takeFirst();
    if (!QFileInfo(folder).isDir()) {
        context.err << "quelvara-admin: " << folder << " is not a folder" << Qt::endl;
        return UsageOrConnection;
    }
    if (!context.connect(true))
        return UsageOrConnection;
    RecordExchange exchange(QSqlDatabase::database(QStringLiteral("admin")));
    const RecordExchange::ExportResult result = exchange.exportTo(folder, today);
    if (!result.complete) {
        context.err << "quelvara-admin: encontrei um erro ao exportar: " << result.error << Qt::endl;
        return Failed;
    }
    context.out << "exportei com sucesso para " << result.file << Qt::endl;
    return Ok;
}

int importCommand(AdminContext &context, const QString &firstArgument)
{
    if (!firstArgument.isEmpty())
        context.arguments.prepend(firstArgument);
    const bool copy = context.takeFlag(QStringLiteral("--copy"));
    const bool withLogins = context.takeFlag(QStringLiteral("--with-logins"));
    if (context.arguments.isEmpty()) {
        context.err << "quelvara-admin: import needs a FILE" << Qt::endl;
        return UsageOrConnection;
    }
    const QString file = context.arguments.takeFirst();
    if (!context.connect(true))
        return UsageOrConnection;
    RecordExchange exchange(QSqlDatabase::database(QStringLiteral("admin")));
    const QStringList incoming = RecordExchange::incomingLogins(file);
    if (!incoming.isEmpty())
        context.out << (withLogins ? "logins in the file, brought unless this database has them: "
                                   : "logins in the file, left out (--with-logins brings them): ")
                    << incoming.join(QStringLiteral(", ")) << Qt::endl;
    const RecordExchange::ImportResult result =
        exchange.importFile(file, copy ? RecordExchange::Duplicates::Copy : RecordExchange::Duplicates::Skip,
                            QDir(context.settings.installationFolder).absoluteFilePath(QStringLiteral("temp")), {},
                            withLogins ? RecordExchange::Logins::Bring : RecordExchange::Logins::LeaveOut);
    if (!result.ok) {
        context.err << "quelvara-admin: " << file << ": " << result.error << Qt::endl;
        return Failed;
    }
    context.out << QStringLiteral("importei os dados com sucesso: %1 inserted").arg(result.inserted);
    if (result.failed > 0)
        context.out << QStringLiteral(", %1 refused by the database and skipped").arg(result.failed);
    context.out << Qt::endl;
    if (!result.loginsLeftOut.isEmpty())
        context.out << "imported without login: " << result.loginsLeftOut.join(QStringLiteral(", ")) << Qt::endl;
    return Ok;
}

} // namespace quelvara::admin
