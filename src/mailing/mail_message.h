#pragma once
// An e-mail message as it travels to the SMTP server (RFC 5322 and MIME): the headers with texts
// outside ASCII encoded (RFC 2047), a Date and a Message-ID, and a multipart/alternative body
// with a plain-text part and an HTML part, both UTF-8 in quoted-printable.
#include <QByteArray>
#include <QDateTime>
#include <QString>

namespace quelvara {

struct MailMessage {
    QString fromAddress; // the account that sends
    QString fromName;    // shown as the sender: the clinic's name
    QString toAddress;   // one recipient
    QString subject;
    QString plainText;
    QString html;
};

// True for an address the SMTP envelope and the headers can carry: local part "@" domain, ASCII
// only, no spaces, brackets, commas or line breaks (which could add recipients or headers).
bool isSendableAddress(const QString &address);

// A header's text as the header carries it: printable ASCII as it is, anything else as UTF-8
// encoded words ("=?UTF-8?B?...?="), each at most 75 characters, folded onto lines of their own,
// no such line longer than 76 characters; column: the characters before the text on the header's
// first line ("Subject: " is 9). Line breaks in the text become spaces.
QByteArray encodedHeaderText(const QString &text, qsizetype column = 0);

// "Name <address>" with the name encoded or quoted as needed; only the address without a name.
// An encoded name is folded as encodedHeaderText() folds it, after column characters.
QByteArray mailbox(const QString &name, const QString &address, qsizetype column = 0);

// The Date header's value: "Tue, 03 Mar 2015 09:05:00 -0300".
QByteArray rfc5322Date(const QDateTime &when);

// A new Message-ID ("<random.time@domain>"), with the domain of the sending address.
QByteArray newMessageId(const QString &fromAddress, const QDateTime &when);

// Quoted-printable of the text's UTF-8 bytes, lines ending in CRLF and at most 76 characters.
QByteArray quotedPrintable(const QString &text);

// The whole message, lines ending in CRLF, ready for the DATA command.
QByteArray composeMessage(const MailMessage &message, const QDateTime &when);

} // namespace quelvara
