/*
 * Scrambles and unscrambles password bytes with a 16-bit running key, and wraps both directions
 * for texts by going through Windows-1252 bytes. Both byte functions advance the key with the
 * scrambled byte: the output when scrambling, the input when unscrambling. That shared step keeps
 * the two in lockstep, so decryptstr undoes encryptstr under the same ScramblerKey.
 */
#include "domain/password_scrambler.h"

#include "domain/form_encoding.h"

namespace quelvara {

namespace {
// Bytes past this count are dropped on both directions, so a longer input comes back shortened.
constexpr int MaximumLength = 255;
} // namespace

QByteArray encryptstr(const QByteArray &plain, const ScramblerKey &key)
{
    QByteArray out(qMin<qsizetype>(plain.size(), MaximumLength), '\0');
    quint16 running = key.start;
    for (qsizetype i = 0; i < out.size(); ++i) {
        const quint8 o = quint8(plain[i]) ^ quint8(running >> 8);
        out[i] = char(o);
        // The key advances with o, the scrambled byte just written, not the plain one; decryptstr
        // feeds the same byte, which it reads as its input.
        running = quint16((quint32(running) + o) * key.multiplier + key.addend);
    }
    return out;
}

QByteArray decryptstr(const QByteArray &scrambled, const ScramblerKey &key)
{
    QByteArray out(qMin<qsizetype>(scrambled.size(), MaximumLength), '\0');
    quint16 running = key.start;
    for (qsizetype i = 0; i < out.size(); ++i) {
        const quint8 c = quint8(scrambled[i]);
        out[i] = char(c ^ quint8(running >> 8));
        running = quint16((quint32(running) + c) * key.multiplier + key.addend);
    }
    return out;
}

// A character with no Windows-1252 byte cannot come back through this round trip unchanged; the
// result is a text so it can be stored in a text column.
QString encryptstr(const QString &plain, const ScramblerKey &key)
{
    return fromWindows1252(encryptstr(toWindows1252(plain), key));
}

QString decryptstr(const QString &scrambled, const ScramblerKey &key)
{
    return fromWindows1252(decryptstr(toWindows1252(scrambled), key));
}

} // namespace quelvara
