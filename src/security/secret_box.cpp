/*
 * Encrypts short secrets with libsodium secretbox under a per-user key file. seal fetches or
 * creates the key through key(true), draws a fresh random nonce on each call and returns prefixed
 * base64 text. open only reads an existing key through key(false), so opening never creates one,
 * and a missing or replaced key leaves every earlier sealed text unopenable. The key file is
 * narrowed to owner-only whenever it is read or written.
 */
#include "security/secret_box.h"

#include "security/owner_only.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <sodium.h>

namespace quelvara {

namespace {
// Marks the sealed format: isSealed tests for it, and open skips qstrlen(Prefix) characters before
// decoding.
constexpr auto Prefix = "sb1:";
}

SecretBox::SecretBox(QString keyPath)
    : m_keyPath(std::move(keyPath))
{
}

bool SecretBox::isSealed(const QString &text)
{
    return text.startsWith(QLatin1String(Prefix));
}

std::optional<QByteArray> SecretBox::key(bool create)
{
    // sodium_init may be called on every use; a negative result means no key, so seal returns
    // empty text and open returns nothing.
    if (sodium_init() < 0)
        return std::nullopt;
    QFile file(m_keyPath);
    if (file.open(QIODevice::ReadOnly)) {
        const QByteArray k = file.readAll();
        // A file of any other size counts as absent; with create it is replaced by a new key, and
        // texts sealed under the old content no longer open.
        if (k.size() == crypto_secretbox_KEYBYTES) {
            restrictToOwner(m_keyPath); // a key found readable by others (copied, restored) is closed again
            return k;
        }
    }
    if (!create)
        return std::nullopt;
    QByteArray k(crypto_secretbox_KEYBYTES, '\0');
    crypto_secretbox_keygen(reinterpret_cast<unsigned char *>(k.data()));
    // mkpath's result is not checked here; a folder that could not be made shows up as
    // QSaveFile::open failing.
    QDir().mkpath(QFileInfo(m_keyPath).absolutePath());
    QSaveFile out(m_keyPath);
    if (!out.open(QIODevice::WriteOnly))
        return std::nullopt;
    // Permissions are set on the save file before the key is written, and commit moves it into
    // place under the key path.
    out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    out.write(k);
    if (!out.commit())
        return std::nullopt;
    // Checks the committed file again and narrows it if it allows more than the owner.
    restrictToOwner(m_keyPath);
    return k;
}

QString SecretBox::seal(const QString &secret)
{
    const auto k = key(true);
    if (!k)
        return {};
    const QByteArray message = secret.toUtf8();
    // Layout is nonce, then MAC, then ciphertext; a 5-byte secret gives 24 + 16 + 5 = 45 bytes,
    // which is 60 base64 characters.
    QByteArray box(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + message.size(), '\0');
    auto *nonce = reinterpret_cast<unsigned char *>(box.data());
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES, reinterpret_cast<const unsigned char *>(message.constData()),
                          static_cast<unsigned long long>(message.size()), nonce,
                          reinterpret_cast<const unsigned char *>(k->constData()));
    return QLatin1String(Prefix) + QString::fromLatin1(box.toBase64());
}

std::optional<QString> SecretBox::open(const QString &sealed)
{
    if (!isSealed(sealed))
        return std::nullopt;
    const auto k = key(false);
    if (!k)
        return std::nullopt;
    // fromBase64 without strict mode skips bad characters, so malformed text shows up as a short
    // box or a failed check rather than a decoding error.
    const QByteArray box = QByteArray::fromBase64(sealed.mid(int(qstrlen(Prefix))).toLatin1());
    // A box shorter than nonce plus MAC (40 bytes) cannot hold even an empty message.
    if (box.size() < int(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES))
        return std::nullopt;
    QByteArray message(box.size() - crypto_secretbox_NONCEBYTES - crypto_secretbox_MACBYTES, '\0');
    const auto *nonce = reinterpret_cast<const unsigned char *>(box.constData());
    // The MAC is verified before anything is decrypted; a wrong key or altered text gives a
    // nonzero result, and nothing is returned.
    if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char *>(message.data()), nonce + crypto_secretbox_NONCEBYTES,
                                   static_cast<unsigned long long>(box.size() - crypto_secretbox_NONCEBYTES), nonce,
                                   reinterpret_cast<const unsigned char *>(k->constData())) != 0)
        return std::nullopt;
    return QString::fromUtf8(message);
}

} // namespace quelvara
