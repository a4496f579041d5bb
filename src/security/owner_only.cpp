#include "security/owner_only.h"

#include <QFile>

namespace quelvara {

bool restrictToOwner(const QString &filePath)
{
    constexpr QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    QFile file(filePath);
    if ((file.permissions() & ~(ownerOnly | QFileDevice::ReadUser | QFileDevice::WriteUser)) == 0)
        return true;
    return file.setPermissions(ownerOnly);
}

} // namespace quelvara
