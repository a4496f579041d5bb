// quelvara-admin backup [FILE] | restore FILE: the backup and the restore of the "Ajuda" menu, for
// scheduled use. The backup runs the same backup.sh as the program; without a FILE (the nightly
// timer) it writes "backup <date> <time>.sql" into the backup folder of the settings and keeps the
// newest of them, as many as the settings say. Either way its outcome is recorded in the database,
// where the program shows it at login. The restore checks the file, writes a safety copy of the
// current data first and leaves the data as it was when it fails.
#include "admin_context.h"

#include "data/backup_log.h"
#include "data/backup_service.h"
#include "data/restore_service.h"
#include "security/owner_only.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>

#include <unistd.h>

namespace quelvara::admin {

namespace {

QString takeFile(AdminContext &context, const char *command)
{
    if (context.arguments.isEmpty() || context.arguments.first().startsWith(QLatin1String("--"))) {
        context.err << "quelvara-admin: " << command << " needs a FILE" << Qt::endl;
        return {};
    }
    return QFileInfo(context.arguments.takeFirst()).absoluteFilePath();
}

// "\r" progress lines on a terminal; nothing when the output goes to a log.
void showProgress(AdminContext &context, const QString &text)
{
    if (::isatty(STDERR_FILENO))
        context.err << '\r' << text << "   " << Qt::flush;
}

} // namespace

int backupCommand(AdminContext &context, const QString &firstArgument)
{
    if (!firstArgument.isEmpty())
        context.arguments.prepend(firstArgument);
    const QDateTime started = QDateTime::currentDateTime();
    // Without a FILE: the scheduled backup, into the folder of the settings.
    const bool scheduled = context.arguments.isEmpty();
    const QString folder = context.settings.backupFolder.isEmpty()
                               ? QDir(context.settings.installationFolder).absoluteFilePath(QStringLiteral("backups"))
                               : context.settings.backupFolder;
    const QString file =
        scheduled ? QDir(folder).absoluteFilePath(
                        QStringLiteral("backup %1.sql").arg(started.toString(QStringLiteral("yyyy-MM-dd hh.mm.ss"))))
                  : takeFile(context, "backup");
    if (file.isEmpty())
        return UsageOrConnection;
    if (!context.connect(true))
        return UsageOrConnection;
    if (scheduled && !makeOwnerOnlyFolder(folder)) {
        const QString why = QStringLiteral("não foi possível criar a pasta dos backups %1").arg(folder);
        recordBackup(QSqlDatabase::database(QStringLiteral("admin")), {started, file, false, why, {}});
        context.err << "quelvara-admin: Houve erros ao criar o backup: " << why << Qt::endl;
        return Failed;
    }
    const int tables = BackupRun::countTables(QSqlDatabase::database(QStringLiteral("admin")));
    const QString script = QDir(context.settings.installationFolder).absoluteFilePath(QStringLiteral("backup.sh"));
    const BackupRun::Result result =
        BackupRun::runBlocking(context.connection, file, script, tables, {}, [&](int done, int total) {
            showProgress(context, QStringLiteral("backup: %1 de %2 tabelas").arg(done).arg(total));
        });
    showProgress(context, {});
    if (!recordBackup(QSqlDatabase::database(QStringLiteral("admin")), {started, file, result.ok, result.message, {}}))
        context.err << "quelvara-admin: the outcome could not be recorded in the database (run: quelvara-admin db upgrade)"
                    << Qt::endl;
    if (!result.ok) {
        context.err << "\nquelvara-admin: Houve erros ao criar o backup: " << result.message << Qt::endl;
        return Failed;
    }
    context.out << QStringLiteral("backup of %1 written to %2").arg(context.connection.database, file) << Qt::endl;
    if (scheduled)
        for (const QString &old : keepNewest(folder, {QStringLiteral("backup *.sql")}, context.settings.backupsKept))
            context.out << "removed the older backup " << old << Qt::endl;
    return Ok;
}

int restoreCommand(AdminContext &context, const QString &firstArgument)
{
    if (!firstArgument.isEmpty())
        context.arguments.prepend(firstArgument);
    const QString file = takeFile(context, "restore");
    if (file.isEmpty())
        return UsageOrConnection;
    if (!context.connect(true))
        return UsageOrConnection;
    const QDir folder(context.settings.installationFolder);
    RestoreService::Options options{context.connection, folder.absoluteFilePath(QStringLiteral("backup")),
                                    folder.absoluteFilePath(QStringLiteral("backup.sh")), context.settings.safetyCopiesKept};
    const RestoreService::Result result =
        RestoreService::restore(options, file, [&](RestoreService::Stage stage, qint64 done, qint64 total) {
            const int percent = total > 0 ? int(100 * done / total) : 0;
            switch (stage) {
            case RestoreService::Stage::Checking:
                break;
            case RestoreService::Stage::SafetyCopy:
                showProgress(context, QStringLiteral("cópia de segurança: %1%").arg(percent));
                break;
            case RestoreService::Stage::Loading:
                showProgress(context, QStringLiteral("restaurando: %1%").arg(percent));
                break;
            case RestoreService::Stage::Replacing:
                showProgress(context, QStringLiteral("trocando as tabelas"));
                break;
            }
        });
    showProgress(context, {});
    if (!result.ok) {
        context.err << "\nquelvara-admin: restore failed, the data is as it was: " << result.message << Qt::endl;
        return Failed;
    }
    context.out << QStringLiteral("restored %1 from %2 (%3 statements); the data as it was before is in %4")
                       .arg(context.connection.database, file)
                       .arg(result.statements)
                       .arg(result.safetyCopy)
                << Qt::endl;
    return Ok;
}

} // namespace quelvara::admin
