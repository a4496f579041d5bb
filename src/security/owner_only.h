#pragma once
// Files that hold secrets (the settings file, key files, the remembered login) and the clinic's
// patient files (backups, record exchange files, attachments, photos) are readable and writable
// by their owner only, in folders only their owner can enter.
#include <QFileDevice>
#include <QString>

namespace quelvara {

// Restricts a file to its owner (0600) when it allows more. Returns false when the permissions
// could not be set.
bool restrictToOwner(const QString &filePath);

// The permissions a new file is created with: 0600.
inline constexpr QFileDevice::Permissions OwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// Creates folder (and what is missing above it) and restricts it to its owner (0700). False when
// it cannot be created or restricted.
bool makeOwnerOnlyFolder(const QString &folder);

// For the whole program: every file and folder it creates from now on is its owner's only.
void createOwnerOnlyFiles();

} // namespace quelvara
