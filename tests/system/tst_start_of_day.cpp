// The start-of-day routine on a fixed day (3 March 2015): active, inactive and pending patients,
// unique names, the cash-book tidy, its audit lines, and a failure part-way that changes nothing.
#include "data/dm_dados.h"
#include "domain/clock.h"
#include "scripted_dialogs.h"
#include "system/start_of_day.h"
#include "test_database.h"

#include <QTest>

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
} // namespace

class TstStartOfDay : public QObject {
    Q_OBJECT

    ScriptedDialogs m_dialogs;
    FixedClock m_clock{QDateTime(Today, QTime(7, 30))};

    struct Clinic {
        std::unique_ptr<TestDatabase> db;
        std::unique_ptr<TDmDados> dados;
    };

    // A clinic with inactive after 90 days, pending after 5, management on or off.
    Clinic clinic(bool management)
    {
        Clinic c;
        c.db = std::make_unique<TestDatabase>(QStringLiteral("startofday"));
        c.db->exec(QStringLiteral("UPDATE config SET Inativos = 90, Pendentes = 5"));
        c.db->exec(QStringLiteral("UPDATE configuracoes SET ManipulaInativos = %1").arg(management ? 1 : 0));
        c.dados = std::make_unique<TDmDados>(InstallationSettings::load(), m_dialogs, m_clock);
        c.dados->openWith(c.db->settings());
        c.dados->session().CurrentUserName = QStringLiteral("Recepção");
        return c;
    }
    // Patient with its registration day, last appointment and (optionally) one instalment.
    static void patient(TestDatabase &db, int code, const QString &name, int registeredDaysAgo, int appointmentDaysAgo = None,
                        int instalmentDueDaysAgo = None, int paid = 0, int ativo = 1, int pendente = 0)
    {
        db.exec(QStringLiteral("INSERT INTO pacientes (Codigo, Nome, Endereco, Cadastro, Ativo, Pendente, Cpf) VALUES (%1, '%2', "
                               "'Rua %1', '%3', %4, %5, '111.222.333-%6')")
                    .arg(code)
                    .arg(sql(name), daysAgo(registeredDaysAgo))
                    .arg(ativo)
                    .arg(pendente)
                    .arg(code, 2, 10, QLatin1Char('0')));
        if (appointmentDaysAgo != None)
            db.exec(QStringLiteral(
                        "INSERT INTO agenda (Especialista, Data, Hora, Convenio, Paciente) VALUES (1, '%1', '08:00', 1, '%2')")
                        .arg(daysAgo(appointmentDaysAgo), sql(name)));
        if (instalmentDueDaysAgo != None) {
            db.exec(QStringLiteral("INSERT INTO tratamentos (Codigo, Paciente, Tratamento) VALUES (%1, %1, 'Canal')").arg(code));
            db.exec(QStringLiteral("INSERT INTO parcelas (Tratamento, Vencimento, Valor, Pago) VALUES (%1, '%2', 100, %3)")
                        .arg(code)
                        .arg(daysAgo(instalmentDueDaysAgo))
                        .arg(paid));
        }
    }
    static QString flags(TestDatabase &db, int code)
    {
        return db
            .scalar(
                QStringLiteral(
                    "SELECT CONCAT(COALESCE(Ativo, 'null'), '/', COALESCE(Pendente, 'null')) FROM pacientes WHERE Codigo = %1")
                    .arg(code))
            .toString();
    }

private Q_SLOTS:
    void init() { m_dialogs.clear(); }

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
        Clinic c = clinic(true);
        QVERIFY2(c.db->ok(), qPrintable(c.db->error()));
        patient(*c.db, 1, QStringLiteral("Maria"), registered, appointment, instalment, paid, 1, pendingBefore);
        StartOfDay routine(*c.dados, m_dialogs);
        QVERIFY(routine.managementOn());
        QVERIFY(routine.managePatients());
        QCOMPARE(TstStartOfDay::flags(*c.db, 1), flags);
        QVERIFY(m_dialogs.messages().isEmpty());
    }

    void everyChangedPatientGetsItsAuditLine()
    {
        Clinic c = clinic(true);
        patient(*c.db, 1, QStringLiteral("Ana"), 10, 3, 20);        // active twice over, pending
        patient(*c.db, 2, QStringLiteral("Bruno D'Ávila"), 400, 5); // active by appointment
        patient(*c.db, 3, QStringLiteral("Carla"), 400);            // inactive: no line
        StartOfDay routine(*c.dados, m_dialogs);
        QVERIFY(routine.managePatients());
        QCOMPARE(
            c.db->scalar(QStringLiteral(
                             "SELECT GROUP_CONCAT(CONCAT(Referencia, ':', Campo1, ':', Campo2) ORDER BY Codigo SEPARATOR ' | ') "
                             "FROM log WHERE Tabela = 'TblPacientes' AND Operacao = 'salvar' AND Usuario = 'Recepção' "
                             "AND Data = '2015-03-03' AND Hora = '07:30:00'"))
                .toString(),
            QStringLiteral("1:Ana:Rua 1 | 2:Bruno D'Ávila:Rua 2 | 1:Ana:Rua 1 | 1:Ana:Rua 1"));
    }

    void aFailurePartWayLeavesEveryPatientAsItWas()
    {
        Clinic c = clinic(true);
        patient(*c.db, 1, QStringLiteral("Ana"), 400, 200, None, 0, 1, 0);
        patient(*c.db, 2, QStringLiteral("Bia"), 400, 200, None, 0, 1, 0);
        QVERIFY(c.db->exec(QStringLiteral("RENAME TABLE parcelas TO parcelas_fora"))); // the pending step fails
        StartOfDay routine(*c.dados, m_dialogs);
        QVERIFY(!routine.managePatients());
        QCOMPARE(m_dialogs.shown.size(), 1);
        QCOMPARE(m_dialogs.shown[0].kind, QStringLiteral("error"));
        QVERIFY(m_dialogs.shown[0].text.contains(QLatin1String("parcelas")));
        QCOMPARE(flags(*c.db, 1), QStringLiteral("1/0"));
        QCOMPARE(flags(*c.db, 2), QStringLiteral("1/0"));
        QCOMPARE(c.db->scalar(QStringLiteral("SELECT COUNT(*) FROM log")).toInt(), 0);
    }

    void repeatedNamesBecomeUniqueOnePerStart()
    {
        Clinic c = clinic(false);
        patient(*c.db, 1, QStringLiteral("João Silva"), 400, None, None, 0, 1, 1);
        patient(*c.db, 2, QStringLiteral("João Silva"), 400, None, None, 0, 0, 0);
        patient(*c.db, 3, QStringLiteral("Rita"), 400);
        patient(*c.db, 4, QStringLiteral("Rita"), 400);
        patient(*c.db, 5, QStringLiteral("Rita"), 400);
        StartOfDay routine(*c.dados, m_dialogs);
        QVERIFY(!routine.managementOn());
        routine.makeNamesUnique();
        QCOMPARE(
            c.db->scalar(QStringLiteral("SELECT GROUP_CONCAT(Nome ORDER BY Codigo SEPARATOR '|') FROM pacientes")).toString(),
            QStringLiteral("João Silva|João Silva - cpf:111.222.333-02|Rita|Rita|Rita - cpf:111.222.333-05"));
        routine.makeNamesUnique();
        QCOMPARE(
            c.db->scalar(QStringLiteral("SELECT GROUP_CONCAT(Nome ORDER BY Codigo SEPARATOR '|') FROM pacientes")).toString(),
            QStringLiteral(
                "João Silva|João Silva - cpf:111.222.333-02|Rita|Rita - cpf:111.222.333-04|Rita - cpf:111.222.333-05"));
        // Management off: the flags stay as they were.
        QCOMPARE(flags(*c.db, 1), QStringLiteral("1/1"));
        QCOMPARE(flags(*c.db, 2), QStringLiteral("0/0"));
        QCOMPARE(c.db->scalar(QStringLiteral("SELECT COUNT(*) FROM log WHERE Tabela = 'TblPacientes'")).toInt(), 3);
    }

    void cashBookEntriesWithoutARegisterAreDiscarded()
    {
        Clinic c = clinic(false);
        c.db->exec(QStringLiteral(
            "INSERT INTO financeiro (Descricao, Caixa) VALUES ('sem caixa', NULL), ('caixa zero', 0), ('no caixa 1', 1)"));
        StartOfDay(*c.dados, m_dialogs).tidyCashBook();
        QCOMPARE(c.db->scalar(QStringLiteral("SELECT GROUP_CONCAT(Descricao) FROM financeiro")).toString(),
                 QStringLiteral("no caixa 1"));
    }
};

QTEST_GUILESS_MAIN(TstStartOfDay)
#include "tst_start_of_day.moc"
