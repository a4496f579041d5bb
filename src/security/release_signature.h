#pragma once
// Releases of the program are published signed. The maker signs, with its Ed25519 secret key,
// the release statement
//
//     quelvara-release
//     <release date, dd/mm/yyyy>
//     <SHA-256 of the package, 64 lower-case hex digits>
//
// (each line ended by a line feed), so a signature vouches for one package *and* the date it
// is published under: an older signed package cannot be passed off as a newer release. The
// program holds the public key and installs a downloaded package only when the signature checks.
#include <QByteArray>
#include <QString>
#include <sodium.h>

namespace quelvara {

// SHA-256 of data read a piece at a time.
class Sha256 {
public:
    Sha256();
    void add(QByteArrayView bytes);
    // The digest as 64 lower-case hex digits (ends the computation).
    QByteArray hex();

private:
    crypto_hash_sha256_state m_state;
};

QByteArray releaseStatement(const QString &date, const QByteArray &sha256Hex);

// True when signatureBase64 is the Ed25519 signature of the release statement of date and
// digest under publicKeyBase64 (32 bytes). Anything malformed is false.
bool verifyRelease(const QString &publicKeyBase64, const QString &date, const QByteArray &sha256Hex,
                   const QByteArray &signatureBase64);

struct ReleaseKeys {
    QByteArray publicKey; // base64
    QByteArray secretKey; // base64 of libsodium's 64-byte secret key
};
ReleaseKeys generateReleaseKeys();
// The signature (base64) of the release statement; empty when the secret key is malformed.
QByteArray signRelease(const QByteArray &secretKeyBase64, const QString &date, const QByteArray &sha256Hex);

} // namespace quelvara
