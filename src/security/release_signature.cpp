/*
 * Computes package digests and makes and checks Ed25519 release signatures with libsodium. Sha256
 * accumulates a digest through add and finishes it once with hex. releaseStatement builds the
 * exact bytes that signRelease signs and verifyRelease checks, so both sides must pass the same
 * date text and digest. generateReleaseKeys supplies the base64 key pair whose secret half
 * signRelease takes back, and ready runs sodium_init once on first need.
 */
#include "security/release_signature.h"

namespace quelvara {

namespace {
bool ready()
{
    static const bool initialised = sodium_init() >= 0;
    return initialised;
}
} // namespace

Sha256::Sha256()
{
    // Makes sure sodium_init has run before the first hash is started.
    ready();
    crypto_hash_sha256_init(&m_state);
}

void Sha256::add(QByteArrayView bytes)
{
    crypto_hash_sha256_update(&m_state, reinterpret_cast<const unsigned char *>(bytes.data()),
                              static_cast<unsigned long long>(bytes.size()));
}

QByteArray Sha256::hex()
{
    unsigned char digest[crypto_hash_sha256_BYTES];
    // Final consumes the running state: a Sha256 yields one digest, and further add or hex calls
    // do not continue it.
    crypto_hash_sha256_final(&m_state, digest);
    return QByteArray(reinterpret_cast<const char *>(digest), sizeof digest).toHex();
}

QByteArray releaseStatement(const QString &date, const QByteArray &sha256Hex)
{
    // Only the digest is lower-cased, so upper- and lower-case hex sign alike. The date is taken
    // byte for byte, so the same day written with and without leading zeros makes two different
    // statements.
    return "quelvara-release\n" + date.toUtf8() + '\n' + sha256Hex.toLower() + '\n';
}

bool verifyRelease(const QString &publicKeyBase64, const QString &date, const QByteArray &sha256Hex,
                   const QByteArray &signatureBase64)
{
    if (!ready())
        return false;
    // Surrounding whitespace, such as a trailing newline from a key file, is trimmed before strict
    // decoding; any invalid character leaves the optional empty.
    const auto key =
        QByteArray::fromBase64Encoding(publicKeyBase64.trimmed().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    const auto signature = QByteArray::fromBase64Encoding(signatureBase64.trimmed(), QByteArray::AbortOnBase64DecodingErrors);
    // Sizes are checked before libsodium reads the buffers; only a 32-byte key and a 64-byte
    // signature are accepted.
    if (!key || !signature || (*key).size() != crypto_sign_PUBLICKEYBYTES || (*signature).size() != crypto_sign_BYTES)
        return false;
    // The statement is rebuilt from the arguments rather than carried with the signature, so a
    // signature made for one date fails for any other.
    const QByteArray statement = releaseStatement(date, sha256Hex);
    return crypto_sign_verify_detached(reinterpret_cast<const unsigned char *>((*signature).constData()),
                                       reinterpret_cast<const unsigned char *>(statement.constData()),
                                       static_cast<unsigned long long>(statement.size()),
                                       reinterpret_cast<const unsigned char *>((*key).constData())) == 0;
}

ReleaseKeys generateReleaseKeys()
{
    ready();
    unsigned char publicKey[crypto_sign_PUBLICKEYBYTES];
    unsigned char secretKey[crypto_sign_SECRETKEYBYTES];
    crypto_sign_keypair(publicKey, secretKey);
    // Both halves are returned as base64; the secret half is libsodium's 64-byte form, which holds
    // the seed followed by the public key.
    ReleaseKeys keys{QByteArray(reinterpret_cast<const char *>(publicKey), sizeof publicKey).toBase64(),
                     QByteArray(reinterpret_cast<const char *>(secretKey), sizeof secretKey).toBase64()};
    // Wipes the raw secret key on the stack; the base64 copy inside keys stays with the caller.
    sodium_memzero(secretKey, sizeof secretKey);
    return keys;
}

QByteArray signRelease(const QByteArray &secretKeyBase64, const QString &date, const QByteArray &sha256Hex)
{
    if (!ready())
        return {};
    const auto key = QByteArray::fromBase64Encoding(secretKeyBase64.trimmed(), QByteArray::AbortOnBase64DecodingErrors);
    if (!key || (*key).size() != crypto_sign_SECRETKEYBYTES)
        return {};
    const QByteArray statement = releaseStatement(date, sha256Hex);
    unsigned char signature[crypto_sign_BYTES];
    // Detached signing writes exactly crypto_sign_BYTES, so the output-length pointer is not
    // needed and nullptr is passed.
    crypto_sign_detached(signature, nullptr, reinterpret_cast<const unsigned char *>(statement.constData()),
                         static_cast<unsigned long long>(statement.size()),
                         reinterpret_cast<const unsigned char *>((*key).constData()));
    return QByteArray(reinterpret_cast<const char *>(signature), sizeof signature).toBase64();
}

} // namespace quelvara
