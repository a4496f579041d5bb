// Treatment sessions: a series generated from the three answers (and refused on a wrong one,
// writing nothing), numbered from "1" every time, written whole or not at all; one session deleted
// after the question; the window shows one patient's sessions and the state of the current one.
#include "agenda/frm_sessoes.h"
#include "data/dm_dados.h"
#include "domain/clock.h"
#include "scripted_dialogs.h"
#include "test_database.h"
#include "window_checks.h"

#include <QLabel>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableView>
#include <QTest>
#include <QTimer>

using namespace quelvara;
using quelvara::test::ScriptedDialogs;
using quelvara::test::TestDatabase;

// Fixture with two patients. init leaves Bruno one finished session of 1 February 2016, to show
// that another patient's rows are never touched. It also drops the trigger that
// refusedSaveWritesNothing creates, so a failed run of that test cannot spoil the next one.
class TstSessions : public QObject {
    Q_OBJECT

    std::unique_ptr<TestDatabase> m_db;
    ScriptedDialogs m_dialogs;
    FixedClock m_clock{QDateTime(QDate(2016, 3, 1), QTime(9, 0))};
    std::unique_ptr<TDmDados> m_dados;
    qlonglong m_ana = 0;
    qlonglong m_bruno = 0;

    // The patient's sessions, oldest written first: "number dd/mm/yyyy".
    QStringList sessions(qlonglong patient)
    {
        QStringList found;
        QSqlQuery q(m_db->connection());
        q.exec(QStringLiteral("SELECT Sessao, Data, Finalizada FROM sessoes WHERE Paciente = %1 ORDER BY Codigo").arg(patient));
        while (q.next())
            found << q.value(0).toString() + u' ' + q.value(1).toDate().toString(QStringLiteral("dd/MM/yyyy")) +
                         (q.value(2).toInt() == 0 ? QString() : QStringLiteral(" finalizada"));
        return found;
    }
    int logLines(const QString &operation)
    {
        return m_db
            ->scalar(QStringLiteral("SELECT COUNT(*) FROM log WHERE Tabela = 'TblSessoes' AND Operacao = '%1'").arg(operation))
            .toInt();
    }
    // The window opened on the patient, action run while it is shown.
    void whileOpen(TFrmSessoes &window, qlonglong patient, const std::function<void()> &action)
    {
        // The zero timer is queued before openFor. The action runs from the event loop once the
        // window is opening, and accept then closes the window. The action is captured by value,
        // so it outlives this call's argument.
        QTimer::singleShot(0, &window, [&window, action] {
            action();
            window.accept();
        });
        window.openFor(patient);
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_db = std::make_unique<TestDatabase>(QStringLiteral("sessions"));
        QVERIFY2(m_db->ok(), qPrintable(m_db->error()));
        QVERIFY(m_db->exec(QStringLiteral("INSERT INTO pacientes (Nome) VALUES ('ANA LIMA'), ('BRUNO SOUZA')")));
        m_ana = m_db->scalar(QStringLiteral("SELECT Codigo FROM pacientes WHERE Nome = 'ANA LIMA'")).toLongLong();
        m_bruno = m_db->scalar(QStringLiteral("SELECT Codigo FROM pacientes WHERE Nome = 'BRUNO SOUZA'")).toLongLong();
        m_dados = std::make_unique<TDmDados>(InstallationSettings::load(), m_dialogs, m_clock);
        m_dados->openWith(m_db->settings());
        QVERIFY(m_dados->failedTables().isEmpty());
        m_dados->session().CurrentUserCode = 1;
        m_dados->session().CurrentUserName = QStringLiteral("Dra. Ana");
    }
    void cleanupTestCase()
    {
        m_dados.reset();
        m_db.reset();
    }
    void init()
    {
        m_dialogs.clear();
        // Input answers are cleared as well, so answers left over from a failed series row cannot
        // reach the next test.
        m_dialogs.inputs.clear();
        m_dialogs.answers.clear();
        QVERIFY(m_db->exec(QStringLiteral("DELETE FROM sessoes")));
        QVERIFY(m_db->exec(QStringLiteral("DELETE FROM log")));
        QVERIFY(m_db->exec(QStringLiteral("DROP TRIGGER IF EXISTS sessao_recusada")));
        QVERIFY(m_db->exec(
            QStringLiteral("INSERT INTO sessoes (Paciente, Sessao, Data, Finalizada) VALUES (%1, '1', '2016-02-01', 1)")
                .arg(m_bruno)));
    }

    // The three answers are, in order: number of sessions, days between sessions, first date. "4",
    // "7", "05/03/2016" give 5, 12, 19 and 26 March. " 2 " with spaces is accepted. 15 December
    // plus 30 days is 14 January, 16 days into December's end plus 14. Zero or negative counts
    // write nothing, yet report success.
    void series_data()
    {
        QTest::addColumn<QStringList>("answers");
        QTest::addColumn<QStringList>("written");
        QTest::addColumn<QString>("message");
        const QString done = QStringLiteral("gerado com sucesso");
        const QString invalid = QStringLiteral("valor informado é inválido.  refaça a operação");
        QTest::newRow("four, a week apart") << QStringList{"4", "7", "05/03/2016"}
                                            << QStringList{"1 05/03/2016", "2 12/03/2016", "3 19/03/2016", "4 26/03/2016"}
                                            << done;
        QTest::newRow("interval 0: all on one day")
            << QStringList{"3", "0", "05/03/2016"} << QStringList{"1 05/03/2016", "2 05/03/2016", "3 05/03/2016"} << done;
        QTest::newRow("across the year's end")
            << QStringList{" 2 ", "30", "15/12/2016"} << QStringList{"1 15/12/2016", "2 14/01/2017"} << done;
        QTest::newRow("none") << QStringList{"0", "7", "05/03/2016"} << QStringList() << done;
        QTest::newRow("fewer than none") << QStringList{"-2", "7", "05/03/2016"} << QStringList() << done;
        // Wrong answers are refused where they are given: "quatro", "2,5" and "1000" at the first
        // box, "uma semana" at the second, and 31/02 or a first date 9,000,000 days out at the
        // third.
        QTest::newRow("sessions not a number") << QStringList{"quatro"} << QStringList() << invalid;
        QTest::newRow("a fraction of a session") << QStringList{"2,5"} << QStringList() << invalid;
        QTest::newRow("a thousand sessions") << QStringList{"1000"} << QStringList() << invalid;
        QTest::newRow("interval not a number") << QStringList{"2", "uma semana"} << QStringList() << invalid;
        QTest::newRow("a date that does not exist") << QStringList{"2", "7", "31/02/2016"} << QStringList() << invalid;
        QTest::newRow("a date beyond the calendar") << QStringList{"2", "9000000", "01/01/2016"} << QStringList() << invalid;
    }
    void series()
    {
        QFETCH(QStringList, answers);
        QFETCH(QStringList, written);
        QFETCH(QString, message);
        // Each answer is queued as the reply to the next input box.
        for (const QString &answer : answers)
            m_dialogs.inputs << answer;
        TFrmSessoes window(*m_dados, m_dialogs);
        int shown = -1;
        whileOpen(window, m_ana, [&] {
            window.gerarButton()->click();
            shown = window.grid()->model()->rowCount();
        });
        QCOMPARE(sessions(m_ana), written);
        // The grid shows as many rows as were written.
        QCOMPARE(shown, int(written.size()));
        QCOMPARE(m_dialogs.messages(), QStringList{message});
        // Each written session adds one 'salvar' audit line.
        QCOMPARE(logLines(QStringLiteral("salvar")), int(written.size()));
        // Every queued answer was taken, with none left unused.
        QVERIFY(m_dialogs.inputs.isEmpty());
        // The boxes as asked, each one only after the answer before it was right.
        const QStringList prompts{"informe o número de sessões a realizar", "informe o número de dias entre as sessões",
                                  "informe a data da primeira sessão"};
        QStringList asked;
        for (const ScriptedDialogs::Shown &s : m_dialogs.shown)
            if (s.kind == QStringLiteral("input")) {
                QCOMPARE(s.caption, QStringLiteral("quelvarix"));
                asked << s.text;
            }
        // Only as many boxes are asked as answers were given: for "quatro" just the first prompt,
        // and for "2", "uma semana" the first two.
        QCOMPARE(asked, prompts.mid(0, answers.size()));
    }

    void generatedTwiceNumberedFromOneEachTime()
    {
        m_dialogs.inputs << "2"
                         << "7"
                         << "01/03/2016"
                         << "2"
                         << "14"
                         << "01/04/2016";
        TFrmSessoes window(*m_dados, m_dialogs);
        whileOpen(window, m_ana, [&] {
            window.gerarSessoes();
            window.gerarSessoes();
        });
        // The second series starts again from 1 rather than 3, with its 14-day gap: 1 and 15
        // April. The first series is kept beside it.
        QCOMPARE(sessions(m_ana), (QStringList{"1 01/03/2016", "2 08/03/2016", "1 01/04/2016", "2 15/04/2016"}));
        QCOMPARE(sessions(m_bruno), QStringList{"1 01/02/2016 finalizada"});
    }

    // The server refuses the third session: none of the series is written, and the server's
    // message is shown.
    void refusedSaveWritesNothing()
    {
        // The trigger refuses only the row numbered '3'. Sessions 1 and 2 would pass on their own,
        // yet none may remain, so the series is written whole or not at all.
        QVERIFY(m_db->exec(QStringLiteral("CREATE TRIGGER sessao_recusada BEFORE INSERT ON sessoes FOR EACH ROW "
                                          "BEGIN IF NEW.Sessao = '3' THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = "
                                          "'sessao recusada'; END IF; END")));
        m_dialogs.inputs << "4"
                         << "7"
                         << "05/03/2016";
        TFrmSessoes window(*m_dados, m_dialogs);
        int shown = -1;
        whileOpen(window, m_ana, [&] {
            window.gerarSessoes();
            shown = window.grid()->model()->rowCount();
        });
        QCOMPARE(sessions(m_ana), QStringList());
        // After the refusal the grid shows no session either.
        QCOMPARE(shown, 0);
        QCOMPARE(logLines(QStringLiteral("salvar")), 0);
        QCOMPARE(m_dialogs.messages().size(), 1);
        QVERIFY2(m_dialogs.messages().constFirst().contains(QStringLiteral("sessao recusada")),
                 qPrintable(m_dialogs.messages().constFirst()));
    }

    // The window shows the patient's sessions and the state of the current one; "Excluir" asks
    // first; the sessions table is given back its earlier restriction.
    void windowOfOnePatient()
    {
        // Ana gets a finished session 1 and an unfinished session 2.
        QVERIFY(m_db->exec(QStringLiteral("INSERT INTO sessoes (Paciente, Sessao, Data, Finalizada) VALUES "
                                          "(%1, '1', '2016-03-01', 1), (%1, '2', '2016-03-08', 0)")
                               .arg(m_ana)));
        TableObject &table = m_dados->TblSessoes();
        // The shared sessions table is restricted to Bruno before the window opens; the last
        // checks show that this restriction comes back.
        table.setFilter(Filter::equals(QStringLiteral("Paciente"), m_bruno));
        TFrmSessoes window(*m_dados, m_dialogs);
        m_dialogs.answers << false << true;
        whileOpen(window, m_ana, [&] {
            QTableView *grid = window.grid();
            QAbstractItemModel *model = grid->model();
            QCOMPARE(model->rowCount(), 2);
            QCOMPARE(model->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Sessão"));
            QCOMPARE(model->index(1, 1).data().toString(), QStringLiteral("08/03/2016"));
            // No row is chosen yet, so the state shows "-". Clicking row 1, session 2, shows
            // "Não", and Up to session 1 shows "Sim".
            QCOMPARE(window.finalizadaLabel()->text(), QStringLiteral("-"));
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(model->index(1, 0)).center());
            QCOMPARE(window.finalizadaLabel()->text(), QStringLiteral("Não"));
            QTest::keyClick(grid, Qt::Key_Up);
            QCOMPARE(window.finalizadaLabel()->text(), QStringLiteral("Sim"));
            const QStringList faults = quelvara::test::layoutFaults(&window);
            QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
            if (const QByteArray folder = qgetenv("QUELVARA_SCREENSHOTS"); !folder.isEmpty())
                QVERIFY(window.grab().save(QString::fromLocal8Bit(folder) + QStringLiteral("/sessoes.png")));
            // The first Excluir is answered No and the second Yes, from the answers queued before
            // the window opened.
            window.excluirButton()->click(); // No
            QCOMPARE(model->rowCount(), 2);
            window.excluirButton()->click(); // Yes
            QCOMPARE(model->rowCount(), 1);
        });
        QCOMPARE(m_dialogs.questions(), QStringList(2, QStringLiteral("confirma a exclusão desta sessão?")));
        QCOMPARE(sessions(m_ana), QStringList{"2 08/03/2016"});
        QCOMPARE(logLines(QStringLiteral("exclusão")), 0); // deleting a session leaves no line
        // After the window closes, the filter is on Paciente again and the table stands on Bruno's
        // row.
        QCOMPARE(table.filter().columns(), QStringList{QStringLiteral("Paciente")});
        QCOMPARE(table.value(QStringLiteral("Paciente")).toLongLong(), m_bruno);
        // The filter is removed so the shared table is left without a restriction.
        table.clearFilter();
    }
};

QTEST_MAIN(TstSessions)
#include "tst_sessions.moc"
