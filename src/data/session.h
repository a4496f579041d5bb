#pragma once
// The current-user state: set once by a successful login, read everywhere, never changed
// during a run.
#include <QString>

namespace quelvara {

struct Session {
    qint32 CurrentUserCode = 0;         // especialistas.Codigo of the logged-in row
    qint32 CurrentUserLevel = 0;        // especialistas.Nivel, 1 to 10
    QString CurrentUserName;            // especialistas.Nome (the person's full name)
    bool CurrentUserRestricted = false; // especialistas.Restrito = 1: sees only what is theirs

    bool loggedIn() const { return CurrentUserCode != 0; }
};

} // namespace quelvara
