/*
 * Reads the clinic's mail account from configemail and the sender's name from dados. It also seals
 * and opens the account's password with SecretBox under the key file path it is given.
 */
#include "mailing/mail_account.h"

#include "data/sql_runner.h"
#include "security/secret_box.h"

#include <QSqlQuery>
#include <QVariant>

namespace quelvara {

MailPasswordBox::MailPasswordBox(QString keyPath)
    : m_keyPath(std::move(keyPath))
{
}

bool MailPasswordBox::isSealed(const QString &stored)
{
    return SecretBox::isSealed(stored);
}

std::optional<QString> MailPasswordBox::seal(const QString &password) const
{
    // An empty password is stored as empty text, never sealed.
    if (password.isEmpty())
        return QString();
    const QString sealed = SecretBox(m_keyPath).seal(password);
    // An empty result from SecretBox means no key was available; it becomes nullopt so that
    // callers can tell it apart from an empty password.
    if (sealed.isEmpty())
        return std::nullopt;
    return sealed;
}

std::optional<QString> MailPasswordBox::open(const QString &stored) const
{
    // A value that is not in sealed form is taken as clear text and returned unchanged.
    if (!isSealed(stored))
        return stored;
    return SecretBox(m_keyPath).open(stored);
}

bool flagOn(const QVariant &stored)
{
    // NULL counts as off, and so does 0 or text that does not read as a number; 1 or 2 count as
    // on.
    return !stored.isNull() && stored.toInt() != 0;
}

std::optional<MailAccount> readMailAccount(const SqlRunner &runner, QString *error)
{
    auto q = runner.run(QStringLiteral("SELECT `Host`, `Porta`, `Usuario`, `Senha`, `Ssl`, `Autenticacao`, `Lembrete`, "
                                       "`LembreteAssunto`, `LembreteTexto` FROM `configemail` LIMIT 1"),
                        {}, error);
    if (!q || !q->next()) {
        // Any error the runner already set is kept; otherwise the message explains the missing
        // row.
        if (error && error->isEmpty())
            *error = QStringLiteral("configemail sem linha");
        return std::nullopt;
    }
    MailAccount account;
    account.smtp.host = q->value(0).toString().trimmed();
    account.smtp.port = q->value(1).toInt();
    account.smtp.user = q->value(2).toString().trimmed();
    account.passwordStored = q->value(3).toString();
    account.smtp.tls = flagOn(q->value(4));
    account.smtp.authenticate = flagOn(q->value(5));
    account.reminders = flagOn(q->value(6));
    account.reminderSubject = q->value(7).toString();
    account.reminderText = q->value(8).toString();
    // The sender name is optional: if this query fails or finds no row, senderName stays empty and
    // the account is still returned.
    if (auto clinic = runner.run(QStringLiteral("SELECT `Nome` FROM `dados` ORDER BY `Codigo` LIMIT 1"));
        clinic && clinic->next())
        account.senderName = clinic->value(0).toString();
    return account;
}

} // namespace quelvara
