#pragma once
// The rules of logging in, apart from the login window: who the typed login is, whether the
// password matches, and what a successful login starts (the specialists restriction and the
// presence table). Passwords are Argon2id hashes; a password still scrambled by an earlier
// installation matches through the scrambler and is rehashed at once.
#include "data/session.h"
#include "domain/password_scrambler.h"

#include <QString>

namespace quelvara {

class DialogService;
class TDmDados;

enum class LoginOutcome { Incomplete, UnknownUser, WrongPassword, ServerDown, DatabaseError, Accepted };

struct LoginResult {
    LoginOutcome outcome = LoginOutcome::Incomplete;
    Session session; // filled when accepted
    QString error;   // the server's message (DatabaseError)
};

// What the login window says when the users cannot be read: the server does not answer, or
// it refused the look-up.
QString loginFailureText(const LoginResult &result);

// The first user, in name order and whatever the specialists table's current filter, whose
// login equals the typed one (ignoring case); then the password, compared exactly. A server that
// does not answer (or fails the look-up) is told apart from a login that does not exist.
LoginResult authenticate(TDmDados &dados, const QString &login, const QString &password, const ScramblerKey &scrambler);

// What follows an accepted login: the current-user state, especialistas restricted to the
// specialists (Saude = 1), and the presence table — cleared when its first row is from today
// or earlier, this user's row inserted, the table restricted to the other users ("não consegui
// inicializar o bate papo!" when that restriction fails; the login goes on).
void beginSession(TDmDados &dados, DialogService &dialogs, const Session &session);

// Stores a new password (Argon2id) for the current row of especialistas, through the table
// object so the change is logged. False when the row cannot be saved.
bool storePassword(TDmDados &dados, const QString &password);

// The filter that lists only the specialists.
void restrictToSpecialists(TDmDados &dados);

// The main window's caption: "Quelvara Profissional - Versão <version> - Compilação de <date>".
QString mainWindowCaption();

} // namespace quelvara
