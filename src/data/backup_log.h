#pragma once
// The record of the clinic's backups: each backup made from the menu or by quelvara-admin (the
// nightly timer's included) writes one row of registro_backup — when, into which file, from
// which station, and whether it worked or why not — so that any station can say at login how
// old the last good backup is.
#include <QDateTime>
#include <QSqlDatabase>
#include <QString>
#include <optional>

namespace quelvara {

struct BackupOutcome {
    QDateTime when;
    QString file;
    bool ok = false;
    QString message; // why it failed
    QString station; // the machine that made it
};

// Writes one row (the station is this machine's name when empty); false when it could not be
// written (a database from before the table: quelvara-admin db upgrade adds it).
bool recordBackup(QSqlDatabase db, BackupOutcome outcome);

// The newest row, and the newest good one.
std::optional<BackupOutcome> lastBackup(QSqlDatabase db);
std::optional<BackupOutcome> lastGoodBackup(QSqlDatabase db);

} // namespace quelvara
