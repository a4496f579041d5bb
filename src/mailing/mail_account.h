#pragma once
// The clinic's mail account (the one row of `configemail`) as the sending code needs it, and the
// protection of its password at rest.
//
// The password lives in the shared database, which every station reads, and it must be given back
// to the mail server, so it is kept sealed (libsodium secretbox, "sb1:" + base64) under the
// clinic's mail key: a key file that the first station to save a password creates beside its
// settings file (mode 0600) and that the administrator copies to the other stations, as the
// settings file with the database account is copied. The database, its dumps and export files
// then hold no usable password. A station without the key (or with another one) cannot open the
// stored password: the e-mail window asks for it, for that sending only, and the reminders are
// left to a station that holds the key. A password stored in the clear by an earlier installation
// is still read, and sealed the next time the settings are saved.
#include "mailing/smtp_sender.h"

#include <QString>
#include <optional>

namespace quelvara {

class SqlRunner;

class MailPasswordBox {
public:
    explicit MailPasswordBox(QString keyPath);
    // The sealed form to store; empty for an empty password, nothing when no key could be made.
    std::optional<QString> seal(const QString &password) const;
    // The password of a stored value (a sealed one, or the clear text of an earlier installation);
    // nothing when it is sealed under another key.
    std::optional<QString> open(const QString &stored) const;
    static bool isSealed(const QString &stored);

private:
    QString m_keyPath;
};

struct MailAccount {
    SmtpSettings smtp;       // the password as stored, not opened (see passwordStored)
    QString passwordStored;  // configemail.Senha as it is
    QString senderName;      // dados.Nome
    bool reminders = false;  // configemail.Lembrete
    QString reminderSubject; // empty: the standard one
    QString reminderText;    // empty: the standard one
};

// Reads configemail and the clinic's name; nothing when the row cannot be read.
std::optional<MailAccount> readMailAccount(const SqlRunner &runner, QString *error = nullptr);

// The flags of configemail: a ticked box stores 1, an unticked one 0; any value but 0 (and NULL)
// counts as on, so rows written by earlier installations keep their meaning.
bool flagOn(const QVariant &stored);

} // namespace quelvara
