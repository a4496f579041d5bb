/*
 * Keeps a remembered login in a two-line text file. read takes the first line as the login name.
 * It hands the second line to SecretBox when it is sealed; otherwise it keeps the line as plain
 * text and rewrites the file sealed. write seals first, then replaces the whole file through
 * QSaveFile, so a failed write leaves the previous file in place.
 */
#include "system/remembered_login.h"

#include "data/installation_settings.h"
#include "security/secret_box.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace quelvara {

RememberedLoginFile::RememberedLoginFile(QString path, SecretBox &secrets)
    : m_path(std::move(path))
    , m_secrets(secrets)
{
}

QString RememberedLoginFile::defaultPath(const QString &installationFolder)
{
    return QDir(installationFolder).absoluteFilePath(QStringLiteral("ssl.ssl"));
}

bool RememberedLoginFile::exists() const
{
    return QFileInfo::exists(m_path);
}

std::optional<RememberedLogin> RememberedLoginFile::read()
{
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return std::nullopt;
    // Lines past the end come back empty from value(), so a file with one line or none gives an
    // empty login or password instead of a failed read.
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    file.close();
    RememberedLogin login;
    login.login = lines.value(0).trimmed();
    const QString second = lines.value(1);
    if (SecretBox::isSealed(second.trimmed())) {
        // A sealed password that cannot be opened gives an empty password, not a failed read.
        login.password = m_secrets.open(second.trimmed()).value_or(QString());
    } else {
        // Only carriage returns are stripped, so a clear password keeps any leading or trailing
        // spaces.
        login.password = QString(second).remove(QLatin1Char('\r'));
        if (!login.password.isEmpty())
            write(login); // an older file: seal the password now
    }
    return login;
}

bool RememberedLoginFile::write(const RememberedLogin &login)
{
    const QString sealed = m_secrets.seal(login.password);
    // An empty seal of a non-empty password means sealing failed; stopping here keeps the password
    // from being stored without its seal.
    if (sealed.isEmpty() && !login.password.isEmpty())
        return false;
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    file.write((login.login + QLatin1Char('\n') + sealed + QLatin1Char('\n')).toUtf8());
    const bool ok = file.commit();
    restrictToOwner(m_path);
    return ok;
}

void RememberedLoginFile::remove()
{
    QFile::remove(m_path);
}

} // namespace quelvara
