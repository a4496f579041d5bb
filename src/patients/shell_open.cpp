#include "patients/shell_open.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QUrl>

namespace quelvara {

int openWithDefaultProgram(const QString &path)
{
    const QFileInfo file(path);
    if (!file.absoluteDir().exists())
        return 3;
    if (!file.exists())
        return 2;
    if (!file.isReadable())
        return 5;
    return QDesktopServices::openUrl(QUrl::fromLocalFile(file.absoluteFilePath())) ? 0 : 31;
}

QString openFailureMessage(int code)
{
    static const QHash<int, QString> messages{
        {2, QStringLiteral("the specified file was not found.")},
        {3, QStringLiteral("the specified path was not found.")},
        {5, QStringLiteral("windows 95 only: the operating system denied access to the specified file.")},
        {8, QStringLiteral("windows 95 only: there was not enough memory to complete the operation.")},
        {11, QStringLiteral("the .exe file is invalid (non-win32 .exe or error in .exe image).")},
        {26, QStringLiteral("a sharing violation occurred.")},
        {27, QStringLiteral("the filename association is incomplete or invalid.")},
        {28, QStringLiteral("the dde transaction could not be completed because the request timed out.")},
        {29, QStringLiteral("the dde transaction failed.")},
        {30, QStringLiteral("the dde transaction could not be completed because other dde transactions were being processed.")},
        {31, QStringLiteral("there is no application associated with the given filename extension.")},
        {32, QStringLiteral("windows 95 only: the specified dynamic-link library was not found.")},
    };
    return messages.value(code);
}

} // namespace quelvara
