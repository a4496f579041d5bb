#pragma once
// What the login says about backups to a user allowed to make them (the "gerar backup" module):
// the last backup's outcome as a notice ("último backup: 16/12/2026 02:30, ok"), or a warning
// when it failed, when the last good backup is older than the days of the settings, or when no
// backup was ever recorded.
#include "data/backup_log.h"

#include <QDateTime>
#include <QString>

namespace quelvara {

class DialogService;
class TDmDados;

class BackupReminder {
public:
    BackupReminder(TDmDados &dados, DialogService &dialogs);

    // At login (once the start-of-day routine has ended).
    void atLogin();

    // "último backup: dd/mm/yyyy hh:mm, ok" or "..., falhou: <why>".
    static QString lastBackupLine(const BackupOutcome &last);
    // The warning for the situation, or empty when the notice is enough.
    static QString warning(const std::optional<BackupOutcome> &last, const std::optional<BackupOutcome> &lastGood,
                           const QDateTime &now, int warningDays);

private:
    TDmDados &m_dados;
    DialogService &m_dialogs;
};

} // namespace quelvara
