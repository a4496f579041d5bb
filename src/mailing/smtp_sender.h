#pragma once
// Sends one message to the clinic's SMTP server through libcurl: one connection per message,
// TLS when asked (implicit on port 465, STARTTLS required on any other port; TLS 1.2 or later,
// the server's certificate and name checked), the account's login when asked (SMTP AUTH).
// Blocking: it runs on a thread of its own, never on the one that draws the windows.
#include "mailing/mail_message.h"

#include <QString>

namespace quelvara {

struct SmtpSettings {
    QString host;
    int port = 25;
    QString user; // also the sender's address
    QString password;
    bool tls = false;
    bool authenticate = false;
    QString caFile; // more certificate authorities to trust, besides the system's
    int connectTimeoutSeconds = 30;
    int timeoutSeconds = 120; // the whole conversation of one message
};

struct SendResult {
    bool ok = false;
    QString error; // what went wrong, for the log; empty when sent

    static SendResult failed(const QString &why) { return {false, why}; }
};

// A host name or address the SMTP URL can carry as it is (no scheme, path, user or spaces).
bool isValidMailHost(const QString &host);

// Sends message to its recipient; the date is that of the message's Date header.
SendResult sendMail(const SmtpSettings &settings, const MailMessage &message, const QDateTime &when);

} // namespace quelvara
