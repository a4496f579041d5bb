/*
 * Builds a lock-file path for the current desktop session and holds a QLockFile on it without
 * waiting, so a second copy in the same session finds it taken.
 */
#include "system/single_instance.h"

#include <QDir>
#include <QLockFile>
#include <QStandardPaths>

namespace quelvara {

QString SingleInstanceGuard::defaultPath()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = QDir::tempPath();
    // Two desktops of one user get different files; without either variable every session shares
    // "console".
    QString session = qEnvironmentVariable("WAYLAND_DISPLAY");
    if (session.isEmpty())
        session = qEnvironmentVariable("DISPLAY");
    if (session.isEmpty())
        session = QStringLiteral("console");
    // Characters other than letters and digits become underscores, so ":0" gives "_0" in the file
    // name.
    for (QChar &c : session)
        if (!c.isLetterOrNumber())
            c = QLatin1Char('_');
    return folder + QStringLiteral("/quelvara-InstanciaIniciada-") + session + QStringLiteral(".lock");
}

SingleInstanceGuard::SingleInstanceGuard(const QString &lockPath)
    : m_lock(std::make_unique<QLockFile>(lockPath))
{
    // A lock left by a copy that died is taken over at once (the holder's pid is checked).
    m_lock->setStaleLockTime(0);
}

SingleInstanceGuard::~SingleInstanceGuard() = default;

bool SingleInstanceGuard::tryAcquire()
{
    // A zero timeout returns at once instead of retrying.
    return m_lock->tryLock(0);
}

void SingleInstanceGuard::release()
{
    m_lock->unlock();
}

} // namespace quelvara
