// The start-of-day routine on a fixed day (3 March 2015): active, inactive and pending patients,
// unique names, the cash-book tidy, its audit lines (only for what changed), a failure part-way
// that changes nothing, a deadlock tried again, two stations starting at once, and other
// stations working meanwhile without waiting for the routine. One database
// for every case, its rows emptied before each.
#include "data/dm_dados.h"
#include "domain/clock.h"
#include "scripted_dialogs.h"
#include "system/patient_upkeep.h"
#include "system/start_of_day.h"
#include "test_database.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <QThread>

#include <atomic>
#include <thread>

using namespace quelvara;
using quelvara::test::ScriptedDialogs;
using quelvara::test::TestDatabase;

namespace {
const QDate Today(2015, 3, 3);
constexpr int None = 100000; // no appointment / no instalment
QString sql(QString text)
{
    return text.replace(QLatin1Char('\''), QStringLiteral("''"));
}
QString daysAgo(int days)
{
    return Today.addDays(-days).toString(Qt::ISODate);
}

// Another station: a connection of its own, on a thread of its own, running body.
class OtherStation {
public:
    OtherStation(const ConnectionSettings &settings, std::function<void(QSqlDatabase &)> body)
        : m_thread([settings, body = std::move(body)] {
            const ConnectionName name(QStringLiteral("outra-estacao"));
            if (!openConnection(name.name(), settings).ok())
                return;
            QSqlDatabase db = QSqlDatabase::database(name.name());
            body(db);
        })
    {
    }
    ~OtherStation() { join(); }
    void join()
    {
        if (m_thread.joinable())
            m_thread.join();
    }

private:
    std::thread m_thread;
};

bool waitFor(const std::function<bool()> &condition, int ms = 30000)
{
    const QDeadlineTimer deadline(ms);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(20);
    }
    return true;
}
} // namespace

class TstStartOfDay : public QObject {
    Q_OBJECT

    ScriptedDialogs m_dialogs;
    FixedClock m_clock{QDateTime(Today, QTime(7, 30))};
    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<TDmDados> m_dados;

    void setManagement(bool on) { m_db->exec(QStringLiteral("UPDATE configuracoes SET ManipulaInativos = %1").arg(on ? 1 : 0)); }
    // Patient with its registration day, last appointment and (optionally) one instalment.
    void patient(int code, const QString &name, int registeredDaysAgo, int appointmentDaysAgo = None,
                 int instalmentDueDaysAgo = None, int paid = 0, int ativo = 1, int pendente = 0)
    {
        m_db->exec(QStringLiteral("INSERT INTO pacientes (Codigo, Nome, Endereco, Cadastro, Ativo, Pendente, Cpf) VALUES (%1, "
                                  "'%2', 'Rua %1', '%3', %4, %5, '111.222.333-%6')")
                       .arg(code)
                       .arg(sql(name), daysAgo(registeredDaysAgo))
                       .arg(ativo)
                       .arg(pendente)
                       .arg(code, 2, 10, QLatin1Char('0')));
        if (appointmentDaysAgo != None)
            m_db->exec(QStringLiteral(
                           "INSERT INTO agenda (Especialista, Data, Hora, Convenio, Paciente) VALUES (1, '%1', '08:00', 1, '%2')")
                           .arg(daysAgo(appointmentDaysAgo), sql(name)));
        if (instalmentDueDaysAgo != None) {
            m_db->exec(
                QStringLiteral("INSERT INTO tratamentos (Codigo, Paciente, Tratamento) VALUES (%1, %1, 'Canal')").arg(code));
            m_db->exec(QStringLiteral("INSERT INTO parcelas (Tratamento, Vencimento, Valor, Pago) VALUES (%1, '%2', 100, %3)")
                           .arg(code)
                           .arg(daysAgo(instalmentDueDaysAgo))
                           .arg(paid));
        }
    }
    QString flags(int code)
    {
        return m_db
            ->scalar(QStringLiteral("SELECT CONCAT(COALESCE(Ativo, 'null'), '/', COALESCE(Pendente, 'null')) FROM pacientes "
                                    "WHERE Codigo = %1")
                         .arg(code))
            .toString();
    }
    QString names()
    {
        return m_db->scalar(QStringLiteral("SELECT GROUP_CONCAT(Nome ORDER BY Codigo SEPARATOR '|') FROM pacientes")).toString();
    }
    // The routine's lines: "code:first value:second value", in the order written.
    QString lines()
    {
        return m_db
            ->scalar(QStringLiteral("SELECT GROUP_CONCAT(CONCAT(Referencia, ':', Campo1, ':', Campo2) ORDER BY Codigo SEPARATOR "
                                    "' | ') FROM log WHERE Tabela = 'TblPacientes' AND Operacao = 'salvar' AND Usuario = "
                                    "'Recepção' AND Data = '2015-03-03' AND Hora = '07:30:00'"))
            .toString();
    }
    int lineCount() { return m_db->scalar(QStringLiteral("SELECT COUNT(*) FROM log")).toInt(); }

private Q_SLOTS:
    void initTestCase()
    {
        m_db = std::make_unique<TestDatabase>(QStringLiteral("startofday"));
        QVERIFY2(m_db->ok(), qPrintable(m_db->error()));
        m_db->exec(QStringLiteral("UPDATE config SET Inativos = 90, Pendentes = 5"));
        m_dados = std::make_unique<TDmDados>(InstallationSettings::load(), m_dialogs, m_clock);
        m_dados->openWith(m_db->settings());
        m_dados->session().CurrentUserName = QStringLiteral("Recepção");
    }
    void cleanupTestCase()
    {
        m_dados.reset();
        m_db.reset();
    }
    void init()
    {
        m_dialogs.clear();
        for (const char *table : {"pacientes", "agenda", "tratamentos", "parcelas", "financeiro", "log"})
            m_db->exec(QStringLiteral("TRUNCATE TABLE %1").arg(QLatin1String(table)));
        setManagement(true);
    }

    void activeInactiveAndPending_data()
    {
        QTest::addColumn<int>("registered");
        QTest::addColumn<int>("appointment");
        QTest::addColumn<int>("instalment");
        QTest::addColumn<int>("paid");
        QTest::addColumn<int>("pendingBefore");
        QTest::addColumn<QString>("flags"); // Ativo/Pendente after
        QTest::newRow("last appointment 91 days ago, registered 40 days ago") << 40 << 91 << None << 0 << 0 << "0/0";
        QTest::newRow("appointment 90 days ago") << 400 << 90 << None << 0 << 0 << "1/0";
        QTest::newRow("appointment next week") << 400 << -7 << None << 0 << 0 << "1/0";
        QTest::newRow("registered 29 days ago, no appointment") << 29 << None << None << 0 << 0 << "1/0";
        QTest::newRow("registered 30 days ago") << 30 << None << None << 0 << 0 << "1/0";
        QTest::newRow("registered 31 days ago") << 31 << None << None << 0 << 0 << "0/0";
        QTest::newRow("paid instalment due 10 days ago") << 400 << None << 10 << 1 << 0 << "0/1";
        QTest::newRow("instalment due 5 days ago") << 400 << None << 5 << 0 << 0 << "0/1";
        QTest::newRow("instalment due 4 days ago") << 400 << None << 4 << 0 << 0 << "0/0";
        QTest::newRow("pending stays pending") << 400 << 2 << None << 0 << 1 << "1/1";
    }
    void activeInactiveAndPending()
    {
        QFETCH(int, registered);
        QFETCH(int, appointment);
        QFETCH(int, instalment);
        QFETCH(int, paid);
        QFETCH(int, pendingBefore);
        QFETCH(QString, flags);
        patient(1, QStringLiteral("Maria"), registered, appointment, instalment, paid, 1, pendingBefore);
        StartOfDay routine(*m_dados, m_dialogs);
        QVERIFY(routine.managementOn());
        QVERIFY(routine.managePatients());
        QCOMPARE(TstStartOfDay::flags(1), flags);
        QVERIFY(m_dialogs.messages().isEmpty());
    }

    // Only a flag that changes is written and logged: one line per changed flag, none on a day
    // when nothing changes.
    void onlyChangedFlagsAreWrittenAndLogged()
    {
        patient(1, QStringLiteral("Ana"), 10, 3, 20);                                     // pending: 0 -> 1
        patient(2, QStringLiteral("Bruno D'Ávila"), 400, 5);                              // stays active: no line
        patient(3, QStringLiteral("Carla"), 400);                                         // inactive: 1 -> 0
        patient(4, QStringLiteral("Davi"), 400, 2, 30, 0, 0, 0);                          // active and pending: two lines
        patient(5, QStringLiteral("Edu"), 400, None, None, 0, 0, 0);                      // stays inactive: no line
        m_db->exec(QStringLiteral("UPDATE pacientes SET Ativo = NULL WHERE Codigo = 5")); // NULL -> 0 is a change
        StartOfDay routine(*m_dados, m_dialogs);
        QVERIFY(routine.managePatients());
        QCOMPARE(lines(), QStringLiteral("3:Carla:Rua 3 | 4:Davi:Rua 4 | 5:Edu:Rua 5 | 1:Ana:Rua 1 | 4:Davi:Rua 4"));
        QCOMPARE(names(), QStringLiteral("Ana|Bruno D'Ávila|Carla|Davi|Edu"));

        // The next start on the same day finds nothing to change.
        const QString before = m_db->scalar(QStringLiteral("SELECT GROUP_CONCAT(CONCAT(Ativo, Pendente) ORDER BY Codigo) FROM "
                                                           "pacientes"))
                                   .toString();
        QVERIFY(routine.managePatients());
        routine.makeNamesUnique();
        QCOMPARE(lineCount(), 5);
        QCOMPARE(m_db->scalar(QStringLiteral("SELECT GROUP_CONCAT(CONCAT(Ativo, Pendente) ORDER BY Codigo) FROM pacientes"))
                     .toString(),
                 before);
    }

    void aFailurePartWayLeavesEveryPatientAsItWas()
    {
        patient(1, QStringLiteral("Ana"), 400, 200, None, 0, 1, 0);
        patient(2, QStringLiteral("Bia"), 400, 200, None, 0, 1, 0);
        QVERIFY(m_db->exec(QStringLiteral("RENAME TABLE parcelas TO parcelas_fora"))); // the pending step fails
        StartOfDay routine(*m_dados, m_dialogs);
        const bool managed = routine.managePatients();
        m_db->exec(QStringLiteral("RENAME TABLE parcelas_fora TO parcelas"));
        QVERIFY(!managed);
        QCOMPARE(m_dialogs.shown.size(), 1);
        QCOMPARE(m_dialogs.shown[0].kind, QStringLiteral("error"));
        QVERIFY(m_dialogs.shown[0].text.contains(QLatin1String("parcelas")));
        QCOMPARE(flags(1), QStringLiteral("1/0"));
        QCOMPARE(flags(2), QStringLiteral("1/0"));
        QCOMPARE(lineCount(), 0);
    }

    // An audit line that cannot be written (another station holds the log past the lock wait)
    // undoes the flags already written and is reported: never flags without their lines.
    void anAuditLineThatCannotBeWrittenUndoesEverything()
    {
        patient(1, QStringLiteral("Ana"), 400); // to become inactive
        QSqlQuery other(m_db->connection(QStringLiteral("outra")));
        QVERIFY(other.exec(QStringLiteral("START TRANSACTION")));
        QVERIFY(other.exec(QStringLiteral("SELECT * FROM log FOR UPDATE"))); // holds the place of every new line
        QVERIFY(m_dados->runner().run(QStringLiteral("SET SESSION innodb_lock_wait_timeout = 1")));
        StartOfDay routine(*m_dados, m_dialogs);
        const bool managed = routine.managePatients();
        other.exec(QStringLiteral("ROLLBACK"));
        m_dados->runner().run(QStringLiteral("SET SESSION innodb_lock_wait_timeout = DEFAULT"));
        QVERIFY(!managed);
        QCOMPARE(m_dialogs.shown.size(), 1);
        QVERIFY2(m_dialogs.shown[0].text.contains(QLatin1String("Lock wait timeout")), qPrintable(m_dialogs.shown[0].text));
        QCOMPARE(flags(1), QStringLiteral("1/0"));
        QCOMPARE(lineCount(), 0);
    }

    // Another station's transaction and the routine wait for each other; the server undoes the
    // routine's (the lighter one), which starts again and ends with each change logged once.
    void aDeadlockIsTriedAgain()
    {
        patient(1, QStringLiteral("Ana"), 400);
        patient(2, QStringLiteral("Bia"), 400);
        auto id = m_dados->runner().run(QStringLiteral("SELECT CONNECTION_ID()"));
        QVERIFY(id && id->next());
        const qlonglong routineConnection = id->value(0).toLongLong();
        std::atomic<bool> holding = false;
        std::atomic<bool> closedTheCircle = false;
        QString otherError;
        OtherStation other(m_db->settings(), [&](QSqlDatabase &db) {
            QSqlQuery q(db);
            q.exec(QStringLiteral("START TRANSACTION"));
            // Three hundred rows make this transaction the heavier one.
            q.exec(QStringLiteral("INSERT INTO financeiro (Descricao, Caixa) WITH RECURSIVE n (i) AS (SELECT 1 UNION ALL "
                                  "SELECT i + 1 FROM n WHERE i < 300) SELECT 'outra estação', 1 FROM n"));
            q.exec(QStringLiteral("SELECT * FROM log FOR UPDATE"));
            holding = true;
            const bool routineWaits = waitFor([&] {
                QSqlQuery w(db); // the routine waits for its audit lines
                return w.exec(QStringLiteral("SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE ID = %1 AND INFO LIKE "
                                             "'INSERT INTO `log`%'")
                                  .arg(routineConnection)) &&
                       w.next() && w.value(0).toInt() > 0;
            });
            if (routineWaits) {
                closedTheCircle = q.exec(QStringLiteral("UPDATE pacientes SET Nome = Nome WHERE Codigo = 1"));
                otherError = q.lastError().text();
                QThread::msleep(200);
            }
            q.exec(QStringLiteral("COMMIT"));
        });
        QVERIFY(waitFor([&] { return holding.load(); }));
        StartOfDay routine(*m_dados, m_dialogs);
        QVERIFY(routine.managePatients());
        other.join();
        QVERIFY2(closedTheCircle, qPrintable(otherError)); // the other station went on: the routine was undone
        QVERIFY(m_dialogs.messages().isEmpty());
        QCOMPARE(flags(1), QStringLiteral("0/0"));
        QCOMPARE(flags(2), QStringLiteral("0/0"));
        QCOMPARE(lines(), QStringLiteral("1:Ana:Rua 1 | 2:Bia:Rua 2"));
        QCOMPARE(m_db->scalar(QStringLiteral("SELECT COUNT(*) FROM financeiro")).toInt(), 300);
    }

    // While the routine writes (held here at its audit lines by another station's lock on the
    // log), a station saving a patient the routine does not change does not wait for it, and a
    // station starting meanwhile goes on at once instead of waiting for the routine to end.
    void otherStationsDoNotWaitForTheRoutine()
    {
        patient(1, QStringLiteral("Ana"), 400);    // becomes inactive
        patient(2, QStringLiteral("Bia"), 400, 3); // stays active: read by the routine, never locked
        for (int code = 10; code < 40; ++code)
            patient(code, QStringLiteral("Paciente %1").arg(code), 400, 3, 20, 0, 1, 1);
        QSqlQuery holder(m_db->connection(QStringLiteral("outra")));
        QVERIFY(holder.exec(QStringLiteral("START TRANSACTION")));
        QVERIFY(holder.exec(QStringLiteral("SELECT * FROM log FOR UPDATE")));
        const PatientUpkeepPlan plan = StartOfDay(*m_dados, m_dialogs).patientPlan();
        std::atomic<qlonglong> routineConnection = 0;
        PatientUpkeepResult first;
        OtherStation running(m_db->settings(), [&](QSqlDatabase &db) {
            QSqlQuery id(db);
            if (id.exec(QStringLiteral("SELECT CONNECTION_ID()")) && id.next())
                routineConnection = id.value(0).toLongLong();
            const QString name = db.connectionName();
            first = PatientUpkeep(SqlRunner([name] { return QSqlDatabase::database(name, false); })).run(plan);
        });
        QVERIFY(waitFor([&] {
            return routineConnection.load() > 0 &&
                   m_db->scalar(QStringLiteral("SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE ID = %1 AND INFO LIKE "
                                               "'INSERT INTO `log`%'")
                                    .arg(routineConnection.load()))
                           .toInt() > 0;
        }));

        QSqlQuery editor(m_db->connection(QStringLiteral("editora")));
        QVERIFY(editor.exec(QStringLiteral("SET SESSION innodb_lock_wait_timeout = 2")));
        QElapsedTimer saving;
        saving.start();
        QVERIFY2(editor.exec(QStringLiteral("UPDATE pacientes SET Endereco = 'Rua Nova' WHERE Codigo IN (2, 25)")),
                 qPrintable(editor.lastError().text()));
        QVERIFY(saving.elapsed() < 1500);

        PatientUpkeepResult second;
        QElapsedTimer starting;
        starting.start();
        OtherStation(m_db->settings(), [&](QSqlDatabase &db) {
            const QString name = db.connectionName();
            second = PatientUpkeep(SqlRunner([name] { return QSqlDatabase::database(name, false); })).run(plan);
        }).join();
        QVERIFY(starting.elapsed() < 1500);
        QVERIFY2(second.ok && second.otherStation, qPrintable(second.error));
        QCOMPARE(second.activeChanged, 0);

        QVERIFY(holder.exec(QStringLiteral("ROLLBACK")));
        running.join();
        QVERIFY2(first.ok, qPrintable(first.error));
        QCOMPARE(first.activeChanged, 1);
        QCOMPARE(flags(1), QStringLiteral("0/0"));
        QCOMPARE(flags(2), QStringLiteral("1/0"));
        QCOMPARE(m_db->scalar(QStringLiteral("SELECT Endereco FROM pacientes WHERE Codigo = 2")).toString(), QStringLiteral("Rua Nova"));
        QCOMPARE(lines(), QStringLiteral("1:Ana:Rua 1"));
    }

    // Two stations starting at the same moment: one runs after the other, and the second finds
    // nothing left to do — each change made and logged once, one name per repeated name.
    void twoStationsStartingAtOnce()
    {
        patient(1, QStringLiteral("Ana"), 400);                     // inactive
        patient(2, QStringLiteral("Bruno"), 400, 3, None, 0, 0, 0); // active
        patient(3, QStringLiteral("Carla"), 400, 2, 20);            // pending
        for (int code : {4, 5})                                     // two starts: the second finds the name already unique
            patient(code, QStringLiteral("Rita"), 20);
        const PatientUpkeepPlan plan = StartOfDay(*m_dados, m_dialogs).patientPlan();
        std::atomic<int> ready = 0;
        PatientUpkeepResult results[2];
        {
            std::vector<std::unique_ptr<OtherStation>> stations;
            for (int s = 0; s < 2; ++s)
                stations.push_back(std::make_unique<OtherStation>(m_db->settings(), [&, s](QSqlDatabase &db) {
                    const QString name = db.connectionName();
                    ++ready;
                    waitFor([&] { return ready.load() == 2; });
                    results[s] = PatientUpkeep(SqlRunner([name] { return QSqlDatabase::database(name, false); })).run(plan);
                }));
        }
        for (const PatientUpkeepResult &r : results)
            QVERIFY2(r.ok && !r.namesStopped, qPrintable(r.error));
        QCOMPARE(results[0].activeChanged + results[1].activeChanged, 2);
        QCOMPARE(results[0].pendingChanged + results[1].pendingChanged, 1);
        QCOMPARE(results[0].renamed + results[1].renamed, 1);
        QCOMPARE(flags(1), QStringLiteral("0/0"));
        QCOMPARE(flags(2), QStringLiteral("1/0"));
        QCOMPARE(flags(3), QStringLiteral("1/1"));
        QCOMPARE(names(), QStringLiteral("Ana|Bruno|Carla|Rita|Rita - cpf:111.222.333-05"));
        QCOMPARE(lines(), QStringLiteral("1:Ana:Rua 1 | 2:Bruno:Rua 2 | 3:Carla:Rua 3 | 5:Rita - cpf:111.222.333-05:Rua 5"));
    }

    void repeatedNamesBecomeUniqueOnePerStart()
    {
        setManagement(false);
        patient(1, QStringLiteral("João Silva"), 400, None, None, 0, 1, 1);
        patient(2, QStringLiteral("João Silva"), 400, None, None, 0, 0, 0);
        patient(3, QStringLiteral("Rita"), 400);
        patient(4, QStringLiteral("Rita"), 400);
        patient(5, QStringLiteral("Rita"), 400);
        StartOfDay routine(*m_dados, m_dialogs);
        QVERIFY(!routine.managementOn());
        routine.makeNamesUnique();
        QCOMPARE(names(), QStringLiteral("João Silva|João Silva - cpf:111.222.333-02|Rita|Rita|Rita - cpf:111.222.333-05"));
        routine.makeNamesUnique();
        QCOMPARE(names(),
                 QStringLiteral(
                     "João Silva|João Silva - cpf:111.222.333-02|Rita|Rita - cpf:111.222.333-04|Rita - cpf:111.222.333-05"));
        // Management off: the flags stay as they were.
        QCOMPARE(flags(1), QStringLiteral("1/1"));
        QCOMPARE(flags(2), QStringLiteral("0/0"));
        QCOMPARE(lines(), QStringLiteral("2:João Silva - cpf:111.222.333-02:Rua 2 | 5:Rita - cpf:111.222.333-05:Rua 5 | "
                                         "4:Rita - cpf:111.222.333-04:Rua 4"));
    }

    // A name with no room left for its CPF stops the step there, as saving each in turn would:
    // the names before it (in name order) are changed, the ones after it are not.
    void aNameWithNoRoomForItsCpfStopsTheStepThere()
    {
        const QString longName = QStringLiteral("Bernardo ") + QString(185, QLatin1Char('x'));
        for (int code : {1, 2})
            patient(code, QStringLiteral("Ana"), 400);
        for (int code : {3, 4})
            patient(code, longName, 400);
        for (int code : {5, 6})
            patient(code, QStringLiteral("Carla"), 400);
        StartOfDay(*m_dados, m_dialogs).makeNamesUnique();
        QCOMPARE(names(), QStringLiteral("Ana|Ana - cpf:111.222.333-02|%1|%1|Carla|Carla").arg(longName));
        QVERIFY(m_dialogs.messages().isEmpty());
    }

    void cashBookEntriesWithoutARegisterAreDiscarded()
    {
        m_db->exec(QStringLiteral(
            "INSERT INTO financeiro (Descricao, Caixa) VALUES ('sem caixa', NULL), ('caixa zero', 0), ('no caixa 1', 1)"));
        StartOfDay(*m_dados, m_dialogs).tidyCashBook();
        QCOMPARE(m_db->scalar(QStringLiteral("SELECT GROUP_CONCAT(Descricao) FROM financeiro")).toString(),
                 QStringLiteral("no caixa 1"));
    }
};

QTEST_GUILESS_MAIN(TstStartOfDay)
#include "tst_start_of_day.moc"
