// The users' commitments: a new day's 96 lines (once, also when several stations show it at the
// same moment, and only the user's own), the reminder's window around a commitment's time (midnight
// included), its question, the Yes that marks the commitment done, no second question in the same
// minute, one scan at a time, a scan that waits for the server without holding the window up, and
// the window's keys.
#include "agenda/commitments.h"
#include "agenda/frm_compromissos.h"
#include "data/dm_dados.h"
#include "domain/clinic_locale.h"
#include "domain/clock.h"
#include "scripted_dialogs.h"
#include "test_database.h"
#include "widgets/data_grid_model.h"
#include "window_checks.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QLineEdit>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <thread>

using namespace quelvara;
using quelvara::test::ScriptedDialogs;
using quelvara::test::TestDatabase;

// Fixture shared by every test: one database, one TDmDados opened on it and one fixed clock. init
// empties the commitments and log tables and puts the clock back to 1 March 2016 09:00, so each
// test starts with no lines at that moment.
class TstCommitments : public QObject {
    Q_OBJECT

    std::unique_ptr<TestDatabase> m_db;
    // Dialogs answered from a script: queued answers are taken in order, and the questions and
    // messages shown are recorded so the tests can compare them.
    ScriptedDialogs m_dialogs;
    // The clock handed to TDmDados; tests move it with set to place now before, at or after a
    // commitment's time.
    FixedClock m_clock{QDateTime(QDate(2016, 3, 1), QTime(9, 0))};
    std::unique_ptr<TDmDados> m_dados;
    // Codes of the two users inserted in initTestCase, read back by name because the table assigns
    // them.
    qlonglong m_ana = 0;
    qlonglong m_bruno = 0;

    // Writes one row straight into the table, bypassing the program's objects. By default the
    // alert is on and the row is not done. Returns the new row's code, or 0 when the insert fails.
    qlonglong addCommitment(qlonglong usuario, const QDate &data, const QTime &hora, const QString &texto, int lembrete = 1,
                            int finalizado = 0)
    {
        QSqlQuery q(m_db->connection());
        q.prepare(QStringLiteral("INSERT INTO compromissos (Data, Hora, Usuario, Compromisso, Lembrete, Finalizado) "
                                 "VALUES (?, ?, ?, ?, ?, ?)"));
        for (const QVariant &v : QVariantList{data, hora, usuario, texto, lembrete, finalizado})
            q.addBindValue(v);
        return q.exec() ? q.lastInsertId().toLongLong() : 0;
    }
    // Counts every row of one user on one date, whatever its text or alert, which is how the tests
    // see whether a day's 96 quarter-hour lines were written once, twice or not at all.
    int lines(qlonglong usuario, const QDate &data)
    {
        return m_db
            ->scalar(QStringLiteral("SELECT COUNT(*) FROM compromissos WHERE Usuario = %1 AND Data = '%2'")
                         .arg(usuario)
                         .arg(data.toString(Qt::ISODate)))
            .toInt();
    }
    // One scan at the clock's time: the questions it asked.
    QStringList scan(CommitmentReminder &reminder)
    {
        // Emptied first so the returned list holds only this scan's questions.
        m_dialogs.clear();
        // The spy exists before check runs, so a scan that ends quickly is still caught.
        QSignalSpy finished(&reminder, &CommitmentReminder::scanFinished);
        reminder.check();
        // After 10 seconds without scanFinished, the result is a single marker text instead of the
        // questions.
        if (!finished.wait(10000))
            return {QStringLiteral("no end of scan")};
        return m_dialogs.questions();
    }

private Q_SLOTS:
    void initTestCase()
    {
        applyFormats();
        m_db = std::make_unique<TestDatabase>(QStringLiteral("commitments"));
        QVERIFY2(m_db->ok(), qPrintable(m_db->error()));
        // Two users: Ana at level 10, the level the session below gives her, and Bruno at level 3.
        QVERIFY(m_db->exec(QStringLiteral("INSERT INTO especialistas (Nome, Saude, Nivel) VALUES ('Dra. Ana', 1, 10), "
                                          "('Bruno Recepção', 0, 3)")));
        m_ana = m_db->scalar(QStringLiteral("SELECT Codigo FROM especialistas WHERE Nome = 'Dra. Ana'")).toLongLong();
        m_bruno = m_db->scalar(QStringLiteral("SELECT Codigo FROM especialistas WHERE Nome = 'Bruno Recepção'")).toLongLong();
        // TDmDados takes the scripted dialogs and the fixed clock, so its questions and its idea
        // of now come from this fixture.
        m_dados = std::make_unique<TDmDados>(InstallationSettings::load(), m_dialogs, m_clock);
        m_dados->openWith(m_db->settings());
        // Every table must have opened, or the later tests would run against tables that failed.
        QVERIFY(m_dados->failedTables().isEmpty());
        // The session's user is Ana, so the reminder and the window work for her; Bruno's rows
        // serve to show that other users' lines are left out.
        m_dados->session().CurrentUserCode = int(m_ana);
        m_dados->session().CurrentUserName = QStringLiteral("Dra. Ana");
        m_dados->session().CurrentUserLevel = 10;
    }
    void cleanupTestCase()
    {
        // TDmDados is released before the database it was opened on.
        m_dados.reset();
        m_db.reset();
    }
    void init()
    {
        m_dialogs.clear();
        m_dialogs.answers.clear();
        QVERIFY(m_db->exec(QStringLiteral("DELETE FROM compromissos")));
        QVERIFY(m_db->exec(QStringLiteral("DELETE FROM log")));
        m_clock.set(QDateTime(QDate(2016, 3, 1), QTime(9, 0)));
    }

    // A day has 24 × 4 = 96 quarter-hours, from 00:00 to 23:45. The lines must be empty, without
    // alert and not done. 96 distinct times, with no minute off a quarter, show that each quarter
    // is written exactly once.
    void newDayHasItsQuarterHours()
    {
        const QDate day(2016, 3, 1);
        Commitments commitments(*m_dados);
        QVERIFY(commitments.montacalendario(m_ana, day));
        QCOMPARE(lines(m_ana, day), 96);
        QCOMPARE(m_db->scalar(QStringLiteral("SELECT COUNT(DISTINCT Hora) FROM compromissos WHERE Lembrete = 0 AND "
                                             "Finalizado = 0 AND Compromisso = ''"))
                     .toInt(),
                 96);
        QCOMPARE(m_db->scalar(QStringLiteral("SELECT MIN(Hora) FROM compromissos")).toTime(), QTime(0, 0));
        QCOMPARE(m_db->scalar(QStringLiteral("SELECT MAX(Hora) FROM compromissos")).toTime(), QTime(23, 45));
        QCOMPARE(m_db->scalar(QStringLiteral("SELECT COUNT(*) FROM compromissos WHERE MINUTE(Hora) % 15 <> 0")).toInt(), 0);
        // After building the day, the program's commitments table stands on the day's first line,
        // 00:00.
        TableObject &table = m_dados->TblCompromissos();
        QCOMPARE(table.value(QStringLiteral("Hora")).toTime(), QTime(0, 0));
        // Shown again: nothing more is written.
        QVERIFY(commitments.montacalendario(m_ana, day));
        QCOMPARE(lines(m_ana, day), 96);
        // Another user's day is his own.
        QVERIFY(commitments.montacalendario(m_bruno, day));
        QCOMPARE(lines(m_bruno, day), 96);
        // The table holds only Bruno's 96 lines, not the 192 now stored for the two users, so
        // building a day also moves the table to that user's lines.
        QCOMPARE(table.recordCount(), qlonglong(96));
        for (table.first(); !table.eof(); table.next())
            QCOMPARE(table.value(QStringLiteral("Usuario")).toLongLong(), m_bruno);
    }

    // A user the planner is closed to gets no day written in his name, shown or clicked.
    void aRefusedUserGetsNoLineWritten()
    {
        // The module's configured level is kept so the guard can put it back.
        const int level =
            m_db->scalar(QStringLiteral("SELECT Nivel FROM niveis WHERE Modulo = 'agenda de compromissos'")).toInt();
        // The planner now needs level 8 and the session user is given 3, so the planner is refused
        // to this user.
        QVERIFY(m_db->exec(QStringLiteral("UPDATE niveis SET Nivel = 8 WHERE Modulo = 'agenda de compromissos'")));
        m_dados->session().CurrentUserLevel = 3;
        // The guard restores both the level and the session level, even when a failed QCOMPARE
        // returns from the test early.
        const auto restore = qScopeGuard([&] {
            m_dados->session().CurrentUserLevel = 10;
            m_db->exec(QStringLiteral("UPDATE niveis SET Nivel = %1 WHERE Modulo = 'agenda de compromissos'").arg(level));
        });
        TFrmCompromissos window(*m_dados, m_dialogs);
        window.show();
        // Picking a date on the calendar is what writes a new day's lines; the count must still be
        // zero afterwards.
        window.calendar()->setSelectedDate(QDate(2016, 3, 2));
        QCOMPARE(m_db->scalar(QStringLiteral("SELECT COUNT(*) FROM compromissos")).toInt(), 0);
    }

    // Stations showing the same new day at the same moment write its lines once.
    void stationsShowingTheSameNewDay()
    {
        // No lines exist for 7 March, since init deleted every row.
        const QDate day(2016, 3, 7);
        std::vector<std::thread> stations;
        std::atomic<int> ready = 0;
        std::atomic<int> failed = 0;
        // Four threads, each with its own TDmDados, dialogs and clock, act as four stations with
        // separate connections.
        for (int i = 0; i < 4; ++i)
            stations.emplace_back([&] {
                ScriptedDialogs messages;
                FixedClock clock(m_clock.now());
                TDmDados dados(InstallationSettings::load(), messages, clock);
                dados.openWith(m_db->settings());
                ++ready;
                // Each thread waits until all four are connected, so their montacalendario calls
                // start as close together as possible.
                while (ready < 4)
                    std::this_thread::yield();
                // A station fails if building is refused or if its table does not hold exactly 96
                // lines. Two stations both writing the day would leave 192 and fail here.
                if (!Commitments(dados).montacalendario(m_ana, day) || dados.TblCompromissos().recordCount() != 96)
                    ++failed;
            });
        for (std::thread &station : stations)
            station.join();
        QCOMPARE(failed.load(), 0);
        QCOMPARE(lines(m_ana, day), 96);
    }

    // For a commitment at 10:00, the rows show a question from 09:45:00 through 10:15:59. 09:44:59
    // and 10:16:00 ask nothing, so seconds count before the time and only the minute counts after
    // it.
    void reminderWindow_data()
    {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QDateTime>("commitment");
        QTest::addColumn<bool>("asked");
        const QDate day(2016, 3, 1);
        const QDateTime ten(day, QTime(10, 0));
        QTest::newRow("15 minutes before") << QDateTime(day, QTime(9, 45)) << ten << true;
        QTest::newRow("16 minutes before") << QDateTime(day, QTime(9, 44, 59)) << ten << false;
        QTest::newRow("at its time") << ten << ten << true;
        QTest::newRow("15 minutes after, late in that minute") << QDateTime(day, QTime(10, 15, 59)) << ten << true;
        QTest::newRow("16 minutes after") << QDateTime(day, QTime(10, 16)) << ten << false;
        // Now is a day after the commitment, at the same clock time: the date counts, not only the
        // time of day.
        QTest::newRow("yesterday at the same time") << ten.addDays(1) << ten << false;
        // The window crosses midnight both ways. 00:05 is 10 minutes after 23:55 the evening
        // before, and 16 minutes after 23:49. 23:50 is 15 minutes before 00:05 the next morning.
        QTest::newRow("just after midnight, the evening before")
            << QDateTime(day.addDays(1), QTime(0, 5)) << QDateTime(day, QTime(23, 55)) << true;
        QTest::newRow("just after midnight, too early the evening before")
            << QDateTime(day.addDays(1), QTime(0, 5)) << QDateTime(day, QTime(23, 49)) << false;
        QTest::newRow("just before midnight, the next morning")
            << QDateTime(day, QTime(23, 50)) << QDateTime(day.addDays(1), QTime(0, 5)) << true;
    }
    void reminderWindow()
    {
        QFETCH(QDateTime, now);
        QFETCH(QDateTime, commitment);
        QFETCH(bool, asked);
        // One alerting commitment of Ana's per row; one scan at the row's now must ask once or not
        // at all.
        addCommitment(m_ana, commitment.date(), commitment.time(), QStringLiteral("Ligar para o laboratório"));
        m_clock.set(now);
        CommitmentReminder reminder(*m_dados, m_dialogs);
        QCOMPARE(scan(reminder).size(), asked ? 1 : 0);
    }

    // Only a commitment of the user, with its alert on, not done and with a text is asked about.
    void onlyAlertsOfTheUser()
    {
        const QDate day(2016, 3, 1);
        // Four rows at 09:00 each break one rule: alert off, already done, empty text, or Bruno's.
        // Only the 09:05 row, 5 minutes after the clock's 09:00, is asked about.
        addCommitment(m_ana, day, QTime(9, 0), QStringLiteral("sem alerta"), 0);
        addCommitment(m_ana, day, QTime(9, 0), QStringLiteral("já feito"), 1, 1);
        addCommitment(m_ana, day, QTime(9, 0), QString());
        addCommitment(m_bruno, day, QTime(9, 0), QStringLiteral("do Bruno"));
        addCommitment(m_ana, day, QTime(9, 5), QStringLiteral("Ligar para o laboratório"));
        CommitmentReminder reminder(*m_dados, m_dialogs);
        // The question shows the date as dd/MM/yyyy, the time with seconds, the text, then an
        // empty line and "posso finalizar?".
        QCOMPARE(scan(reminder), QStringList{QStringLiteral(
                                     "compromisso:\n01/03/2016 - 09:05:00\nLigar para o laboratório\n\nposso finalizar?")});
    }

    // No: the question comes again at the next scan (never twice within one minute); Yes: the
    // commitment is done, with its audit line, and the commitments window keeps its own day.
    void answers()
    {
        const QDate day(2016, 3, 1);
        // Due at 09:10, ten minutes after the clock's 09:00, so inside the window.
        const qlonglong due = addCommitment(m_ana, day, QTime(9, 10), QStringLiteral("Buscar exames"));
        // Building 4 March puts the program's commitments table on that day; the check on Data
        // later shows that answering the reminder does not move it to 1 March.
        Commitments(*m_dados).montacalendario(m_ana, day.addDays(3));
        CommitmentReminder reminder(*m_dados, m_dialogs);
        // The first question is answered No, which leaves the commitment undone.
        m_dialogs.answers << false;
        QCOMPARE(scan(reminder).size(), 1);
        QCOMPARE(scan(reminder).size(), 0); // the same minute
        // One minute on, at 09:01, the same undone commitment is asked again, and this time Yes is
        // the answer.
        m_clock.set(m_clock.now().addSecs(60));
        m_dialogs.answers << true;
        QCOMPARE(scan(reminder).size(), 1);
        QCOMPARE(m_db->scalar(QStringLiteral("SELECT Finalizado FROM compromissos WHERE Codigo = %1").arg(due)).toInt(), 1);
        // The Yes writes exactly one 'salvar' audit line, whose reference is the row's code and
        // whose user is the session's name.
        QCOMPARE(m_db->scalar(QStringLiteral("SELECT COUNT(*) FROM log WHERE Tabela = 'TblCompromissos' AND Operacao = 'salvar' "
                                             "AND Referencia = '%1' AND Usuario = 'Dra. Ana'")
                                  .arg(due))
                     .toInt(),
                 1);
        QCOMPARE(m_dados->TblCompromissos().value(QStringLiteral("Data")).toDate(), day.addDays(3));
        // At 09:02 the commitment is done, so nothing is asked even though it is still inside the
        // window.
        m_clock.set(m_clock.now().addSecs(60));
        QCOMPARE(scan(reminder).size(), 0);
    }

    // A tick while a scan is running starts none: one question, however often the timer fires.
    void oneScanAtATime()
    {
        addCommitment(m_ana, QDate(2016, 3, 1), QTime(9, 0), QStringLiteral("Reunião"));
        CommitmentReminder reminder(*m_dados, m_dialogs);
        QSignalSpy finished(&reminder, &CommitmentReminder::scanFinished);
        // The second check comes while the first scan is still running, and must start nothing.
        reminder.check();
        reminder.check();
        QVERIFY(finished.wait(10000));
        // The extra 200 ms give a second scan, if one had started, time to emit scanFinished as
        // well.
        QTest::qWait(200);
        QCOMPARE(finished.size(), 1);
        QCOMPARE(m_dialogs.questions().size(), 1);
    }

    // The server keeps the scan waiting (another station holds the table): the program goes on
    // answering, and the question comes once the server answers.
    void windowGoesOnWhileTheServerIsSlow()
    {
        addCommitment(m_ana, QDate(2016, 3, 1), QTime(9, 0), QStringLiteral("Reunião"));
        // A second connection takes a write lock on compromissos, so the scan's reading of that
        // table waits until UNLOCK.
        QSqlQuery lock(m_db->connection(QStringLiteral("other station")));
        QVERIFY(lock.exec(QStringLiteral("LOCK TABLES compromissos WRITE")));
        CommitmentReminder reminder(*m_dados, m_dialogs);
        QSignalSpy finished(&reminder, &CommitmentReminder::scanFinished);
        bool answered = false;
        // The timer can only fire if the event loop keeps turning while the scan waits on the
        // server.
        QTimer::singleShot(100, this, [&] { answered = true; });
        reminder.check();
        // 600 ms is well past the timer's 100 ms; by then the scan must still be running, with no
        // scanFinished yet.
        QTest::qWait(600);
        QVERIFY(answered);
        QVERIFY(reminder.scanning());
        QCOMPARE(finished.size(), 0);
        // Releasing the lock lets the scan finish and ask its one question.
        QVERIFY(lock.exec(QStringLiteral("UNLOCK TABLES")));
        QVERIFY(finished.wait(10000));
        QCOMPARE(m_dialogs.questions().size(), 1);
    }

    // F10 adds a line at a time typed by the user, saved for the shown day when the cursor leaves
    // it; an untouched one is not written; F11 deletes after the question; Ctrl+Delete does nothing.
    void windowKeys()
    {
        TFrmCompromissos window(*m_dados, m_dialogs);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QDate day(2016, 3, 1);
        // The window opens on the clock's date.
        QCOMPARE(window.shownDay(), day);
        QTableView *grid = window.grid();
        QAbstractItemModel *model = grid->model();
        // Opening the window built the day, so the grid shows its 96 quarter-hours.
        QCOMPARE(model->rowCount(), 96);
        QCOMPARE(model->index(0, 0).data().toString(), QStringLiteral("00:00"));
        grid->setFocus();
        // Row 40 is 40 × 15 = 600 minutes after midnight.
        grid->setCurrentIndex(model->index(40, 0)); // 10:00

        // F10 opens an editor for a new line's time, which takes the focus.
        QTest::keyClick(grid, Qt::Key_F10);
        auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        QVERIFY(editor);
        // "1010" is typed as digits and later looked up as Hora = '10:10'.
        QTest::keyClicks(editor, QStringLiteral("1010"));
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::processEvents(); // the editor's Enter is taken in when the events are
        // The new line's row is read from the current index after Enter, not assumed.
        const int row = grid->currentIndex().row();
        QVERIFY(model->setData(model->index(row, 1), QStringLiteral("Dentista da Maria"), Qt::EditRole));
        // The click lands 4 pixels from the box's left edge, at half its height.
        QTest::mouseClick(window.alerta(), Qt::LeftButton, {}, QPoint(4, window.alerta()->height() / 2));
        grid->setCurrentIndex(model->index(0, 0)); // leaving the line saves it
        // The new line is now stored: 96 + 1 = 97.
        QCOMPARE(lines(m_ana, day), 97);
        QSqlQuery saved(m_db->connection());
        QVERIFY(saved.exec(QStringLiteral("SELECT Data, Usuario, Lembrete, Finalizado FROM compromissos WHERE Compromisso = "
                                          "'Dentista da Maria' AND Hora = '10:10'")));
        QVERIFY(saved.next());
        QCOMPARE(saved.value(0).toDate(), day);
        QCOMPARE(saved.value(1).toLongLong(), m_ana);
        QCOMPARE(saved.value(2).toInt(), 1); // the alert ticked before the line was saved stays ticked
        QCOMPARE(saved.value(3).toInt(), 0);

        // A second F10 is left with Escape if it opened an editor. Moving away must write nothing,
        // and the grid is back to 97 rows.
        QTest::keyClick(grid, Qt::Key_F10);
        if (QApplication::focusWidget() != grid)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        grid->setCurrentIndex(model->index(5, 0));
        QCOMPARE(lines(m_ana, day), 97);
        QCOMPARE(model->rowCount(), 97);

        // Ctrl+Delete must not delete the current line.
        QTest::keyClick(grid, Qt::Key_Delete, Qt::ControlModifier);
        QCOMPARE(lines(m_ana, day), 97);
        // The first F11 is answered No and the second Yes: the count stays 97, then drops to 96.
        m_dialogs.answers << false << true;
        QTest::keyClick(grid, Qt::Key_F11);
        QCOMPARE(lines(m_ana, day), 97);
        QTest::keyClick(grid, Qt::Key_F11);
        QCOMPARE(lines(m_ana, day), 96);
        QCOMPARE(m_dialogs.questions(), QStringList(2, QStringLiteral("posso excluir este compromisso/horário ?")));

        // Another day on the calendar: its own lines.
        window.calendar()->setSelectedDate(day.addDays(1));
        QCOMPARE(window.shownDay(), day.addDays(1));
        QCOMPARE(lines(m_ana, day.addDays(1)), 96);
        // No message was shown during any of these steps.
        QCOMPARE(m_dialogs.messages(), QStringList());
        const QStringList faults = quelvara::test::layoutFaults(&window);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
        // A screenshot is saved only when QUELVARA_SCREENSHOTS names a folder.
        if (const QByteArray folder = qgetenv("QUELVARA_SCREENSHOTS"); !folder.isEmpty())
            QVERIFY(window.grab().save(QString::fromLocal8Bit(folder) + QStringLiteral("/compromissos.png")));
        window.close();
    }
};

QTEST_MAIN(TstCommitments)
#include "tst_commitments.moc"
