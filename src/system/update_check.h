#pragma once
// The update check without its windows: the release date the maker's update server publishes
// (<address>/quelvarix/mysql/update.txt, "dd/mm/yyyy"), the comparison with the installed
// release, and the download of the new release's package (atualiza.deb) with its verification.
// The package is downloaded into a temporary file beside its final place and takes that place
// only when it is complete and its Ed25519 signature (atualiza.deb.sig, see
// security/release_signature.h) checks out under the release key of the settings — or, when
// the settings hold no key, when the SHA-256 digest the server publishes (atualiza.deb.sha256)
// matches. A failed, partial, unsigned or altered download leaves nothing behind.
#include <QDate>
#include <QObject>
#include <QUrl>
#include <functional>
#include <optional>

class QNetworkAccessManager;

namespace quelvara {

class UpdateCheck : public QObject {
    Q_OBJECT
public:
    struct Settings {
        QString address;        // the update server's base address
        QString publicKey;      // Ed25519 release key (base64); empty: the published digest is enough
        int timeoutSeconds = 8; // without a byte from the server for this long, a request fails
        QString downloadFolder; // where atualiza.deb is saved
    };
    explicit UpdateCheck(Settings settings, QObject *parent = nullptr);
    ~UpdateCheck() override;

    QUrl url(const QString &file) const; // <address>/quelvarix/mysql/<file>

    // The date in update.txt; nothing when the server cannot be reached, the reply is not
    // exactly a date "dd/mm/yyyy", or anything else fails. Waits for the answer (the event loop
    // runs meanwhile).
    std::optional<QDate> publishedDate();

    // A release published on `published` is newer than what this station runs when it is later
    // than the release date recorded in the database or later than this build's own date (a
    // station still running an older build is updated even when another station has already
    // recorded the new date).
    static bool isNewer(const QDate &published, const QDate &recorded, const QDate &build);

    // What identifies the package published now, before anything large is downloaded: the
    // SHA-256 of its signature and of its published digest. Nothing when neither is published
    // (or the server cannot be reached).
    std::optional<QString> publishedFingerprint();

    struct Download {
        bool ok = false;
        bool refused = false; // it arrived whole and failed verification (not a failed transfer)
        QString file;         // the verified package (when ok)
        QString error;        // why not, for the person at the station
        QString fingerprint;  // publishedFingerprint() of what was downloaded
        QString digest;       // SHA-256 of the bytes downloaded (hex)
    };
    // Downloads and verifies the package published with `published`; progress(received, total)
    // while bytes arrive (total -1 when the server does not say).
    Download download(const QDate &published, const std::function<void(qint64, qint64)> &progress = {});

    static constexpr auto PackageFile = "atualiza.deb";

private:
    std::optional<QByteArray> fetchSmall(const QString &file, QString *error);
    static QString fingerprintOf(const std::optional<QByteArray> &signature, const std::optional<QByteArray> &digest);

    Settings m_settings;
    QNetworkAccessManager *m_network;
};

// A release this station refused (its package failed verification), remembered in the
// installation folder so that it is neither downloaded again nor announced again — until the
// maker publishes another package (another fingerprint) or another release date.
struct RefusedRelease {
    QDate date;
    QString fingerprint;
    QString digest;
    QString reason;

    static RefusedRelease load(const QString &installationFolder);
    bool save(const QString &installationFolder) const;
    bool matches(const QDate &published, const QString &publishedFingerprint) const
    {
        return date.isValid() && date == published && !fingerprint.isEmpty() && fingerprint == publishedFingerprint;
    }
    static QString path(const QString &installationFolder);
};

// Hands a verified package to the system's package installer and returns at once: pkexec runs
// apt-get to install that one file after asking for an administrator's password (the program
// itself never runs as root); without pkexec the desktop's software installer is opened on the
// file. False when neither could be started.
bool handOverToPackageInstaller(const QString &package);

} // namespace quelvara
