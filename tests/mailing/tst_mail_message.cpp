// The e-mail message as composed and sent to a real SMTP server on loopback: whatever the subject,
// the clinic's name or an address hold — line breaks and header text included — the message carries
// exactly its own headers and the envelope exactly its one recipient; texts outside ASCII travel as
// encoded words that a mail parser reads back as written; an address that could add a header or a
// recipient is refused before anything is sent.
#include "mailing/mail_message.h"
#include "mailing/smtp_sender.h"
#include "smtp_test_server.h"

#include <QJsonArray>
#include <QRegularExpression>
#include <QTest>
#include <QTimeZone>

using namespace quelvara;
using quelvara::test::SmtpTestServer;

namespace {

const QString Account = QStringLiteral("clinica@sorriso.com.br");
const QString Recipient = QStringLiteral("ana@exemplo.com.br");
const QDateTime When(QDate(2015, 3, 3), QTime(9, 5), QTimeZone(-3 * 3600));

// The headers every message carries, in this order, and no other.
const QStringList Headers{QStringLiteral("Date"),        QStringLiteral("From"),       QStringLiteral("To"),
                          QStringLiteral("Subject"),     QStringLiteral("Message-ID"), QStringLiteral("MIME-Version"),
                          QStringLiteral("Content-Type")};

MailMessage message(const QString &fromName, const QString &subject, const QString &to = Recipient, const QString &from = Account)
{
    MailMessage m;
    m.fromAddress = from;
    m.fromName = fromName;
    m.toAddress = to;
    m.subject = subject;
    m.plainText = QStringLiteral("Bom dia.");
    m.html = QStringLiteral("<p>Bom dia.</p>");
    return m;
}

SmtpSettings settings(int port)
{
    SmtpSettings s;
    s.host = QStringLiteral("127.0.0.1");
    s.port = port;
    s.user = Account;
    s.connectTimeoutSeconds = 10;
    s.timeoutSeconds = 30;
    return s;
}

} // namespace

class TstMailMessage : public QObject {
    Q_OBJECT

    std::unique_ptr<SmtpTestServer> m_server;

    // Sends message and returns what the server's mail parser read; an empty object when the
    // message did not arrive.
    QJsonObject sendAndRead(const MailMessage &m)
    {
        const qsizetype before = m_server->messages().size();
        const SendResult sent = sendMail(settings(m_server->port()), m, When);
        if (!sent.ok) {
            qWarning("not sent: %s", qPrintable(sent.error));
            return {};
        }
        if (!m_server->waitForMessages(int(before) + 1))
            return {};
        return m_server->messages().last();
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_server = std::make_unique<SmtpTestServer>();
        QVERIFY(m_server->start());
    }
    void cleanupTestCase() { m_server.reset(); }

    // The clinic's name and the subject as typed, and as a mail parser must read them back: a
    // line break (CR, LF, CRLF, tab) is a space, never the end of a header.
    void theMessageCarriesOnlyItsOwnHeaders_data()
    {
        QTest::addColumn<QString>("fromName");
        QTest::addColumn<QString>("subject");
        QTest::addColumn<QString>("readName");
        QTest::addColumn<QString>("readSubject");

        const QString clinic = QStringLiteral("Clinica Sorriso");
        QTest::newRow("plain ASCII") << clinic << QStringLiteral("Retorno marcado") << clinic
                                     << QStringLiteral("Retorno marcado");
        QTest::newRow("CRLF and Bcc in the subject")
            << clinic << QStringLiteral("x\r\nBcc: evil@example.com") << clinic << QStringLiteral("x  Bcc: evil@example.com");
        QTest::newRow("LF and Bcc in the subject")
            << clinic << QStringLiteral("x\nBcc: evil@example.com") << clinic << QStringLiteral("x Bcc: evil@example.com");
        QTest::newRow("CR and Bcc in the subject")
            << clinic << QStringLiteral("x\rBcc: evil@example.com") << clinic << QStringLiteral("x Bcc: evil@example.com");
        QTest::newRow("a blank line in the subject (body injection)")
            << clinic << QStringLiteral("x\r\n\r\nTo: evil@example.com") << clinic << QStringLiteral("x    To: evil@example.com");
        QTest::newRow("CRLF and headers in the sender's name")
            << QStringLiteral("x\r\nBcc: evil@example.com\r\nReply-To: evil@example.com") << QStringLiteral("Aviso")
            << QStringLiteral("x  Bcc: evil@example.com  Reply-To: evil@example.com") << QStringLiteral("Aviso");
        QTest::newRow("LF and a header in the sender's name")
            << QStringLiteral("Clinica\nBcc: evil@example.com") << QStringLiteral("Aviso")
            << QStringLiteral("Clinica Bcc: evil@example.com") << QStringLiteral("Aviso");
        QTest::newRow("a sender's name closing the address itself")
            << QStringLiteral("x <evil@example.com>, \"y\"") << QStringLiteral("Aviso")
            << QStringLiteral("x <evil@example.com>, \"y\"") << QStringLiteral("Aviso");
        QTest::newRow("an encoded word typed as text")
            << QStringLiteral("=?UTF-8?B?QmNjOiBldmlsQGV4YW1wbGUuY29t?=") << QStringLiteral("=?UTF-8?Q?Bcc=3A_evil?=")
            << QStringLiteral("=?UTF-8?B?QmNjOiBldmlsQGV4YW1wbGUuY29t?=") << QStringLiteral("=?UTF-8?Q?Bcc=3A_evil?=");
        QTest::newRow("accented subject and name")
            << QStringLiteral("Clínica São José & Filhos") << QStringLiteral("Promoção de março: até 20% de desconto")
            << QStringLiteral("Clínica São José & Filhos") << QStringLiteral("Promoção de março: até 20% de desconto");
        QTest::newRow("accents and CRLF with Bcc together")
            << QStringLiteral("Clínica\r\nBcc: evil@example.com") << QStringLiteral("Promoção\r\nBcc: evil@example.com")
            << QStringLiteral("Clínica  Bcc: evil@example.com") << QStringLiteral("Promoção  Bcc: evil@example.com");
        const QString longSubject = QStringLiteral("Lembrete da consulta de manutenção do aparelho ortodôntico — "
                                                   "não se esqueça de trazer a carteirinha do convênio, a requisição "
                                                   "e os exames de imagem ☺ 😀 até sábado");
        QTest::newRow("long subject: several encoded words, a character outside the basic plane")
            << clinic << longSubject << clinic << longSubject;
        const QString longName = QStringLiteral("Clínica Odontológica São José dos Campos — Ortodontia e Implantes");
        QTest::newRow("long accented name: the address on a line of its own")
            << longName << QStringLiteral("Aviso") << longName << QStringLiteral("Aviso");
        QTest::newRow("specials in the name are quoted")
            << QStringLiteral("Sorriso, Filhos (Centro) \"Cia.\"") << QStringLiteral("Aviso")
            << QStringLiteral("Sorriso, Filhos (Centro) \"Cia.\"") << QStringLiteral("Aviso");
    }
    void theMessageCarriesOnlyItsOwnHeaders()
    {
        QFETCH(QString, fromName);
        QFETCH(QString, subject);
        QFETCH(QString, readName);
        QFETCH(QString, readSubject);

        // As composed: an ASCII header block of CRLF lines, each a header of its own or the
        // folded continuation of one, encoded words of at most 75 characters.
        const QByteArray composed = composeMessage(message(fromName, subject), When);
        const qsizetype end = composed.indexOf("\r\n\r\n");
        QVERIFY(end > 0);
        const QByteArray block = composed.left(end);
        for (const char c : block)
            QVERIFY2(uchar(c) < 0x80 && c != '\0', block.constData());
        QCOMPARE(block.count('\n'), block.count("\r\n"));
        QCOMPARE(block.count('\r'), block.count("\r\n"));
        QStringList names;
        for (const QByteArray &line : block.split('\n')) {
            const QByteArray text = line.endsWith('\r') ? line.chopped(1) : line;
            // A line that carries an encoded word is at most 76 characters long, any line 998.
            QVERIFY2(text.size() <= (text.contains("=?") ? 76 : 998), text.constData());
            if (text.startsWith(' ') || text.startsWith('\t'))
                continue;
            names << QString::fromLatin1(text.left(text.indexOf(':')));
        }
        QCOMPARE(names, Headers);
        static const QRegularExpression encodedWord(QStringLiteral("=\\?[^?]*\\?[BQbq]\\?[^?]*\\?="));
        for (auto it = encodedWord.globalMatch(QString::fromLatin1(block)); it.hasNext();)
            QVERIFY(it.next().capturedLength() <= 75);
        // Texts outside ASCII never travel as raw bytes: they are encoded words.
        const QString rawSubject = QString::fromLatin1(block.mid(block.indexOf("\r\nSubject: ")));
        if (!subject.contains(QRegularExpression(QStringLiteral("^[ -~\\r\\n\\t]*$"))))
            QVERIFY(rawSubject.startsWith(QLatin1String("\r\nSubject: =?UTF-8?B?")));

        // As sent and read back by a mail parser.
        const QJsonObject read = sendAndRead(message(fromName, subject));
        QVERIFY(!read.isEmpty());
        QStringList readNames;
        for (const QJsonValue &name : read.value(QStringLiteral("header_names")).toArray())
            readNames << name.toString();
        QCOMPARE(readNames, Headers);
        QCOMPARE(read.value(QStringLiteral("rcpt_tos")).toArray(), QJsonArray{Recipient});
        QCOMPARE(read.value(QStringLiteral("to")).toString(), Recipient);
        QCOMPARE(read.value(QStringLiteral("from_address")).toString(), Account);
        // Readers differ on the blanks between the encoded words of a name (some keep the fold's
        // blank): the words themselves must be whole.
        QCOMPARE(read.value(QStringLiteral("from_name")).toString().simplified(), readName.simplified());
        QCOMPARE(read.value(QStringLiteral("subject")).toString(), readSubject);
        QCOMPARE(read.value(QStringLiteral("defects")).toArray(), QJsonArray());
        const QJsonArray parts = read.value(QStringLiteral("parts")).toArray();
        QCOMPARE(parts.size(), 2);
        QCOMPARE(parts[0].toObject().value(QStringLiteral("text")).toString(), QStringLiteral("Bom dia."));
    }

    // An address the envelope or a header could not carry as one address is refused with the
    // program's message, and nothing reaches the server.
    void aBadAddressIsRefused_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("error");

        const auto badTo = [](const char *row, const QString &to) {
            QTest::newRow(row) << Account << to << QStringLiteral("endereço inválido: \"%1\"").arg(to);
        };
        badTo("CRLF and Bcc", QStringLiteral("x\r\nBcc: evil@example.com"));
        badTo("an address, CRLF and Bcc", QStringLiteral("ana@exemplo.com.br\r\nBcc: evil@example.com"));
        badTo("an address, LF and Bcc", QStringLiteral("ana@exemplo.com.br\nBcc: evil@example.com"));
        badTo("an address and CR", QStringLiteral("ana@exemplo.com.br\r"));
        badTo("a second SMTP command", QStringLiteral("ana@exemplo.com.br>\r\nRCPT TO:<evil@example.com"));
        badTo("the end of the data", QStringLiteral("ana@exemplo.com.br\r\n.\r\n"));
        badTo("two recipients", QStringLiteral("ana@exemplo.com.br, evil@example.com"));
        badTo("a name and an address", QStringLiteral("Ana <ana@exemplo.com.br>"));
        badTo("a space", QStringLiteral("ana maria@exemplo.com.br"));
        badTo("no domain", QStringLiteral("ana@"));
        badTo("no at sign", QStringLiteral("nao e um endereco"));
        badTo("empty", QString());
        badTo("outside ASCII", QStringLiteral("joão@exemplo.com.br"));
        const QString from = QStringLiteral("clinica@sorriso.com.br\r\nBcc: evil@example.com");
        QTest::newRow("the sender's address with CRLF and Bcc")
            << from << Recipient << QStringLiteral("endereço do remetente inválido: \"%1\"").arg(from);
    }
    void aBadAddressIsRefused()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QString, error);

        QVERIFY(!isSendableAddress(from) || !isSendableAddress(to));
        const qsizetype before = m_server->messages().size();
        const SendResult sent =
            sendMail(settings(m_server->port()), message(QStringLiteral("Clinica"), QStringLiteral("Aviso"), to, from), When);
        QVERIFY(!sent.ok);
        QCOMPARE(sent.error, error);

        // The next good message is the next to arrive: the refused one never reached the server.
        const QJsonObject next = sendAndRead(message(QStringLiteral("Clinica"), QStringLiteral("Depois")));
        QVERIFY(!next.isEmpty());
        QCOMPARE(m_server->messages().size(), before + 1);
        QCOMPARE(next.value(QStringLiteral("subject")).toString(), QStringLiteral("Depois"));
        QCOMPARE(next.value(QStringLiteral("rcpt_tos")).toArray(), QJsonArray{Recipient});
    }
};

QTEST_GUILESS_MAIN(TstMailMessage)
#include "tst_mail_message.moc"
