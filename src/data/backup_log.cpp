/*
 * Records backup outcomes in `registro_backup` and reads back either the newest row or the newest
 * row with Ok = 1. Both reads go through one helper that takes an optional WHERE clause.
 */
#include "data/backup_log.h"

#include <QHostInfo>
#include <QSqlQuery>
#include <QVariant>

namespace quelvara {

namespace {
std::optional<BackupOutcome> newest(QSqlDatabase db, const QString &condition)
{
    QSqlQuery q(db);
    // Rows are ordered newest Data first, and equal times by the higher Codigo. A failed query or
    // an empty result gives nothing.
    if (!q.exec(QStringLiteral("SELECT `Data`, `Arquivo`, `Ok`, `Mensagem`, `Estacao` FROM `registro_backup` %1 "
                               "ORDER BY `Data` DESC, `Codigo` DESC LIMIT 1")
                    .arg(condition)) ||
        !q.next())
        return std::nullopt;
    return BackupOutcome{q.value(0).toDateTime(), q.value(1).toString(), q.value(2).toInt() == 1, q.value(3).toString(),
                         q.value(4).toString()};
}
} // namespace

bool recordBackup(QSqlDatabase db, BackupOutcome outcome)
{
    if (outcome.station.isEmpty())
        outcome.station = QHostInfo::localHostName();
    QSqlQuery q(db);
    q.prepare(QStringLiteral("INSERT INTO `registro_backup` (`Data`, `Arquivo`, `Ok`, `Mensagem`, `Estacao`) "
                             "VALUES (?, ?, ?, ?, ?)"));
    q.addBindValue(outcome.when);
    // File, message and station are cut to 1000, 4000 and 255 characters before binding, and ok is
    // stored as 1 or 0.
    q.addBindValue(outcome.file.left(1000));
    q.addBindValue(outcome.ok ? 1 : 0);
    q.addBindValue(outcome.message.left(4000));
    q.addBindValue(outcome.station.left(255));
    return q.exec();
}

std::optional<BackupOutcome> lastBackup(QSqlDatabase db)
{
    return newest(db, {});
}

std::optional<BackupOutcome> lastGoodBackup(QSqlDatabase db)
{
    return newest(db, QStringLiteral("WHERE `Ok` = 1"));
}

} // namespace quelvara
