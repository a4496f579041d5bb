// E-mail through a real SMTP server on loopback: the message as a mail parser reads it (parts,
// encodings, headers), the connection with and without STARTTLS and AUTH, and the e-mail window's
// sending run — progress, cancelling, a refused address, a dropped connection.
#include "data/dm_dados.h"
#include "domain/clock.h"
#include "mailing/frm_emails.h"
#include "mailing/frm_progresso.h"
#include "mailing/mail_account.h"
#include "mailing/mail_run.h"
#include "scripted_dialogs.h"
#include "smtp_test_server.h"
#include "test_database.h"
#include "window_checks.h"

#include <QApplication>
#include <QJsonArray>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QTimeZone>

using namespace quelvara;
using quelvara::test::ScriptedDialogs;
using quelvara::test::SmtpTestServer;
using quelvara::test::TestDatabase;

namespace {

// Used as the SMTP user and as the envelope sender. It is also the login that the AUTH-requiring
// servers expect, so the server's login and the configured user always match.
const QString Account = QStringLiteral("clinica@sorriso.com.br");
// The password configure seals into configemail and the AUTH servers accept. The refused-login
// test gives its server a different one on purpose.
const QString Password = QStringLiteral("s3nha-secreta");

// Returns the decoded text of the first part whose content type equals type. When no part matches,
// it returns a marker instead of an empty string, so a missing part never passes for an empty one,
// as at the text/plain check below.
QString partText(const QJsonObject &message, const QString &type)
{
    for (const QJsonValue &p : message.value(QStringLiteral("parts")).toArray())
        if (p.toObject().value(QStringLiteral("type")).toString() == type)
            return p.toObject().value(QStringLiteral("text")).toString();
    // Never equals QString(), so QCOMPARE(partText(...), QString()) fails when the part is absent
    // rather than empty.
    return QStringLiteral("<no part>");
}

} // namespace

// One database, one TDmDados and one e-mail window serve every test. Each test starts its own
// SmtpTestServer on a fresh port, points configemail at it and replaces the patients, so no test
// depends on another's server or list.
class TstMailSending : public QObject {
    Q_OBJECT

    std::unique_ptr<TestDatabase> m_db;
    // Holds this station's mail key. configure seals with it and the window opens with it through
    // mailKeyPath, so both must use keyPath().
    QTemporaryDir m_keys;
    // Inputs and answers are consumed in queue order by the window's dialogs; init empties the
    // queues and the record of what was shown.
    ScriptedDialogs m_dialogs;
    // Pins the Date header: 3 March 2015 09:05 at an offset of -3 × 3600 s is read back as "Tue,
    // 03 Mar 2015 09:05:00 -0300".
    FixedClock m_clock{QDateTime(QDate(2015, 3, 3), QTime(9, 5), QTimeZone(-3 * 3600))};
    std::unique_ptr<TDmDados> m_dados;
    std::unique_ptr<TFrmEmails> m_window;

    // The key file of this station; the directory starts empty, so the first seal creates the key.
    QString keyPath() const { return m_keys.filePath(QStringLiteral("mail.key")); }

    // The clinic's account on the server, the password sealed with this station's key.
    void configure(const SmtpTestServer &server, bool tls, bool authenticate)
    {
        // The sealed form, not the password, goes into the table, so the window can send only if
        // it opens it with the same key file.
        const QString sealed = *MailPasswordBox(keyPath()).seal(Password);
        // No WHERE clause: every configemail row gets the server's port and the clinic's account,
        // with TLS and AUTH as 1 or 0.
        QVERIFY(m_db->exec(QStringLiteral("UPDATE configemail SET Host = '127.0.0.1', Porta = %1, Usuario = '%2', Senha = '%3', "
                                          "`Ssl` = %4, Autenticacao = %5")
                               .arg(server.port())
                               .arg(Account, sealed)
                               .arg(tls ? 1 : 0)
                               .arg(authenticate ? 1 : 0)));
        // With TLS the window must trust the test's own certificate as an authority, or the
        // handshake fails; without TLS the field is emptied so an earlier test's file does not
        // linger.
        m_window->caFile = tls ? server.certificate() : QString();
    }
    // Patients with addresses: "Paciente 1" .. "Paciente n", plus one without an address.
    void patients(const QStringList &addresses)
    {
        // Each test sees only its own patients, so "Paciente n" always means addresses[n-1].
        QVERIFY(m_db->exec(QStringLiteral("DELETE FROM pacientes")));
        // Inserted first and never addressed. The progress lines below never name it, which shows
        // that patients without an address are skipped rather than failed.
        QVERIFY(m_db->exec(QStringLiteral("INSERT INTO pacientes (Nome, Ativo, Email) VALUES ('Sem Endereço', 1, '')")));
        for (int i = 0; i < addresses.size(); ++i)
            QVERIFY(m_db->exec(QStringLiteral("INSERT INTO pacientes (Nome, Ativo, Email) VALUES ('Paciente %1', 1, '%2')")
                                   .arg(i + 1)
                                   .arg(addresses[i])));
    }
    // "Iniciar Envio" with a subject; waits for the run's end.
    bool send(const QString &subject, const std::function<void(int finished)> &afterEach = {})
    {
        // Queued before iniciarEnvio because the window asks for the subject through the input
        // dialog as soon as it starts.
        m_dialogs.inputs.enqueue(subject);
        m_window->iniciarEnvio();
        // No run object means nothing was started, for example when no patient has an address; the
        // caller's QVERIFY then fails at once instead of waiting 30 s.
        if (!m_window->run())
            return false;
        // Connected only after iniciarEnvio returns, so only messageFinished signals emitted while
        // the spy waits below are counted; afterEach receives a count starting at 1.
        int finished = 0;
        connect(m_window->run(), &MailRun::messageFinished, this, [&finished, afterEach] {
            if (afterEach)
                afterEach(++finished);
        });
        // runFinished is the end of the whole run, successful or not. wait returns false only if
        // it does not come within 30 s.
        QSignalSpy ended(m_window.get(), &TFrmEmails::runFinished);
        return ended.wait(30000);
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_db = std::make_unique<TestDatabase>(QStringLiteral("mail"));
        QVERIFY2(m_db->ok(), qPrintable(m_db->error()));
        QVERIFY(m_db->exec(QStringLiteral("UPDATE dados SET Nome = 'Clínica Sorriso & Filhos'")));
        // Built with the scripted dialogs and the fixed clock, so every prompt and every timestamp
        // in these tests comes from the test.
        m_dados = std::make_unique<TDmDados>(InstallationSettings::load(), m_dialogs, m_clock);
        m_dados->openWith(m_db->settings());
        // A table that failed to open would make every later test fail for an unrelated reason.
        QVERIFY(m_dados->failedTables().isEmpty());
        m_window = std::make_unique<TFrmEmails>(*m_dados, m_dialogs);
        // Must match keyPath() or the window could not open what configure sealed. The key-less
        // test swaps it and puts it back.
        m_window->mailKeyPath = keyPath();
        // Shown so the close tests can read isVisible and the progress window has a parent on
        // screen.
        m_window->show();
        // The body of every run. Its accented characters, dash and bold word are checked back in
        // the HTML part of the first test.
        m_window->editor()->setHtml(QStringLiteral("<p>Olá! A <b>Clínica</b> deseja boas festas — até 2016.</p>"));
    }
    // The window holds a reference to m_dados and m_dados to the database's connection, so they
    // are released in that order.
    void cleanupTestCase()
    {
        m_window.reset();
        m_dados.reset();
        m_db.reset();
    }
    // Queued inputs left over from a failed test would otherwise feed the next test's prompts.
    void init() { m_dialogs.clear(); }

    void theMessageIsReadAsItWasWritten()
    {
        // Default options: no STARTTLS and no AUTH, matching configure(server, false, false).
        SmtpTestServer server;
        QVERIFY(server.start());
        configure(server, false, false);
        patients({QStringLiteral("ana@exemplo.com.br")});
        QVERIFY(send(QStringLiteral("Promoção de março: clareamento com 20% de desconto — só até o dia 31, não perca!")));
        QVERIFY(server.waitForMessages(1));
        const QJsonObject m = server.messages().first();
        // mail_from is the envelope sender from MAIL FROM, and rcpt_tos the envelope recipients,
        // as the server saw them rather than as the headers claim.
        QCOMPARE(m.value("mail_from").toString(), Account);
        QCOMPARE(m.value("rcpt_tos").toArray().first().toString(), QStringLiteral("ana@exemplo.com.br"));
        QCOMPARE(m.value("subject").toString(),
                 QStringLiteral("Promoção de março: clareamento com 20% de desconto — só até o dia 31, não perca!"));
        // The clinic's name set in initTestCase, with its accent and ampersand, read back whole
        // from an encoded From header.
        QCOMPARE(m.value("from").toString(), QStringLiteral("Clínica Sorriso & Filhos <clinica@sorriso.com.br>"));
        QCOMPARE(m.value("to").toString(), QStringLiteral("ana@exemplo.com.br"));
        QCOMPARE(m.value("date").toString(), QStringLiteral("Tue, 03 Mar 2015 09:05:00 -0300"));
        // The local part is lowercase letters, digits and dots, and the domain is taken from the
        // account's address.
        QVERIFY(
            m.value("message_id").toString().contains(QRegularExpression(QStringLiteral("^<[0-9a-z.]+@sorriso\\.com\\.br>$"))));
        QCOMPARE(m.value("mime_version").toString(), QStringLiteral("1.0"));
        QCOMPARE(m.value("content_type").toString(), QStringLiteral("multipart/alternative"));
        QCOMPARE(m.value("defects").toArray().size(), 0);
        // 998 characters is the longest line a message may carry by the mail format standard; a
        // longer line would be broken by relays.
        QVERIFY(m.value("longest_line").toInt() <= 998);
        // The raw headers are ASCII: the accented texts travel as encoded words.
        const QString raw = m.value("raw_headers").toString();
        QVERIFY(raw.contains(QLatin1String("Subject: =?UTF-8?B?")));
        QVERIFY(raw.contains(QLatin1String("From: =?UTF-8?B?")));

        // Plain text first and HTML second, the order a multipart/alternative message needs for
        // readers to prefer the HTML.
        const QJsonArray parts = m.value("parts").toArray();
        QCOMPARE(parts.size(), 2);
        QCOMPARE(parts[0].toObject().value("type").toString(), QStringLiteral("text/plain"));
        QCOMPARE(parts[1].toObject().value("type").toString(), QStringLiteral("text/html"));
        for (const QJsonValue &p : parts) {
            // Both parts are UTF-8 in quoted-printable, so the accented body travels as 7-bit
            // ASCII lines.
            QCOMPARE(p.toObject().value("charset").toString(), QStringLiteral("utf-8"));
            QCOMPARE(p.toObject().value("encoding").toString(), QStringLiteral("quoted-printable"));
        }
        // The plain-text part exists (partText did not return its marker) but is empty: the run
        // sends the editor's content only as HTML.
        QCOMPARE(partText(m, QStringLiteral("text/plain")), QString());
        const QString html = partText(m, QStringLiteral("text/html"));
        // The HTML part is a whole document wrapped around the editor's fragment: a head with a
        // content-language meta, then a centred white paragraph before the typed text.
        QVERIFY(html.startsWith(QLatin1String("<html><head><meta http-equiv=\"Content-Language\" content=\"pt-br\">")));
        QVERIFY(html.contains(QStringLiteral("<body><p align=\"center\"><font color=\"#ffffff\">´</font>")));
        QVERIFY(html.contains(QStringLiteral("deseja boas festas — até 2016.")));
        QVERIFY(html.contains(QStringLiteral("Clínica")));
        QVERIFY(html.endsWith(QLatin1String("</p></body></html>")));
        // Exactly one line: the patient without an address gets none.
        QCOMPARE(m_window->progress()->lines(), QStringList{QStringLiteral("e-mail enviado com sucesso para Paciente 1")});
    }

    // All four combinations of STARTTLS and AUTH, including AUTH over a connection that was never
    // encrypted.
    void theConnection_data()
    {
        QTest::addColumn<bool>("tls");
        QTest::addColumn<bool>("authenticate");
        QTest::newRow("in the clear") << false << false;
        QTest::newRow("STARTTLS") << true << false;
        QTest::newRow("STARTTLS and AUTH") << true << true;
        QTest::newRow("AUTH without TLS") << false << true;
    }
    void theConnection()
    {
        QFETCH(bool, tls);
        QFETCH(bool, authenticate);
        SmtpTestServer::Options options;
        options.tls = tls;
        // The server demands AUTH only when it has a login, so the flags of the server and of
        // configure must agree for the send to succeed.
        if (authenticate) {
            options.login = Account;
            options.password = Password;
        }
        SmtpTestServer server(options);
        QVERIFY(server.start());
        configure(server, tls, authenticate);
        patients({QStringLiteral("bia@exemplo.com.br")});
        QVERIFY(send(QStringLiteral("Teste")));
        QCOMPARE(m_window->progress()->lines(), QStringList{QStringLiteral("e-mail enviado com sucesso para Paciente 1")});
        QVERIFY(server.waitForMessages(1));
        const QJsonObject m = server.messages().first();
        // tls is true only when the session went through STARTTLS, and login is the name that
        // authenticated, empty without AUTH.
        QCOMPARE(m.value("tls").toBool(), tls);
        QCOMPARE(m.value("login").toString(), authenticate ? Account : QString());
    }

    void aServerNotTrustedOrARefusedLoginFails()
    {
        SmtpTestServer::Options options;
        // The server wants TLS and a login, but with a password other than the one configure
        // seals, so the second attempt below must fail at AUTH.
        options.tls = true;
        options.login = Account;
        options.password = QStringLiteral("outra");
        SmtpTestServer server(options);
        QVERIFY(server.start());
        patients({QStringLiteral("caio@exemplo.com.br")});
        // The certificate is not trusted without the clinic's authority.
        configure(server, true, false);
        // configure sets caFile whenever TLS is on, so it has to be cleared afterwards.
        m_window->caFile.clear();
        // send still returns true: the run ends normally after logging the failure.
        QVERIFY(send(QStringLiteral("Teste")));
        QCOMPARE(m_window->progress()->lines(), QStringList{QStringLiteral("envio de e-mail falhou: Paciente 1")});
        QVERIFY(!m_window->progress()->log()->item(0)->toolTip().isEmpty()); // why, for whoever looks
        // Trusted, but the server takes another password.
        configure(server, true, true);
        QVERIFY(send(QStringLiteral("Teste")));
        QCOMPARE(m_window->progress()->lines(), QStringList{QStringLiteral("envio de e-mail falhou: Paciente 1")});
        // Neither attempt got a message through.
        QCOMPARE(server.messages().size(), 0);
    }

    void aStationWithoutTheMailKeyAsksForThePassword()
    {
        SmtpTestServer::Options options;
        options.login = Account;
        options.password = Password;
        SmtpTestServer server(options);
        QVERIFY(server.start());
        configure(server, false, true);
        patients({QStringLiteral("davi@exemplo.com.br")});
        // An empty directory, so no key exists at this path and the sealed password cannot be
        // opened.
        QTemporaryDir otherStation;
        m_window->mailKeyPath = otherStation.filePath(QStringLiteral("mail.key"));
        // Queued ahead of the subject that send adds, because the password prompt is the first
        // input dialog the window shows, as the checks below confirm.
        m_dialogs.inputs.enqueue(Password);
        QVERIFY(send(QStringLiteral("Teste")));
        // Put back before the checks, so later tests seal and open with the same key.
        m_window->mailKeyPath = keyPath();
        QCOMPARE(m_dialogs.shown.first().kind, QStringLiteral("input"));
        QVERIFY(m_dialogs.shown.first().text.contains(QLatin1String("senha")));
        // The message arrives only if the typed password passed the server's AUTH.
        QVERIFY(server.waitForMessages(1));
    }

    void cancellingAfterTheSecondOfFive()
    {
        SmtpTestServer server;
        QVERIFY(server.start());
        configure(server, false, false);
        patients({"e1@exemplo.com.br", "e2@exemplo.com.br", "e3@exemplo.com.br", "e4@exemplo.com.br", "e5@exemplo.com.br"});
        // Starts true so the check after the run fails if the second message never finished and
        // the slot never ran.
        bool closedWhileSending = true;
        // The subject box cancelled: an empty subject.
        m_dialogs.inputs.enqueue(std::nullopt);
        m_window->iniciarEnvio();
        QVERIFY(m_window->run());
        int finished = 0;
        // After the second message, the slot tries to close the window, records whether it stayed
        // open, queues a yes for the confirmation and presses cancel. The remaining three messages
        // must then never be sent.
        connect(m_window->run(), &MailRun::messageFinished, this, [&] {
            if (++finished != 2)
                return;
            // Closing is refused while sending.
            m_window->close();
            closedWhileSending = !m_window->isVisible();
            // Queued before the click because the confirmation question is asked from within the
            // click.
            m_dialogs.answers.enqueue(true);
            m_window->progress()->cancelButton()->click();
        });
        QSignalSpy ended(m_window.get(), &TFrmEmails::runFinished);
        QVERIFY(ended.wait(30000));
        QVERIFY(!closedWhileSending);
        QCOMPARE(m_dialogs.questions(), QStringList{QStringLiteral("confirma o cancelamento do envio?")});
        QCOMPARE(m_window->progress()->lines(), (QStringList{QStringLiteral("e-mail enviado com sucesso para Paciente 1"),
                                                             QStringLiteral("e-mail enviado com sucesso para Paciente 2")}));
        // The counter stops where the run was cancelled: 2 of 5.
        QCOMPARE(m_window->progress()->counterLabel()->text(), QStringLiteral("2/5"));
        QVERIFY(m_window->progress()->isVisible()); // stays open with its log
        if (const QString shots = qEnvironmentVariable("QUELVARA_SCREENSHOT_DIR"); !shots.isEmpty()) {
            m_window->grab().save(shots + QStringLiteral("/emails.png"));
            m_window->progress()->grab().save(shots + QStringLiteral("/progresso.png"));
        }
        QVERIFY(server.waitForMessages(2));
        // Gives a third message that the cancel failed to stop time to reach the server before the
        // count is checked.
        QTest::qWait(200);
        QCOMPARE(server.messages().size(), 2);
        QCOMPARE(server.messages().first().value("subject").toString(), QString());
        QVERIFY(!m_window->sending());
        // Once the run is over the window closes.
        m_window->close();
        QVERIFY(!m_window->isVisible());
        // Shown again because the following tests reuse this window.
        m_window->show();
    }

    void threeMessagesMoveTheBarTo33_67And100()
    {
        SmtpTestServer server;
        QVERIFY(server.start());
        configure(server, false, false);
        patients({"f1@exemplo.com.br", "f2@exemplo.com.br", "f3@exemplo.com.br"});
        // Driven by hand like send(), but without its waiting, so the slot below can read the
        // widgets at each message.
        m_dialogs.inputs.enqueue(QStringLiteral("Teste"));
        m_window->iniciarEnvio();
        QList<int> bars;
        QStringList counters;
        // The slot reads the bar and counter when each message finishes, so they must already be
        // updated by the time the signal comes.
        connect(m_window->run(), &MailRun::messageFinished, this, [&] {
            bars << m_window->progress()->bar()->value();
            counters << m_window->progress()->counterLabel()->text();
        });
        QSignalSpy ended(m_window.get(), &TFrmEmails::runFinished);
        QVERIFY(ended.wait(30000));
        // 1/3 is 33.3 %, shown as 33; 2/3 is 66.7 %, shown as 67; 3/3 is 100.
        QCOMPARE(bars, (QList<int>{33, 67, 100}));
        QCOMPARE(counters, (QStringList{"1/3", "2/3", "3/3"}));
        QVERIFY(m_window->progress()->bar()->orientation() == Qt::Vertical);
        const QStringList faults = quelvara::test::layoutFaults(m_window->progress());
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    }

    void theBarsPosition_data()
    {
        QTest::addColumn<int>("counter");
        QTest::addColumn<int>("total");
        QTest::addColumn<int>("percent");
        QTest::newRow("1 of 3") << 1 << 3 << 33;
        QTest::newRow("2 of 3") << 2 << 3 << 67;
        // 1 of 8 is 12.5 %: the half goes to the even 12. For 3 of 8, 37.5 % goes to the even 38.
        QTest::newRow("a half rounds to even, down") << 1 << 8 << 12;
        QTest::newRow("a half rounds to even, up") << 3 << 8 << 38;
        QTest::newRow("the last") << 7 << 7 << 100;
    }
    void theBarsPosition()
    {
        QFETCH(int, counter);
        QFETCH(int, total);
        QFETCH(int, percent);
        QCOMPARE(MailRun::percent(counter, total), percent);
    }

    void aRefusedAddressAndADroppedConnectionAreLoggedAndTheRunGoesOn()
    {
        SmtpTestServer::Options options;
        // The server answers RCPT for this address with 550, while the next address gets its
        // connection closed at RCPT.
        options.refuse = {QStringLiteral("recusado@exemplo.com.br")};
        options.drop = {QStringLiteral("queda@exemplo.com.br")};
        SmtpTestServer server(options);
        QVERIFY(server.start());
        configure(server, false, false);
        // The fifth entry is no address, so it fails in the program before any connection, which
        // is why only two messages reach the server.
        patients(
            {"g1@exemplo.com.br", "recusado@exemplo.com.br", "queda@exemplo.com.br", "g4@exemplo.com.br", "nao e um endereco"});
        QVERIFY(send(QStringLiteral("Teste")));
        // Each failure is logged in its place and the run goes on: the fourth message succeeds
        // even after the third's connection was dropped.
        QCOMPARE(m_window->progress()->lines(), (QStringList{QStringLiteral("e-mail enviado com sucesso para Paciente 1"),
                                                             QStringLiteral("envio de e-mail falhou: Paciente 2"),
                                                             QStringLiteral("envio de e-mail falhou: Paciente 3"),
                                                             QStringLiteral("e-mail enviado com sucesso para Paciente 4"),
                                                             QStringLiteral("envio de e-mail falhou: Paciente 5")}));
        // The tooltip of the refused patient's line carries the server's 550 reply.
        QVERIFY(m_window->progress()->log()->item(1)->toolTip().contains(QLatin1String("550")));
        QVERIFY(server.waitForMessages(2));
        QCOMPARE(server.messages().size(), 2);
    }

    void nobodyWithAnAddressSendsNothingAndShowsNoProgress()
    {
        // Hidden first so a progress window left visible by an earlier test cannot hide a wrongly
        // shown one.
        m_window->progress()->hide();
        // Leaves only the patient without an address.
        patients({});
        // No subject is queued: the check below that no dialog was shown proves the subject is not
        // even asked for.
        m_window->iniciarEnvio();
        QVERIFY(!m_window->progress()->isVisible());
        QVERIFY(m_dialogs.shown.isEmpty());
        QVERIFY(!m_window->sending());
    }
};

// A full application object, not a GUI-less one, because the windows are shown and grabbed.
QTEST_MAIN(TstMailSending)
#include "tst_mail_sending.moc"
