/*
 * Decides what the login shows about database backups. atLogin checks the user's right to the
 * backup module and reads the latest and latest successful backup records. It passes them to
 * warning together with the clock's time and the configured days. A non-empty warning is shown as
 * a warning; otherwise the last backup's line becomes a notice. warning and lastBackupLine are
 * static and depend only on their arguments.
 */
#include "system/backup_reminder.h"

#include "data/dm_dados.h"
#include "domain/clock.h"
#include "domain/formats.h"
#include "system/frm_backup.h"
#include "widgets/access_control.h"
#include "widgets/dialog_service.h"

namespace quelvara {

BackupReminder::BackupReminder(TDmDados &dados, DialogService &dialogs)
    : m_dados(dados)
    , m_dialogs(dialogs)
{
}

QString BackupReminder::lastBackupLine(const BackupOutcome &last)
{
    const QString when = dateText(last.when.date()) + QLatin1Char(' ') + timeText(last.when.time());
    if (last.ok)
        return QStringLiteral("último backup: %1, ok").arg(when);
    return QStringLiteral("último backup: %1, falhou: %2").arg(when, last.message);
}

QString BackupReminder::warning(const std::optional<BackupOutcome> &last, const std::optional<BackupOutcome> &lastGood,
                                const QDateTime &now, int warningDays)
{
    const QString advice =
        QStringLiteral("Faça um backup em \"Ajuda\" ▸ \"Gerar Backup\" ou verifique o backup noturno do servidor.");
    if (!last)
        return QStringLiteral("Nenhum backup do banco de dados foi registrado ainda.\n") + advice;
    QStringList lines;
    if (!last->ok)
        lines << lastBackupLine(*last);
    // Age counts calendar days, not hours: a good backup at 23:50 is 1 day old at 00:10. With
    // warningDays 7, ages up to 7 pass and 8 warns.
    const qint64 age = lastGood ? lastGood->when.date().daysTo(now.date()) : -1;
    if (!lastGood)
        lines << QStringLiteral("Nenhum backup bem-sucedido foi registrado.");
    else if (warningDays > 0 && age > warningDays)
        lines << QStringLiteral("O último backup bem-sucedido é de %1, há %2 dias.").arg(dateText(lastGood->when.date())).arg(age);
    // Empty means the last backup succeeded and is recent enough; atLogin then shows the notice
    // instead.
    if (lines.isEmpty())
        return {};
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n') + advice;
}

void BackupReminder::atLogin()
{
    if (!permissao(m_dados, QString::fromUtf8(TFrmBackup::Module)))
        return;
    const QSqlDatabase db = m_dados.database();
    const std::optional<BackupOutcome> last = lastBackup(db);
    const QString text = warning(last, lastGoodBackup(db), m_dados.clock().now(), m_dados.settings().backupWarningDays);
    // With no record at all, warning is never empty, so the notice branch runs only when a last
    // backup exists.
    if (!text.isEmpty())
        m_dialogs.warning(QString::fromUtf8(ApplicationTitle), text);
    else if (last)
        m_dialogs.notice(lastBackupLine(*last));
}

} // namespace quelvara
