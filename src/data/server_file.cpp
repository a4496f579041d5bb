/*
 * Finds and reads Server.dat, which names the database host, and tells whether that host is this
 * machine.
 */
#include "data/server_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QHostInfo>

namespace quelvara {

std::optional<QString> readServerFile(const QString &filePath)
{
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // Only the first line is read, capped at 4096 bytes. trimmed() then removes the line end and
    // surrounding blanks.
    const QByteArray firstLine = file.readLine(4096);
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    return QString::fromUtf8(firstLine).trimmed();
}

QString locateServerFile(const QString &installationFolder)
{
    const QString inWorkingFolder = QDir::current().absoluteFilePath(QString::fromLatin1(ServerFileName));
    // With no installation folder there is nowhere else to look.
    if (QFileInfo::exists(inWorkingFolder) || installationFolder.isEmpty())
        return inWorkingFolder;
    const QString inInstallation = QDir(installationFolder).absoluteFilePath(QString::fromLatin1(ServerFileName));
    return QFileInfo::exists(inInstallation) ? inInstallation : inWorkingFolder;
}

bool isThisMachine(const QString &host)
{
    const QString h = host.trimmed();
    if (h.isEmpty() || h.compare(QStringLiteral("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    QHostAddress address;
    if (address.setAddress(h))
        return address.isLoopback();
    return h.compare(QHostInfo::localHostName(), Qt::CaseInsensitive) == 0;
}

} // namespace quelvara
