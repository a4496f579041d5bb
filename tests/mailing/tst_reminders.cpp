// Reminders of tomorrow's appointments by e-mail: two stations checking at the same moment send
// each reminder once; cancelled appointments, free slots and patients without an address get
// none; a failed reminder is tried again later; the setting off sends nothing.
#include "data/connection.h"
#include "data/dm_dados.h"
#include "domain/clock.h"
#include "mailing/appointment_reminders.h"
#include "scripted_dialogs.h"
#include "smtp_test_server.h"
#include "test_database.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QSet>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTest>
#include <QThread>

using namespace quelvara;
using quelvara::test::ScriptedDialogs;
using quelvara::test::SmtpTestServer;
using quelvara::test::TestDatabase;

namespace {

const QDate Today(2015, 3, 3);
const QDate Tomorrow = Today.addDays(1);
// Thirty patients, each with an address and one appointment tomorrow, are created in initTestCase.
constexpr int Booked = 30; // tomorrow's appointments of patients with an address

} // namespace

class TstReminders : public QObject {
    Q_OBJECT

    std::unique_ptr<TestDatabase> m_db;
    QTemporaryDir m_keys;

    QString keyPath() const { return m_keys.filePath(QStringLiteral("mail.key")); }

    // Points the mail settings at the local test server with no SSL and no authentication, and
    // switches reminders on or off. It clears the subject and text, so the standard ones are used.
    // Later test functions that don't call this keep whatever the last call left, including
    // Lembrete on.
    void configure(const SmtpTestServer &server, bool on)
    {
        QVERIFY(m_db->exec(QStringLiteral("UPDATE configemail SET Host = '127.0.0.1', Porta = %1, "
                                          "Usuario = 'clinica@sorriso.com.br', Senha = '', `Ssl` = 0, Autenticacao = 0, "
                                          "Lembrete = %2, LembreteAssunto = NULL, LembreteTexto = NULL")
                               .arg(server.port())
                               .arg(on ? 1 : 0)));
    }
    // One station's check, on its own thread and connection.
    static ReminderDispatcher::Outcome check(const ConnectionSettings &database, const QString &station)
    {
        // The dispatcher gets this connection's name and runs for tomorrow's appointments as if it
        // were 18:00 today. A connection that won't open comes back as an outcome carrying an
        // error.
        ConnectionName name(QStringLiteral("estacao"));
        if (!openConnection(name.name(), database).ok())
            return {0, 0, 0, QStringLiteral("no connection")};
        return ReminderDispatcher(name.name(), station, {}, {}).run(Tomorrow, QDateTime(Today, QTime(18, 0)));
    }
    // Returns the first recipient of each message the server captured, in arrival order.
    QStringList recipients(const SmtpTestServer &server)
    {
        QStringList out;
        for (const QJsonObject &m : server.messages())
            out << m.value("rcpt_tos").toArray().first().toString();
        return out;
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_db = std::make_unique<TestDatabase>(QStringLiteral("reminders"));
        QVERIFY2(m_db->ok(), qPrintable(m_db->error()));
        QVERIFY(m_db->exec(QStringLiteral("UPDATE dados SET Nome = 'Clínica Sorriso'")));
        QVERIFY(m_db->exec(QStringLiteral("INSERT INTO especialistas (Codigo, Nome, Saude) VALUES (7, 'Dra. Ana Lúcia', 1)")));
        QStringList rows;
        // Appointments name the patient by Nome and the specialist by code 7. Patient i is booked
        // at 08:00 plus i quarters of an hour: Paciente 1 at 08:15, Paciente 3 at 08:45, Paciente
        // 30 at 15:30.
        for (int i = 1; i <= Booked; ++i) {
            QVERIFY(m_db->exec(QStringLiteral("INSERT INTO pacientes (Nome, Ativo, Email) VALUES ('Paciente %1', 1, "
                                              "'p%1@exemplo.com.br')")
                                   .arg(i)));
            rows << QStringLiteral("(7, '%1', '%2', 'Paciente %3', 'Aguardando chegada')")
                        .arg(Tomorrow.toString(Qt::ISODate))
                        .arg(QTime(8, 0).addSecs(i * 15 * 60).toString(QStringLiteral("hh:mm")))
                        .arg(i);
        }
        // None for: a patient without an address, a cancelled appointment, a missed one, a free
        // slot, an appointment of the day after tomorrow.
        QVERIFY(m_db->exec(QStringLiteral("INSERT INTO pacientes (Nome, Ativo, Email) VALUES ('Sem Endereço', 1, ''), "
                                          "('Desistiu', 1, 'desistiu@exemplo.com.br'), ('Faltou', 1, 'faltou@exemplo.com.br'), "
                                          "('Depois', 1, 'depois@exemplo.com.br')")));
        const QString t = Tomorrow.toString(Qt::ISODate);
        // Each extra row misses one condition: an empty e-mail, the status Desistente, the status
        // faltou, a free slot with no patient, and the day after tomorrow.
        rows << QStringLiteral("(7, '%1', '18:00', 'Sem Endereço', 'Aguardando chegada')").arg(t)
             << QStringLiteral("(7, '%1', '18:15', 'Desistiu', 'Desistente')").arg(t)
             << QStringLiteral("(7, '%1', '18:30', 'Faltou', 'faltou')").arg(t)
             << QStringLiteral("(7, '%1', '18:45', '', 'aguardando chegada')").arg(t)
             << QStringLiteral("(7, '%1', '09:00', 'Depois', 'Aguardando chegada')")
                    .arg(Tomorrow.addDays(1).toString(Qt::ISODate));
        QVERIFY(m_db->exec(QStringLiteral("INSERT INTO agenda (Especialista, Data, Hora, Paciente, Status) VALUES ") +
                           rows.join(QLatin1Char(','))));
    }
    void cleanupTestCase() { m_db.reset(); }

    // With Lembrete 0 the check sends nothing and writes no row to lembretes_email, so no reminder
    // is reserved either.
    void theSettingOffSendsNothing()
    {
        SmtpTestServer server;
        QVERIFY(server.start());
        configure(server, false);
        const auto outcome = check(m_db->settings(), QStringLiteral("recepcao"));
        QCOMPARE(outcome.sent, 0);
        QCOMPARE(m_db->scalar(QStringLiteral("SELECT COUNT(*) FROM lembretes_email")).toInt(), 0);
    }

    void twoStationsAtOnceSendEachReminderOnce()
    {
        SmtpTestServer::Options options;
        // A 20 ms delay for each message keeps every send open long enough for the other station's
        // sends to overlap it.
        options.delaySeconds = 0.02; // the stations' sends interleave
        SmtpTestServer server(options);
        QVERIFY(server.start());
        configure(server, true);
        const ConnectionSettings database = m_db->settings();
        ReminderDispatcher::Outcome first;
        ReminderDispatcher::Outcome second;
        // Each thread writes only its own outcome, and the main thread reads both only after
        // wait() has returned for each.
        std::unique_ptr<QThread> a(QThread::create([&] { first = check(database, QStringLiteral("recepcao@estacao1")); }));
        std::unique_ptr<QThread> b(QThread::create([&] { second = check(database, QStringLiteral("consultorio@estacao2")); }));
        a->start();
        b->start();
        QVERIFY(a->wait(120000));
        QVERIFY(b->wait(120000));
        QVERIFY2(first.error.isEmpty(), qPrintable(first.error));
        QVERIFY2(second.error.isEmpty(), qPrintable(second.error));
        qInfo("station 1 sent %d and found %d taken; station 2 sent %d and found %d taken", first.sent, first.skipped,
              second.sent, second.skipped);
        // The sent counts must add up to exactly 30, whichever station took which; skipped, logged
        // above, counts the reminders a station found already taken by the other.
        QCOMPARE(first.sent + second.sent, Booked);
        QCOMPARE(first.failed + second.failed, 0);

        QVERIFY(server.waitForMessages(Booked));
        // Waits a little past the thirtieth message, so a late duplicate would still be counted.
        QTest::qWait(200);
        const QStringList to = recipients(server);
        QCOMPARE(to.size(), Booked);
        // Thirty messages to thirty distinct addresses means no patient got two.
        QCOMPARE(QSet<QString>(to.begin(), to.end()).size(), Booked);
        for (const QString none : {"desistiu@exemplo.com.br", "faltou@exemplo.com.br", "depois@exemplo.com.br"})
            QVERIFY2(!to.contains(none), qPrintable(none));
        // Each reminder leaves one row marked sent, with the result "enviado" and one try.
        QCOMPARE(m_db->scalar(QStringLiteral("SELECT COUNT(*) FROM lembretes_email WHERE Enviado IS NOT NULL "
                                             "AND Resultado = 'enviado' AND Tentativas = 1"))
                     .toInt(),
                 Booked);

        // The message: the standard subject and text with the appointment's facts.
        for (const QJsonObject &m : server.messages()) {
            // Paciente 3 is booked at 08:45 on 04/03/2015, and the standard text must show that
            // with the specialist and the clinic name set in initTestCase.
            if (m.value("rcpt_tos").toArray().first().toString() != QLatin1String("p3@exemplo.com.br"))
                continue;
            QCOMPARE(m.value("subject").toString(), QStringLiteral("Lembrete de consulta"));
            const QString text = m.value("parts").toArray().first().toObject().value("text").toString();
            QVERIFY2(text.contains(QStringLiteral("Olá, Paciente 3.")), qPrintable(text));
            QVERIFY(text.contains(QStringLiteral("com Dra. Ana Lúcia está marcada para 04/03/2015, às 08:45.")));
            QVERIFY(text.contains(QStringLiteral("Clínica Sorriso")));
        }

        // A later check of either station finds nothing left to send.
        QCOMPARE(check(database, QStringLiteral("recepcao@estacao1")).sent, 0);
        QTest::qWait(200);
        QCOMPARE(server.messages().size(), Booked);
    }

    void aFailedReminderIsTriedAgainLater()
    {
        // The thirty earlier reminders were sent in the previous test, so only this new 19:00
        // appointment is left unsent and the refusing server sees just this one.
        QVERIFY(m_db->exec(
            QStringLiteral("INSERT INTO pacientes (Nome, Ativo, Email) VALUES ('Recusado', 1, 'recusado@exemplo.com.br')")));
        QVERIFY(m_db->exec(QStringLiteral("INSERT INTO agenda (Especialista, Data, Hora, Paciente, Status) VALUES "
                                          "(7, '%1', '19:00', 'Recusado', 'Aguardando chegada')")
                               .arg(Tomorrow.toString(Qt::ISODate))));
        // The custom subject and text use {data}, {paciente}, {hora} and {especialista}, which are
        // filled in on the retry below.
        QVERIFY(m_db->exec(QStringLiteral("UPDATE configemail SET LembreteAssunto = 'Sua consulta de {data}', "
                                          "LembreteTexto = '{paciente}: {hora} com {especialista}'")));
        {
            // The refusing server lives only inside this block, so it is destroyed before the
            // accepting one starts.
            SmtpTestServer::Options options;
            options.refuse = {QStringLiteral("recusado@exemplo.com.br")};
            SmtpTestServer refusing(options);
            QVERIFY(refusing.start());
            QVERIFY(m_db->exec(QStringLiteral("UPDATE configemail SET Porta = %1").arg(refusing.port())));
            const auto outcome = check(m_db->settings(), QStringLiteral("recepcao"));
            QCOMPARE(outcome.failed, 1);
            QCOMPARE(outcome.sent, 0);
            // The failed row keeps the error after "falhou: ".
            QVERIFY(m_db->scalar(QStringLiteral("SELECT Resultado FROM lembretes_email WHERE Paciente = 'Recusado'"))
                        .toString()
                        .startsWith(QLatin1String("falhou: ")));
            // Not again right away.
            QCOMPARE(check(m_db->settings(), QStringLiteral("recepcao")).failed, 0);
        }
        // A while later, with the address accepted, it goes out.
        QVERIFY(m_db->exec(
            QStringLiteral("UPDATE lembretes_email SET Reservado = NOW() - INTERVAL 1 HOUR WHERE Paciente = 'Recusado'")));
        // Reservado was moved an hour back just above, so the failed reminder looks as if it was
        // reserved long ago, and that lets this next check try it again.
        SmtpTestServer server;
        QVERIFY(server.start());
        QVERIFY(m_db->exec(QStringLiteral("UPDATE configemail SET Porta = %1").arg(server.port())));
        QCOMPARE(check(m_db->settings(), QStringLiteral("recepcao")).sent, 1);
        QVERIFY(server.waitForMessages(1));
        const QJsonObject m = server.messages().first();
        // {data} became 04/03/2015 and the text became "Recusado: 19:00 com Dra. Ana Lúcia";
        // Tentativas 2 counts the refused try and this one.
        QCOMPARE(m.value("subject").toString(), QStringLiteral("Sua consulta de 04/03/2015"));
        QCOMPARE(m.value("parts").toArray().first().toObject().value("text").toString().trimmed(),
                 QStringLiteral("Recusado: 19:00 com Dra. Ana Lúcia"));
        QCOMPARE(m_db->scalar(QStringLiteral("SELECT Tentativas FROM lembretes_email WHERE Paciente = 'Recusado'")).toInt(), 2);
    }

    // Runs the check the way the windows do, through AppointmentReminders over a TDmDados, with
    // the clock at 18:00 today and reminders still on from the earlier tests.
    void theStationsCheckRunsBesideTheWindows()
    {
        QVERIFY(m_db->exec(
            QStringLiteral("INSERT INTO pacientes (Nome, Ativo, Email) VALUES ('Gabriel', 1, 'gabriel@exemplo.com.br')")));
        QVERIFY(m_db->exec(QStringLiteral("INSERT INTO agenda (Especialista, Data, Hora, Paciente, Status) VALUES "
                                          "(7, '%1', '19:30', 'Gabriel', 'Aguardando chegada')")
                               .arg(Tomorrow.toString(Qt::ISODate))));
        SmtpTestServer server;
        QVERIFY(server.start());
        QVERIFY(m_db->exec(QStringLiteral("UPDATE configemail SET Porta = %1").arg(server.port())));
        ScriptedDialogs dialogs;
        FixedClock clock(QDateTime(Today, QTime(18, 0)));
        TDmDados dados(InstallationSettings::load(), dialogs, clock);
        dados.openWith(m_db->settings());
        AppointmentReminders reminders(dados);
        // checkNow refuses while no user code is set. Once one is set, it starts a check whose
        // result arrives through the checked signal.
        QVERIFY(!reminders.checkNow()); // nobody logged in yet
        dados.session().CurrentUserCode = 1;
        dados.session().CurrentUserName = QStringLiteral("Recepção");
        // The spy is attached before checkNow, so a signal sent before wait() is still caught; its
        // first argument is the number sent, 1 for Gabriel.
        QSignalSpy checked(&reminders, &AppointmentReminders::checked);
        QVERIFY(reminders.checkNow());
        QVERIFY(checked.wait(30000));
        QCOMPARE(checked.first().at(0).toInt(), 1);
        QVERIFY(server.waitForMessages(1));
        QCOMPARE(server.messages().first().value("rcpt_tos").toArray().first().toString(),
                 QStringLiteral("gabriel@exemplo.com.br"));
        // The station recorded starts with the logged-in user's name followed by "@".
        QVERIFY(m_db->scalar(QStringLiteral("SELECT Estacao FROM lembretes_email WHERE Paciente = 'Gabriel'"))
                    .toString()
                    .startsWith(QStringLiteral("Recepção@")));
    }
};

QTEST_MAIN(TstReminders)
#include "tst_reminders.moc"
