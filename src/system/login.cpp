/*
 * Checks a typed login against the especialistas table and sets up what an accepted login starts
 * with. authenticate runs one parameterised query, tells a server that does not answer apart from
 * other failures, and accepts either a hash or a scrambled password, rewriting the scrambled one
 * as a hash. loginFailureText words those failures. beginSession copies the session into the data
 * module, narrows especialistas to specialists and rewrites TblStatus, whose final filter hides
 * the current user's own row.
 */
#include "system/login.h"

#include "data/build_info.h"
#include "data/dm_dados.h"
#include "domain/clock.h"
#include "security/password_hash.h"
#include "widgets/dialog_service.h"

namespace quelvara {

QString mainWindowCaption()
{
    return QStringLiteral("Quelvara Profissional - Versão ") + versionText() + QStringLiteral(" - Compilação de ") +
           buildDateText();
}

LoginResult authenticate(TDmDados &dados, const QString &login, const QString &password, const ScramblerKey &scrambler)
{
    LoginResult result;
    // Either field empty ends here without a query, leaving the default outcome Incomplete and an
    // empty session.
    if (login.isEmpty() || password.isEmpty())
        return result;
    QString error;
    auto q = dados.runner().run(QStringLiteral("SELECT `Codigo`, `Nome`, `Nivel`, `Restrito`, `Senha` FROM `especialistas` "
                                               "WHERE `Usuario` = ? ORDER BY `Nome`, `Codigo` LIMIT 1"),
                                {login}, &error);
    // No query object means the look-up failed. Unreachable and OutcomeUnknown count as the server
    // being down; any other failure is a database error that carries the server's text.
    if (!q) {
        const SqlRunner::Failure why = dados.runner().lastFailure();
        result.outcome = why == SqlRunner::Failure::Unreachable || why == SqlRunner::Failure::OutcomeUnknown
                             ? LoginOutcome::ServerDown
                             : LoginOutcome::DatabaseError;
        result.error = error;
        return result;
    }
    // No row means no user has this login. The ORDER BY with LIMIT 1 fixes which row is used when
    // several share the login.
    if (!q->next()) {
        result.outcome = LoginOutcome::UnknownUser;
        return result;
    }
    const qlonglong code = q->value(0).toLongLong();
    const QString stored = q->value(4).toString();
    bool matches = false;
    bool rehash = false;
    // A value that isPasswordHash recognises is verified as a hash. Anything else is taken as
    // scrambled, and an empty scrambled value never matches.
    if (isPasswordHash(stored)) {
        matches = verifyPasswordHash(stored, password);
    } else {
        // Scrambled by an earlier installation: compared byte for byte after scrambling.
        matches = !stored.isEmpty() && encryptstr(password, scrambler) == stored;
        // Only a scrambled password that matched is rewritten below.
        rehash = matches;
    }
    if (!matches) {
        result.outcome = LoginOutcome::WrongPassword;
        return result;
    }
    // The session comes from the same row: column 1 is the name, 2 the level and 3 the restricted
    // flag, which counts only when it equals 1.
    result.outcome = LoginOutcome::Accepted;
    result.session.CurrentUserCode = qint32(code);
    result.session.CurrentUserName = q->value(1).toString();
    result.session.CurrentUserLevel = q->value(2).toInt();
    result.session.CurrentUserRestricted = q->value(3).toInt() == 1;
    if (rehash) {
        // A technical change of how the same password is kept: not a save of the user's row.
        const QString hash = hashPassword(password);
        // An empty hash skips the rewrite, and the UPDATE's outcome is not checked. Either way the
        // login stays accepted, and a failed rewrite leaves the scrambled value in place.
        if (!hash.isEmpty())
            dados.runner().run(QStringLiteral("UPDATE `especialistas` SET `Senha` = ? WHERE `Codigo` = ?"), {hash, code});
    }
    return result;
}

// Only ServerDown gets its own sentence. Every other outcome gets the database sentence followed
// by result.error, which authenticate fills only for DatabaseError.
QString loginFailureText(const LoginResult &result)
{
    if (result.outcome == LoginOutcome::ServerDown)
        return QStringLiteral("o servidor de banco de dados não responde; verifique se ele está ligado e acessível e tente "
                              "novamente");
    return QStringLiteral("não foi possível consultar os usuários no banco de dados: ") + result.error;
}

// Works on whichever row of TblEspecialistas is current. An empty hash, or a failed edit or
// setValue, returns false before posting. A failed post cancels the edit.
bool storePassword(TDmDados &dados, const QString &password)
{
    TableObject &users = dados.TblEspecialistas();
    const QString hash = hashPassword(password);
    if (hash.isEmpty() || !users.edit() || !users.setValue(QStringLiteral("Senha"), hash))
        return false;
    if (users.post())
        return true;
    users.cancel();
    return false;
}

void restrictToSpecialists(TDmDados &dados)
{
    dados.TblEspecialistas().setFilter(Filter::equals(QStringLiteral("Saude"), 1));
}

void beginSession(TDmDados &dados, DialogService &dialogs, const Session &session)
{
    dados.session() = session;
    restrictToSpecialists(dados);

    TableObject &presence = dados.TblStatus();
    const QDate today = dados.clock().today();
    // The filter is cleared first so that first() and the removals see every row, not only the
    // other users' rows kept by an earlier session's filter.
    presence.clearFilter();
    if (presence.first() && presence.hasCurrentRow()) {
        const QDate first = presence.value(QStringLiteral("Data")).toDate();
        // An invalid date counts as old too. The loop stops when no row is current or when a
        // removal fails for any reason other than DeletedElsewhere.
        if (!first.isValid() || first <= today)
            // A row another station removed meanwhile is simply gone: the others are still removed.
            while (presence.hasCurrentRow() &&
                   (presence.remove() || presence.failure() == TableObject::Failure::DeletedElsewhere)) {
            }
    }
    // This user's row is added whether or not the old rows were removed. A failed post cancels the
    // insert.
    if (presence.insert()) {
        presence.setValue(QStringLiteral("Usuario"), session.CurrentUserName);
        presence.setValue(QStringLiteral("Data"), today);
        if (!presence.post())
            presence.cancel();
    }
    // A failure here only shows a message; the session has already begun.
    if (!presence.setFilter(Filter::notEquals(QStringLiteral("Usuario"), session.CurrentUserName)))
        dialogs.message(QStringLiteral("não consegui inicializar o bate papo!"));
}

} // namespace quelvara
