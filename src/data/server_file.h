#pragma once
// Server.dat: a plain text file whose first line names the database server's host.
#include <QString>
#include <optional>

namespace quelvara {

inline constexpr auto ServerFileName = "Server.dat";

// The host named by the first line of the file (surrounding blanks and a Windows line end
// removed); nothing when the file is missing or cannot be read. Further lines are ignored.
std::optional<QString> readServerFile(const QString &filePath);

// Where the program finds Server.dat: in the working folder, else in the installation folder
// (a program started from the desktop menu works in the user's home). Returns the first that
// exists, or the working folder's path when neither does.
QString locateServerFile(const QString &installationFolder);

// True when the host names this machine (localhost, a loopback address or this host's name).
bool isThisMachine(const QString &host);

} // namespace quelvara
