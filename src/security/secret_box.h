#pragma once
// Secrets kept at rest on this station (the remembered login's password, the mail account's
// password): encrypted with libsodium's secretbox under a key of this user, kept in a file only
// the user can read (created on first use, and restricted again whenever found looser).
#include <QString>
#include <optional>

namespace quelvara {

class SecretBox {
public:
    // keyPath: the key file (the installation keeps it beside its settings file).
    explicit SecretBox(QString keyPath);

    // "sb1:" followed by base64 of nonce and ciphertext; empty when no key could be made.
    QString seal(const QString &secret);
    // The secret, or nothing when sealed is not a sealed text or does not open with this key.
    std::optional<QString> open(const QString &sealed);
    static bool isSealed(const QString &text);

private:
    std::optional<QByteArray> key(bool create);
    QString m_keyPath;
};

} // namespace quelvara
