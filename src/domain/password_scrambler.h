#pragma once
// The byte-wise stream scrambler of passwords stored by earlier installations: each byte is
// XORed with the high byte of a 16-bit running key, and the key advances with the scrambled
// byte: key = (key + scrambled) * multiplier + addend (16 bits).
#include <QByteArray>
#include <QString>

namespace quelvara {

struct ScramblerKey {
    quint16 start = 981;
    quint32 multiplier = 12674;
    quint32 addend = 35891;
};

QByteArray encryptstr(const QByteArray &plain, const ScramblerKey &key = {});
QByteArray decryptstr(const QByteArray &scrambled, const ScramblerKey &key = {});

// Passwords as texts: the typed password in Windows-1252 bytes, scrambled, and read back as the
// Windows-1252 text a database column holds. At most 255 bytes are scrambled.
QString encryptstr(const QString &plain, const ScramblerKey &key = {});
QString decryptstr(const QString &scrambled, const ScramblerKey &key = {});

} // namespace quelvara
