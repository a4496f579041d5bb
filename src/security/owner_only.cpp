/*
 * Limits files and folders to their owner. restrictToOwner and makeOwnerOnlyFolder change
 * permissions only when something beyond the owner's bits is set. createOwnerOnlyFiles sets the
 * process umask so that later creations start owner-only.
 */
#include "security/owner_only.h"

#include <QDir>
#include <QFile>

#include <sys/stat.h>

namespace quelvara {

bool restrictToOwner(const QString &filePath)
{
    constexpr QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    QFile file(filePath);
    // The current user's bits mirror the owner's for one's own file, so they are allowed too; any
    // group or other bit leads to the change.
    if ((file.permissions() & ~(ownerOnly | QFileDevice::ReadUser | QFileDevice::WriteUser)) == 0)
        return true;
    return file.setPermissions(ownerOnly);
}

bool makeOwnerOnlyFolder(const QString &folder)
{
    if (folder.isEmpty() || !QDir().mkpath(folder))
        return false;
    constexpr QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
    const QFileDevice::Permissions now = QFile::permissions(folder);
    if ((now & ~(ownerOnly | QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser)) == 0)
        return true;
    return QFile::setPermissions(folder, ownerOnly);
}

// umask 077 strips group and other bits from the mode of every file and folder the process creates
// afterwards, in every thread.
void createOwnerOnlyFiles()
{
    ::umask(077);
}

} // namespace quelvara
