#pragma once
// The installation's settings file: the database account, the database port and the other
// per-installation values that are not kept in the database. The file holds a password, so it
// is kept readable by its owner only (mode 0600).
#include "domain/password_scrambler.h"
#include "security/owner_only.h"

#include <QString>

namespace quelvara {

class InstallationSettings {
public:
    // The settings file in use: $QUELVARA_CONFIG when set, else ~/.config/quelvara/quelvara.conf.
    static QString defaultPath();

    // Reads the file at path (missing file: all defaults). A file readable by others is
    // tightened to 0600 on the way.
    static InstallationSettings load(const QString &path = defaultPath());
    // Writes every value back (creating the folder), mode 0600. Returns false on failure.
    bool save() const;

    QString path;
    QString databaseUser = QStringLiteral("root");
    QString databasePassword; // empty by default
    int databasePort = 3306;
    QString databaseName = QStringLiteral("quelvarix");
    // Where the installation keeps its files (campos.properties, the remembered login, the
    // manual, backup.sh, downloads); default: the user's data folder.
    QString installationFolder;
    // Where the attachment volumes are kept ("anexos" and "AnexosRecuperados" under it); empty:
    // the installation folder. A folder shared by the stations lets each open the others' files.
    QString attachmentsFolder;
    // The maker's web address (start-up error summary, "Sobre"), support phone and e-mail.
    QString makerAddress = QStringLiteral("https://www.tormalin.com.br");
    QString makerPhone = QStringLiteral("(11) 4002-8922");
    QString makerEmail = QStringLiteral("suporte@tormalin.com.br");
    // The device or file the 40-column receipt is written to ("/dev/usb/lp0"); offered as the
    // printer port of direct printing. Empty: the port is asked with "lpt1" as the suggestion.
    QString receiptPrinterPort;
    // The scrambler of passwords stored by earlier installations (the same on every station).
    ScramblerKey scrambler;
    // The connection of the record import and export ("Importação / Exportação"), the station's
    // own: an empty value (a port of 0) takes the data module's.
    QString exchangeHost;
    int exchangePort = 0;
    QString exchangeDatabase;
    QString exchangeUser;
    QString exchangePassword;
    // The maker's update server (its base address; the release lies under /quelvarix/mysql/; no
    // address, no check) and the public key (Ed25519, base64) its releases are signed with. An
    // empty key accepts a release whose published SHA-256 digest matches instead. Both default
    // to the values the release was built with.
    QString updateAddress = builtInUpdateAddress();
    QString updatePublicKey = builtInUpdatePublicKey();
    // The seconds the update check waits for the update server before it gives up.
    int updateTimeoutSeconds = 5;

    // How many safety copies (taken before restores and updates, in the installation folder's
    // backup/ folder) are kept; the oldest go. 0 keeps them all.
    int safetyCopiesKept = 5;
    // The scheduled backup (quelvara-admin backup without a FILE, the nightly timer): the folder
    // it writes into (empty: the installation folder's backups/), how many of its files are kept,
    // and after how many days without a good backup the users allowed to back up are warned at
    // login.
    QString backupFolder;
    int backupsKept = 14;
    int backupWarningDays = 3;

    static QString builtInUpdateAddress();
    static QString builtInUpdatePublicKey();

    // The memory of the private database server's buffer pool, in megabytes: the share of the
    // machine's memory the server may keep the clinic's rows in. 0: a quarter of the machine's
    // memory (PrivateServer::bufferPoolMegabytes).
    int serverBufferPoolMegabytes = 0;

    // Certificate authorities (a PEM file) this station trusts for the clinic's mail server besides
    // the system's own: a server with a certificate of the clinic's own. Empty: the system's only.
    QString mailCaFile;

    static QString defaultInstallationFolder();
    // The key file of this user's secrets at rest, beside the settings file in use.
    static QString secretKeyPath();
    // The clinic's mail key, beside the settings file: it seals the mail account's password kept in
    // the shared database, so every station that sends mail without asking for the password holds
    // a copy of the same file (mode 0600).
    static QString mailKeyPath();
};

} // namespace quelvara
