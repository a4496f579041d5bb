#pragma once
// Password hashes as stored in especialistas.Senha: Argon2id strings ("$argon2id$..."),
// computed and verified with libsodium.
#include <QString>

namespace quelvara {

// A new Argon2id hash of password (UTF-8). Empty only when the machine runs out of memory.
QString hashPassword(const QString &password);
// True when stored is an Argon2id hash written by hashPassword.
bool isPasswordHash(const QString &stored);
// True when password matches the Argon2id hash stored.
bool verifyPasswordHash(const QString &stored, const QString &password);
// A random password of the given length from letters and digits, for generated accounts.
QString randomPassword(int length = 20);

} // namespace quelvara
