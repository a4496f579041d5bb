/*
 * Locates, reads and writes the installation's INI settings file. Its path comes from
 * QUELVARA_CONFIG or from the user's generic config folder, and the two key files are placed
 * beside it, so one variable moves all three. load starts from the member defaults, overlays each
 * key found in the file and then clamps out-of-range numbers. save writes every member back under
 * the same keys with a 077 umask and then restricts the file to its owner.
 */
#include "data/installation_settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

#include <sys/stat.h>

namespace quelvara {

QString InstallationSettings::defaultPath()
{
    // qEnvironmentVariable returns an empty string for both a missing and an empty variable, so an
    // empty value counts as unset.
    const QString fromEnvironment = qEnvironmentVariable("QUELVARA_CONFIG");
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/quelvara/quelvara.conf");
}

QString InstallationSettings::secretKeyPath()
{
    // The key path follows the settings path. For example, with QUELVARA_CONFIG=/srv/q/site.conf
    // the key is /srv/q/secret.key.
    return QFileInfo(defaultPath()).absolutePath() + QStringLiteral("/secret.key");
}

QString InstallationSettings::mailKeyPath()
{
    return QFileInfo(defaultPath()).absolutePath() + QStringLiteral("/mail.key");
}

QString InstallationSettings::defaultInstallationFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/quelvara");
}

QString InstallationSettings::builtInUpdateAddress()
{
    // QUELVARA_UPDATE_ADDRESS has to be a string literal defined at build time for QStringLiteral
    // to accept it.
    return QStringLiteral(QUELVARA_UPDATE_ADDRESS);
}

QString InstallationSettings::builtInUpdatePublicKey()
{
    return QStringLiteral(QUELVARA_UPDATE_PUBLIC_KEY);
}

InstallationSettings InstallationSettings::load(const QString &path)
{
    // path is stored so that save writes back to the same file, and fields not read below keep
    // their declared defaults.
    InstallationSettings s;
    s.path = path;
    s.installationFolder = defaultInstallationFolder();
    // A missing file is not an error; the defaults are returned and no file is created here.
    if (!QFileInfo::exists(path))
        return s;
    // The mode is restricted before the password is read. The result is not checked, so a file
    // whose mode cannot be changed still loads.
    restrictToOwner(path);
    QSettings file(path, QSettings::IniFormat);
    // Each key falls back to the current member, so a missing key keeps the default. A non-numeric
    // port converts to 0 and is then caught by the clamp further down.
    s.databaseUser = file.value(QStringLiteral("database/user"), s.databaseUser).toString();
    s.databasePassword = file.value(QStringLiteral("database/password"), s.databasePassword).toString();
    s.databasePort = file.value(QStringLiteral("database/port"), s.databasePort).toInt();
    s.databaseName = file.value(QStringLiteral("database/name"), s.databaseName).toString();
    s.installationFolder = file.value(QStringLiteral("installation/folder"), s.installationFolder).toString();
    s.attachmentsFolder = file.value(QStringLiteral("installation/attachments_folder"), s.attachmentsFolder).toString();
    s.makerAddress = file.value(QStringLiteral("installation/maker_address"), s.makerAddress).toString();
    s.makerPhone = file.value(QStringLiteral("installation/maker_phone"), s.makerPhone).toString();
    s.makerEmail = file.value(QStringLiteral("installation/maker_email"), s.makerEmail).toString();
    s.receiptPrinterPort = file.value(QStringLiteral("printing/receipt_port"), s.receiptPrinterPort).toString();
    // The value is narrowed to 16 bits, so a stored 70000 becomes 4464.
    s.scrambler.start = quint16(file.value(QStringLiteral("passwords/scrambler_start"), s.scrambler.start).toUInt());
    s.scrambler.multiplier = file.value(QStringLiteral("passwords/scrambler_multiplier"), s.scrambler.multiplier).toUInt();
    s.scrambler.addend = file.value(QStringLiteral("passwords/scrambler_addend"), s.scrambler.addend).toUInt();
    // An empty exchange value and a port of 0 mean that the station takes the data module's
    // connection.
    s.exchangeHost = file.value(QStringLiteral("exchange/host")).toString();
    s.exchangePort = file.value(QStringLiteral("exchange/port"), 0).toInt();
    s.exchangeDatabase = file.value(QStringLiteral("exchange/database")).toString();
    s.exchangeUser = file.value(QStringLiteral("exchange/user")).toString();
    s.exchangePassword = file.value(QStringLiteral("exchange/password")).toString();
    s.updateAddress = file.value(QStringLiteral("update/address"), s.updateAddress).toString();
    s.updatePublicKey = file.value(QStringLiteral("update/public_key"), s.updatePublicKey).toString();
    s.updateTimeoutSeconds = file.value(QStringLiteral("update/timeout_seconds"), s.updateTimeoutSeconds).toInt();
    // A zero, negative or non-numeric timeout falls back to 5 seconds.
    if (s.updateTimeoutSeconds <= 0)
        s.updateTimeoutSeconds = 5;
    // An out-of-range exchange port reverts to 0, the same as unset, rather than to a standard
    // port.
    if (s.exchangePort < 0 || s.exchangePort > 65535)
        s.exchangePort = 0;
    s.mailCaFile = file.value(QStringLiteral("mail/ca_file")).toString();
    // qMax turns a negative count into 0, while a missing key keeps the member's default.
    s.serverBufferPoolMegabytes = qMax(0, file.value(QStringLiteral("private_server/buffer_pool_mb"), 0).toInt());
    s.safetyCopiesKept = qMax(0, file.value(QStringLiteral("backup/safety_copies"), s.safetyCopiesKept).toInt());
    s.backupFolder = file.value(QStringLiteral("backup/folder"), s.backupFolder).toString();
    s.backupsKept = qMax(0, file.value(QStringLiteral("backup/keep"), s.backupsKept).toInt());
    s.backupWarningDays = qMax(0, file.value(QStringLiteral("backup/warn_after_days"), s.backupWarningDays).toInt());
    // An invalid database port falls back to 3306, unlike the exchange port, which falls back to
    // 0.
    if (s.databasePort <= 0 || s.databasePort > 65535)
        s.databasePort = 3306;
    return s;
}

bool InstallationSettings::save() const
{
    // The settings folder is made first; for the default path this is the quelvara folder under
    // the user's config location.
    QDir().mkpath(QFileInfo(path).absolutePath());
    // QSettings writes a new file and renames it over the old one: with this mask the new file
    // is owner-only from its first byte.
    const mode_t previousMask = ::umask(077);
    QSettings file(path, QSettings::IniFormat);
    file.setValue(QStringLiteral("database/user"), databaseUser);
    file.setValue(QStringLiteral("database/password"), databasePassword);
    file.setValue(QStringLiteral("database/port"), databasePort);
    file.setValue(QStringLiteral("database/name"), databaseName);
    file.setValue(QStringLiteral("installation/folder"), installationFolder);
    file.setValue(QStringLiteral("installation/attachments_folder"), attachmentsFolder);
    file.setValue(QStringLiteral("installation/maker_address"), makerAddress);
    file.setValue(QStringLiteral("installation/maker_phone"), makerPhone);
    file.setValue(QStringLiteral("installation/maker_email"), makerEmail);
    file.setValue(QStringLiteral("printing/receipt_port"), receiptPrinterPort);
    file.setValue(QStringLiteral("passwords/scrambler_start"), scrambler.start);
    file.setValue(QStringLiteral("passwords/scrambler_multiplier"), scrambler.multiplier);
    file.setValue(QStringLiteral("passwords/scrambler_addend"), scrambler.addend);
    file.setValue(QStringLiteral("exchange/host"), exchangeHost);
    file.setValue(QStringLiteral("exchange/port"), exchangePort);
    file.setValue(QStringLiteral("exchange/database"), exchangeDatabase);
    file.setValue(QStringLiteral("exchange/user"), exchangeUser);
    file.setValue(QStringLiteral("exchange/password"), exchangePassword);
    file.setValue(QStringLiteral("update/address"), updateAddress);
    file.setValue(QStringLiteral("update/public_key"), updatePublicKey);
    file.setValue(QStringLiteral("update/timeout_seconds"), updateTimeoutSeconds);
    file.setValue(QStringLiteral("private_server/buffer_pool_mb"), serverBufferPoolMegabytes);
    file.setValue(QStringLiteral("backup/safety_copies"), safetyCopiesKept);
    file.setValue(QStringLiteral("backup/folder"), backupFolder);
    file.setValue(QStringLiteral("backup/keep"), backupsKept);
    file.setValue(QStringLiteral("backup/warn_after_days"), backupWarningDays);
    // An empty CA file removes the key instead of writing an empty value.
    if (mailCaFile.isEmpty())
        file.remove(QStringLiteral("mail/ca_file"));
    else
        file.setValue(QStringLiteral("mail/ca_file"), mailCaFile);
    // sync flushes the file while the 077 mask is still set; restoring the mask first would let
    // the file be created with the process's usual mask.
    file.sync();
    ::umask(previousMask);
    // false is returned if either the write reported an error or the owner-only mode could not be
    // set.
    return file.status() == QSettings::NoError && restrictToOwner(path);
}

} // namespace quelvara
