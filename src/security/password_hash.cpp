/*
 * Wraps libsodium's Argon2id password strings. hashPassword produces the self-describing hash and
 * verifyPasswordHash checks a password against one. randomPassword draws characters uniformly from
 * a fixed alphabet. Each first makes sure sodium_init has run, which happens once per process.
 */
#include "security/password_hash.h"

#include <sodium.h>

namespace quelvara {

namespace {
bool sodiumReady()
{
    // A function-local static: sodium_init runs once, under the language's thread-safe
    // initialisation, and its result is reused.
    static const bool ready = sodium_init() >= 0;
    return ready;
}
} // namespace

QString hashPassword(const QString &password)
{
    if (!sodiumReady())
        return {};
    const QByteArray utf8 = password.toUtf8();
    // crypto_pwhash_STRBYTES includes the terminating NUL, so fromLatin1 stops at the end of the
    // hash text.
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, utf8.constData(), static_cast<unsigned long long>(utf8.size()), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        return {};
    return QString::fromLatin1(out);
}

bool isPasswordHash(const QString &stored)
{
    // Only the prefix is checked; any other stored text makes verifyPasswordHash false without
    // calling libsodium.
    return stored.startsWith(QLatin1String("$argon2id$"));
}

bool verifyPasswordHash(const QString &stored, const QString &password)
{
    if (!sodiumReady() || !isPasswordHash(stored))
        return false;
    const QByteArray hash = stored.toLatin1();
    const QByteArray utf8 = password.toUtf8();
    return crypto_pwhash_str_verify(hash.constData(), utf8.constData(), static_cast<unsigned long long>(utf8.size())) == 0;
}

QString randomPassword(int length)
{
    static const char alphabet[] = "ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz23456789";
    // The literal's terminating NUL is excluded from the count, and randombytes_uniform gives each
    // character equal chance without modulo bias.
    constexpr uint32_t size = sizeof(alphabet) - 1;
    // Runs sodium_init before the first random draw.
    sodiumReady();
    QString out;
    for (int i = 0; i < length; ++i)
        out += QLatin1Char(alphabet[randombytes_uniform(size)]);
    return out;
}

} // namespace quelvara
