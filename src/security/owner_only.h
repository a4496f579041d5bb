#pragma once
// Files that hold secrets (the settings file, key files, the remembered login) are readable and
// writable by their owner only.
#include <QString>

namespace quelvara {

// Restricts a file to its owner (0600) when it allows more. Returns false when the permissions
// could not be set.
bool restrictToOwner(const QString &filePath);

} // namespace quelvara
