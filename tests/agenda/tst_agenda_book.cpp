// The appointment book's rules, without windows: free-slot generation, the save procedure and its
// messages, double booking, removal confirmation, return visits, return booking, unbooking,
// replication, the patient and plan look-ups, the row colours and the week arithmetic.
#include "agenda/agenda_book.h"
#include "agenda/agenda_grid.h"
#include "agenda/agenda_rules.h"
#include "agenda_fixture.h"
#include "data/dm_dados.h"
#include "domain/clock.h"
#include "scripted_dialogs.h"
#include "test_database.h"

#include <QSqlQuery>
#include <QTest>

using namespace quelvara;
using namespace quelvara::test;

// Runs AgendaBook against one test database created in initTestCase and kept for every case. init
// empties the agenda and the blocks and restores m_clinic.ana's schedule, so cases do not depend
// on each other's rows; the patients and plans written by fillSmallClinic stay.
class TstAgendaBook : public QObject {
    Q_OBJECT

    std::unique_ptr<TestDatabase> m_db;
    // Questions are answered from answers in order and text prompts from inputs; messages(),
    // notices() and questions() list what was shown, and the cases compare them exactly.
    ScriptedDialogs m_dialogs;
    // The book's "now" is 09:05 on 10/03/2015, so rowTone treats 09:00 that day as passed and
    // 10:00 as still ahead.
    FixedClock m_clock{QDateTime(QDate(2015, 3, 10), QTime(9, 5))}; // a Tuesday
    std::unique_ptr<TDmDados> m_dados;
    // Reset before m_dados in cleanupTestCase, since the book is built on m_dados's tables.
    std::unique_ptr<AgendaBook> m_book;
    SmallClinic m_clinic;
    // Stands in for the window: cases set what it shows and read back what the book changed on it.
    FakeView m_view;

    TableObject &agenda() { return m_dados->TblAgenda(); }
    QDate day(int d) const { return QDate(2015, 3, d); }

    // The view on a day, loaded as a window loads it.
    void openDay(qlonglong especialista, const QDate &date)
    {
        m_view.especialista = especialista;
        m_view.data = date;
        // reloadShown calls onReload, so every reload the book asks for loads the view's current
        // specialist and date into SqlAgenda, as the window would.
        m_view.onReload = [this] { m_book->loadDay(m_view.especialista, m_view.data, m_dados->SqlAgenda()); };
        m_view.reloadShown();
    }
    // The agenda table on the row at a time of the day loaded.
    bool onTime(const QString &time)
    {
        // False when the loaded day has no row at that time; book then starts a new row instead.
        return agenda().locate(QStringLiteral("Hora"), QTime::fromString(time, QStringLiteral("hh:mm")));
    }
    // What typing into the data panel does: the row goes into edit and takes the value, and the
    // panel shows the texts.
    void type(const QString &field, const QVariant &value)
    {
        // The row goes into edit only when it is not editing already, so several type calls build
        // one pending edit.
        QVERIFY(agenda().isEditing() || agenda().edit());
        QVERIFY(agenda().setValue(field, value));
        // Typing a patient also fills the view and runs patientChosen, which takes the plan and
        // membership from the patient's plans.
        if (field == QLatin1String("Paciente")) {
            m_view.paciente = value.toString();
            m_book->patientChosen(value.toString());
        }
        if (field == QLatin1String("Hora"))
            m_view.hora = value.toTime().toString(QStringLiteral("hh:mm"));
    }
    // Books a patient at a time of the day loaded (a free slot there, or a new row).
    void book(const QString &time, const QString &patient)
    {
        // A time with no row, such as 15:00 on a generated day, gets a new row through startNew,
        // and its time is typed.
        if (!onTime(time)) {
            m_book->startNew(m_view);
            type(QStringLiteral("Hora"), QTime::fromString(time, QStringLiteral("hh:mm")));
        }
        // Set even when the slot exists, because the save's time check reads the view's typed
        // time, not the row.
        m_view.hora = time;
        type(QStringLiteral("Paciente"), patient);
        m_book->save(m_view);
    }
    QVariant rowValue(const QString &sql) { return m_db->scalar(sql); }

private Q_SLOTS:
    void initTestCase()
    {
        // One database for the whole run; each case relies on init to clear what the previous one
        // wrote.
        m_db = std::make_unique<TestDatabase>(QStringLiteral("agenda_book"));
        QVERIFY2(m_db->ok(), qPrintable(m_db->error()));
        m_clinic = fillSmallClinic(*m_db);
        m_dados = std::make_unique<TDmDados>(InstallationSettings::load(), m_dialogs, m_clock);
        m_dados->openWith(m_db->settings());
        QVERIFY(m_dados->failedTables().isEmpty());
        m_dados->session().CurrentUserName = QStringLiteral("Recepção");
        m_book = std::make_unique<AgendaBook>(*m_dados, m_dialogs);
    }
    void cleanupTestCase()
    {
        m_book.reset();
        m_dados.reset();
        m_db.reset();
    }
    void init()
    {
        // Cancels any edit a failed case left before the rows under it are deleted.
        agenda().cancel();
        m_dialogs.clear();
        m_dialogs.answers.clear();
        m_dialogs.inputs.clear();
        m_view = FakeView();
        QVERIFY(m_db->exec(QStringLiteral("DELETE FROM agenda")));
        QVERIFY(m_db->exec(QStringLiteral("DELETE FROM bloqueio_agenda")));
        // Restores m_clinic.ana's schedule, which the generation cases rewrite.
        QVERIFY(m_db->exec(
            QStringLiteral("UPDATE especialistas SET AgendaFixa = 1, Inicio = '08:00', Termino = '12:00', Intervalo = '00:30', "
                           "Excessao = '10:00;10:30' WHERE Nome = 'Dra. Ana'")));
    }
    void cleanup()
    {
        // Nothing may stay locked or half-written after any case.
        QVERIFY(!m_dados->runner().inTransaction());
        // IS_USED_LOCK returns NULL when no connection holds the named lock, so 1 means the lock
        // for m_clinic.ana on 11/03 was given back; only that specialist and day are checked.
        QCOMPARE(rowValue(QStringLiteral("SELECT IS_USED_LOCK('%1') IS NULL")
                              .arg(AgendaDayLock::lockName(m_db->name(), m_clinic.ana, day(11))))
                     .toInt(),
                 1);
    }

    // Free slots -------------------------------------------------------------------------------
    void generation_data()
    {
        // Each row sets AgendaFixa, Inicio, Termino, Intervalo and Excessao for m_clinic.ana and
        // lists the times expected on 11/03.
        QTest::addColumn<int>("fixed");
        QTest::addColumn<QString>("inicio");
        QTest::addColumn<QString>("termino");
        QTest::addColumn<QString>("intervalo");
        QTest::addColumn<QString>("excessao");
        QTest::addColumn<QStringList>("times");
        // Both ends are included: 08:00 to 12:00 every 30 minutes is nine slots, and leaving out
        // 10:00 and 10:30 gives seven.
        QTest::newRow("08:00 to 12:00 every half hour, 10:00 and 10:30 kept free")
            << 1 << "08:00"
            << "12:00"
            << "00:30"
            << "10:00;10:30" << QStringList{"08:00", "08:30", "09:00", "09:30", "11:00", "11:30", "12:00"};
        QTest::newRow("no fixed agenda") << 0 << "08:00"
                                         << "12:00"
                                         << "00:30"
                                         << "" << QStringList{};
        // An end before the start produces nothing, not even the start.
        QTest::newRow("last slot before the first") << 1 << "12:00"
                                                    << "08:00"
                                                    << "00:30"
                                                    << "" << QStringList{};
        // Generation must end: a step that does not move on keeps the first slot and stops there.
        QTest::newRow("zero interval") << 1 << "08:00"
                                       << "12:00"
                                       << "00:00"
                                       << "" << QStringList{"08:00"};
        // Negative and unparsable intervals behave like zero: only the first slot is written, and
        // generation stops.
        QTest::newRow("negative interval") << 1 << "08:00"
                                           << "12:00"
                                           << "-00:30"
                                           << "" << QStringList{"08:00"};
        QTest::newRow("interval not a time") << 1 << "08:00"
                                             << "12:00"
                                             << ":"
                                             << "" << QStringList{"08:00"};
    }
    void generation()
    {
        QFETCH(int, fixed);
        QFETCH(QString, inicio);
        QFETCH(QString, termino);
        QFETCH(QString, intervalo);
        QFETCH(QString, excessao);
        QFETCH(QStringList, times);
        QSqlQuery q(m_db->connection());
        q.prepare(QStringLiteral("UPDATE especialistas SET AgendaFixa = ?, Inicio = ?, Termino = ?, Intervalo = ?, Excessao = ? "
                                 "WHERE Codigo = ?"));
        // Bound in the order of the placeholders, with the specialist code last for the WHERE.
        for (const QVariant &v : QVariantList{fixed, inicio, termino, intervalo, excessao, m_clinic.ana})
            q.addBindValue(v);
        QVERIFY(q.exec());
        // The book reads the specialist from TblEspecialistas, so the table is read again after
        // the direct update.
        m_dados->TblEspecialistas().refresh();
        m_book->gerahorarios(m_clinic.ana, day(11));
        QCOMPARE(dayTimes(*m_db, m_clinic.ana, day(11)), times);
        // Every generated row must be a free slot: status exactly "aguardando chegada" in lower
        // case (binary collation), plan 1, no return and an empty patient. COALESCE turns a NULL
        // patient into 'x', so a NULL also fails.
        QCOMPARE(
            rowValue(QStringLiteral("SELECT COUNT(*) FROM agenda WHERE Status <> 'aguardando chegada' COLLATE utf8mb4_bin OR "
                                    "Convenio <> 1 OR Retorno <> 0 OR COALESCE(Paciente, 'x') <> ''"))
                .toInt(),
            0);
    }

    void aDayIsGeneratedOnlyWhileItHasNoRow()
    {
        // A past day and a blocked day are generated like any other.
        QVERIFY(m_db->exec(
            QStringLiteral("INSERT INTO bloqueio_agenda (Especialista, Data) VALUES (%1, '2015-03-02')").arg(m_clinic.ana)));
        // The row in bloqueio_agenda does not stop generation for 02/03.
        m_book->gerahorarios(m_clinic.ana, day(2));
        QCOMPARE(dayTimes(*m_db, m_clinic.ana, day(2)).size(), 7);

        // One booked row, typed with "Novo" on an empty day, and the day is never generated.
        QVERIFY(m_db->exec(QStringLiteral("INSERT INTO agenda (Especialista, Data, Hora, Convenio, Paciente) VALUES "
                                          "(%1, '2015-03-12', '15:00', 1, 'PEDRO SEM PLANO')")
                               .arg(m_clinic.ana)));
        m_book->gerahorarios(m_clinic.ana, day(12));
        // The day already has a row, so generation adds nothing, not even free slots around 15:00.
        QCOMPARE(dayTimes(*m_db, m_clinic.ana, day(12)), QStringList{"15:00"});
        // Once every row of the day is gone, the next load writes the day again.
        QVERIFY(m_db->exec(QStringLiteral("DELETE FROM agenda WHERE Data = '2015-03-12'")));
        m_book->gerahorarios(m_clinic.ana, day(12));
        QCOMPARE(dayTimes(*m_db, m_clinic.ana, day(12)).size(), 7);
        // A second call on a generated day adds no rows. The audit count of 7 comes from the first
        // generation alone, since the inserts and deletes made by SQL write no log lines.
        m_book->gerahorarios(m_clinic.ana, day(12));
        QCOMPARE(dayTimes(*m_db, m_clinic.ana, day(12)).size(), 7);
        // Each slot is saved as a row of its own: one audit line each.
        QCOMPARE(
            rowValue(QStringLiteral("SELECT COUNT(*) FROM log WHERE Tabela = 'TblAgenda' AND Campo2 = '12/03/2015'")).toInt(), 7);
    }

    void horarioexcecao()
    {
        // horarioexcecao works on the current row of TblEspecialistas, so the specialist is
        // located first.
        QVERIFY(m_dados->TblEspecialistas().locate(QStringLiteral("Codigo"), m_clinic.ana));
        // "10:30:00" matches the "10:30" of Excessao, so seconds in the time are accepted;
        // m_clinic.carla's empty Excessao matches nothing.
        QVERIFY(m_book->horarioexcecao(QStringLiteral("10:30:00")));
        QVERIFY(!m_book->horarioexcecao(QStringLiteral("11:00:00")));
        QVERIFY(m_dados->TblEspecialistas().locate(QStringLiteral("Codigo"), m_clinic.carla));
        QVERIFY(!m_book->horarioexcecao(QStringLiteral("10:30")));
    }

    // The save procedure ---------------------------------------------------------------------------
    void checksBeforeSaving_data()
    {
        QTest::addColumn<bool>("withPlan");
        QTest::addColumn<bool>("withSpecialist");
        QTest::addColumn<QString>("time");
        QTest::addColumn<QString>("patient");
        QTest::addColumn<bool>("blocked");
        QTest::addColumn<QString>("message");
        // The rows fix the order of the checks: plan, specialist, time, patient, then the blocked
        // day. The last row fails all of them, and only the plan is asked.
        QTest::newRow("no plan") << false << true << "09:00"
                                 << "PEDRO" << false << "qual o convênio?";
        QTest::newRow("no specialist") << true << false << "09:00"
                                       << "PEDRO" << false << "qual o especialista?";
        // ":" is what an empty time box holds; "25:99" has the shape of a time but is not a valid
        // one.
        QTest::newRow("no time") << true << true << ":"
                                 << "PEDRO" << false << "qual o horário?";
        QTest::newRow("a time that is not one") << true << true << "25:99"
                                                << "PEDRO" << false << "qual o horário?";
        QTest::newRow("no patient") << true << true << "09:00"
                                    << "" << false << "qual o paciente?";
        QTest::newRow("blocked day") << true << true << "09:00"
                                     << "PEDRO" << true << "data bloqueada para o especialista.";
        QTest::newRow("the plan is asked first") << false << false << ":"
                                                 << "" << true << "qual o convênio?";
    }
    void checksBeforeSaving()
    {
        QFETCH(bool, withPlan);
        QFETCH(bool, withSpecialist);
        QFETCH(QString, time);
        QFETCH(QString, patient);
        QFETCH(bool, blocked);
        QFETCH(QString, message);
        if (blocked)
            QVERIFY(m_db->exec(
                QStringLiteral("INSERT INTO bloqueio_agenda (Especialista, Data) VALUES (%1, '2015-03-11')").arg(m_clinic.ana)));
        // The block is inserted before the day is loaded.
        openDay(m_clinic.ana, day(11));
        QVERIFY(onTime(QStringLiteral("09:00")));
        type(QStringLiteral("Paciente"), patient);
        // Set after openDay, which set the specialist from its argument.
        m_view.semConvenio = !withPlan;
        m_view.hora = time;
        m_view.especialista = withSpecialist ? m_clinic.ana : 0;
        m_book->save(m_view);
        // Exactly one message, because the first failed check stops the save.
        QCOMPARE(m_dialogs.messages(), QStringList{message});
        QVERIFY(agenda().isEditing()); // the row stays as typed
        // Only the blocked day disables the data panel; the other checks leave it on for
        // correction.
        QCOMPARE(m_view.dadosHabilitados, message != QLatin1String("data bloqueada para o especialista."));
        QVERIFY(bookedAt(*m_db, m_clinic.ana, day(11), QTime(9, 0)).isEmpty());
    }

    void bookingAFreeSlot()
    {
        openDay(m_clinic.ana, day(11));
        // No question is asked, because 09:00 holds only the free slot being filled.
        book(QStringLiteral("09:00"), QStringLiteral("MARIA DA SILVA SAURO"));
        QCOMPARE(m_dialogs.questions(), QStringList());
        QCOMPARE(m_dialogs.notices(), QStringList{"Registro Salvo"});
        QCOMPARE(bookedAt(*m_db, m_clinic.ana, day(11), QTime(9, 0)), QStringList{"MARIA DA SILVA SAURO"});
        // The plan and membership came from the patient's plans; the patient is active again.
        QCOMPARE(rowValue(QStringLiteral("SELECT CONCAT(Convenio, '/', Matricula) FROM agenda WHERE Paciente <> ''")).toString(),
                 QStringLiteral("2/U-123"));
        // The booked patient was inactive in fillSmallClinic, and saving the booking sets Ativo to
        // 1.
        QCOMPARE(rowValue(QStringLiteral("SELECT Ativo FROM pacientes WHERE Nome = 'MARIA DA SILVA SAURO'")).toInt(), 1);
        // Still seven rows, because the booking filled a free slot rather than adding a row.
        QCOMPARE(m_dados->SqlAgenda().rowCount(), 7); // the day was read again
    }

    void doubleBooking_data()
    {
        QTest::addColumn<bool>("otherBooked");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<QStringList>("booked");
        // A free slot at 09:00 is not a booking: bookedAt counts only rows with a patient, and no
        // question is asked.
        QTest::newRow("only a free slot there") << false << false << QStringList{"PEDRO SEM PLANO"};
        QTest::newRow("a booking there, No") << true << false << QStringList{"JOSE PENDENTE"};
        QTest::newRow("a booking there, Yes") << true << true << QStringList{"JOSE PENDENTE", "PEDRO SEM PLANO"};
    }
    void doubleBooking()
    {
        QFETCH(bool, otherBooked);
        QFETCH(bool, answer);
        QFETCH(QStringList, booked);
        openDay(m_clinic.ana, day(11));
        if (otherBooked)
            QVERIFY(m_db->exec(QStringLiteral("UPDATE agenda SET Paciente = 'JOSE PENDENTE' WHERE Hora = '09:00'")));
        // The answer is queued even when no question comes; init clears the queue.
        m_dialogs.answers << answer;
        // startNew always makes a new row, so the 09:00 slot and the new row both stand at 09:00.
        m_book->startNew(m_view);
        type(QStringLiteral("Hora"), QTime(9, 0));
        type(QStringLiteral("Paciente"), QStringLiteral("PEDRO SEM PLANO"));
        type(QStringLiteral("Convenio"), 1);
        m_book->save(m_view);
        QCOMPARE(m_dialogs.questions(),
                 otherBooked ? QStringList{"encontrei um agendamento para o mesmo horário.  prossigo"} : QStringList());
        QCOMPARE(bookedAt(*m_db, m_clinic.ana, day(11), QTime(9, 0)), booked);
        // After No the row stays in edit with what was typed; after Yes, or with no question, it
        // is saved.
        QCOMPARE(agenda().isEditing(), otherBooked && !answer); // "No" keeps what was typed
    }

    void slotBookedElsewhereMeanwhile_data()
    {
        QTest::addColumn<bool>("answer");
        QTest::addColumn<QStringList>("booked");
        QTest::newRow("No") << false << QStringList{"OUTRA ESTACAO"};
        QTest::newRow("Yes: a row of its own") << true << QStringList{"OUTRA ESTACAO", "PEDRO SEM PLANO"};
    }
    void slotBookedElsewhereMeanwhile()
    {
        QFETCH(bool, answer);
        QFETCH(QStringList, booked);
        openDay(m_clinic.ana, day(11));
        QVERIFY(onTime(QStringLiteral("09:00")));
        type(QStringLiteral("Paciente"), QStringLiteral("PEDRO SEM PLANO"));
        type(QStringLiteral("Convenio"), 1);
        m_view.hora = QStringLiteral("09:00");
        // Another station books the same slot while this one is typing.
        QVERIFY(m_db->exec(QStringLiteral("UPDATE agenda SET Paciente = 'OUTRA ESTACAO' WHERE Hora = '09:00'")));
        m_dialogs.answers << answer;
        m_book->save(m_view);
        // The row was free when typing began; the question comes from what is in the database at
        // save time.
        QCOMPARE(m_dialogs.questions(), QStringList{"encontrei um agendamento para o mesmo horário.  prossigo"});
        QCOMPARE(bookedAt(*m_db, m_clinic.ana, day(11), QTime(9, 0)), booked);
        QCOMPARE(m_dialogs.notices(), answer ? QStringList{"Registro Salvo"} : QStringList());
        QCOMPARE(agenda().isEditing(), !answer);
        // Yes keeps the other station's booking and saves this one as a new row, so there is one
        // audit line referring to the highest Codigo.
        if (answer)
            QCOMPARE(rowValue(QStringLiteral("SELECT COUNT(*) FROM log WHERE Tabela = 'TblAgenda' AND Referencia = "
                                             "(SELECT MAX(Codigo) FROM agenda)"))
                         .toInt(),
                     1);
    }

    void slotDeletedElsewhereMeanwhile()
    {
        openDay(m_clinic.ana, day(11));
        QVERIFY(onTime(QStringLiteral("09:00")));
        type(QStringLiteral("Paciente"), QStringLiteral("PEDRO SEM PLANO"));
        type(QStringLiteral("Convenio"), 1);
        m_view.hora = QStringLiteral("09:00");
        // The row being edited is deleted under it; the save writes the booking anyway and asks
        // nothing.
        QVERIFY(m_db->exec(QStringLiteral("DELETE FROM agenda WHERE Hora = '09:00'")));
        m_book->save(m_view);
        QCOMPARE(m_dialogs.questions(), QStringList());
        QCOMPARE(bookedAt(*m_db, m_clinic.ana, day(11), QTime(9, 0)), QStringList{"PEDRO SEM PLANO"});
    }

    void dayHeldByAnotherStation()
    {
        openDay(m_clinic.ana, day(11));
        QVERIFY(onTime(QStringLiteral("09:00")));
        type(QStringLiteral("Paciente"), QStringLiteral("PEDRO SEM PLANO"));
        type(QStringLiteral("Convenio"), 1);
        m_view.hora = QStringLiteral("09:00");
        // Another connection holds the day's lock (a station stopped in the middle of a save).
        const QString lock = AgendaDayLock::lockName(m_db->name(), m_clinic.ana, day(11));
        // Taken through the test's own connection with a timeout of 0; 1 means the lock was free
        // and is now held.
        QCOMPARE(m_db->scalar(QStringLiteral("SELECT GET_LOCK('%1', 0)").arg(lock)).toInt(), 1);
        // The save waits at most one second for the lock before giving up with the message below.
        m_book->setLockWaitSeconds(1);
        m_book->save(m_view);
        QCOMPARE(m_dialogs.messages(), QStringList{"a agenda deste dia está sendo gravada por outra estação.  tente novamente."});
        // The edit survives the refused save, so the same save can be repeated unchanged.
        QVERIFY(agenda().isEditing());
        QVERIFY(bookedAt(*m_db, m_clinic.ana, day(11), QTime(9, 0)).isEmpty());
        // Given back, the same save goes through.
        m_db->scalar(QStringLiteral("SELECT RELEASE_LOCK('%1')").arg(lock));
        m_book->setLockWaitSeconds(10);
        m_book->save(m_view);
        QCOMPARE(bookedAt(*m_db, m_clinic.ana, day(11), QTime(9, 0)), QStringList{"PEDRO SEM PLANO"});
    }

    void removalConfirmation()
    {
        openDay(m_clinic.ana, day(11));
        book(QStringLiteral("09:30"), QStringLiteral("MARIA DA SILVA SAURO"));
        // Set by SQL so that the checks below show what the refused removal keeps.
        QVERIFY(m_db->exec(QStringLiteral("UPDATE agenda SET Sala = 'Sala 2', Status = 'Atendendo' WHERE Paciente <> ''")));
        agenda().refresh();
        m_dialogs.clear();
        QVERIFY(onTime(QStringLiteral("09:30")));
        m_dialogs.answers << false;
        type(QStringLiteral("Paciente"), QString());
        m_view.paciente = QStringLiteral("MARIA DA SILVA SAURO"); // the panel still names her: the save goes on to the hook
        m_book->save(m_view);
        QCOMPARE(m_dialogs.questions(),
                 QStringList{"Confirma a remoção do paciente MARIA DA SILVA SAURO deste horário da agenda?"});
        // pacienteanterior keeps the cleared name even though the removal was refused.
        QCOMPARE(m_book->pacienteanterior(), QStringLiteral("MARIA DA SILVA SAURO"));
        QVERIFY(!agenda().isEditing());
        QCOMPARE(bookedAt(*m_db, m_clinic.ana, day(11), QTime(9, 30)), QStringList{"MARIA DA SILVA SAURO"});
        // The plan stays 2: the refusal restores the whole row, not only the patient.
        QCOMPARE(rowValue(QStringLiteral("SELECT Convenio FROM agenda WHERE Hora = '09:30'")).toInt(), 2);
    }

    void unbooking()
    {
        openDay(m_clinic.ana, day(11));
        book(QStringLiteral("09:30"), QStringLiteral("MARIA DA SILVA SAURO"));
        QVERIFY(m_db->exec(QStringLiteral("UPDATE agenda SET Sala = 'Sala 2', Status = 'Atendendo', Telefone = '123', "
                                          "RetornoData = '2015-04-01' WHERE Paciente <> ''")));
        agenda().refresh();
        QVERIFY(onTime(QStringLiteral("09:30")));
        m_dialogs.clear();
        // Two Yes answers: one to unbook, one to the removal question that unbooking leads to.
        m_dialogs.answers << true << true;
        const int reloads = m_view.recargas;
        m_book->unbook(m_view);
        QCOMPARE(m_dialogs.questions(),
                 (QStringList{"confirma a desmarcação desta consulta?",
                              "Confirma a remoção do paciente MARIA DA SILVA SAURO deste horário da agenda?"}));
        // Exactly one reload of the view. CONCAT_WS skips NULLs but keeps empty strings, so the
        // leading "|" shows the patient became empty rather than NULL, while the plan went back to
        // 1.
        QCOMPARE(m_view.recargas, reloads + 1);
        // Only the patient and the plan change.
        QCOMPARE(
            rowValue(QStringLiteral("SELECT CONCAT_WS('|', Paciente, Convenio, Sala, Status, Matricula, Telefone, RetornoData) "
                                    "FROM agenda WHERE Hora = '09:30'"))
                .toString(),
            QStringLiteral("|1|Sala 2|Atendendo|U-123|123|2015-04-01"));
    }

    void returnVisitQuestion_data()
    {
        QTest::addColumn<QString>("earlierStatus");
        QTest::addColumn<int>("earlierDaysBefore");
        QTest::addColumn<bool>("asked");
        // Config Retorno is 30: an attended visit 10 days earlier falls inside it, one 31 days
        // earlier does not, and a missed visit never counts.
        QTest::newRow("attended 10 days before") << "Atendido" << 10 << true;
        QTest::newRow("attended 31 days before") << "Atendido" << 31 << false;
        QTest::newRow("missed 10 days before") << "Faltou" << 10 << false;
    }
    void returnVisitQuestion()
    {
        QFETCH(QString, earlierStatus);
        QFETCH(int, earlierDaysBefore);
        QFETCH(bool, asked);
        QSqlQuery q(m_db->connection());
        q.prepare(QStringLiteral("INSERT INTO agenda (Especialista, Data, Hora, Convenio, Paciente, Retorno, Status) "
                                 "VALUES (?, ?, '08:00', 1, 'MARIA DA SILVA SAURO', 0, ?)"));
        q.addBindValue(m_clinic.ana);
        // The earlier visit is 11/03 minus the given days, at 08:00, with the same specialist.
        q.addBindValue(day(11).addDays(-earlierDaysBefore));
        q.addBindValue(earlierStatus);
        QVERIFY(q.exec());
        openDay(m_clinic.ana, day(11));
        QVERIFY(onTime(QStringLiteral("11:00")));
        type(QStringLiteral("Retorno"), 1); // ticked, and answered No
        m_dialogs.answers << false;
        book(QStringLiteral("11:00"), QStringLiteral("MARIA DA SILVA SAURO"));
        QCOMPARE(m_dialogs.questions(),
                 asked ? QStringList{"Encontrada uma consulta há menos de 30 dias.  Deseja agendar como retorno?"}
                       : QStringList());
        // When asked and answered No, the row is saved with Retorno 0; when not asked, the ticked
        // 1 is kept.
        QCOMPARE(rowValue(QStringLiteral("SELECT Retorno FROM agenda WHERE Hora = '11:00'")).toInt(), asked ? 0 : 1);
    }

    void returnBooking()
    {
        openDay(m_clinic.ana, day(11));
        QVERIFY(onTime(QStringLiteral("09:00")));
        type(QStringLiteral("Retorno"), 1);
        // A return date together with the view's return text makes the save offer to book the
        // return.
        type(QStringLiteral("RetornoData"), day(25));
        m_view.retorno = QStringLiteral("25/03/2015");
        m_dialogs.answers << true;
        book(QStringLiteral("09:00"), QStringLiteral("MARIA DA SILVA SAURO"));
        QCOMPARE(m_dialogs.questions(), QStringList{"posso agendar a consulta de retorno?"});
        // After Yes the book tells the person to finish the new row.
        QCOMPARE(m_dialogs.messages(), QStringList{"finalize o preenchimento dos dados"});
        // The calendar moved to the return day, which was loaded (and so generated) ...
        QCOMPARE(m_view.data, day(25));
        // Seven rows, because loading the return day generated it.
        QCOMPARE(dayTimes(*m_db, m_clinic.ana, day(25)).size(), 7);
        // The return date is also written to the patient's Retorno.
        QCOMPARE(rowValue(QStringLiteral("SELECT Retorno FROM pacientes WHERE Nome = 'MARIA DA SILVA SAURO'")).toDate(), day(25));
        // ... and a new row waits for its time.
        QCOMPARE(agenda().state(), TableObject::State::Insert);
        QCOMPARE(agenda().value(QStringLiteral("Data")).toDate(), day(25));
        QCOMPARE(agenda().text(QStringLiteral("Paciente")), QStringLiteral("MARIA DA SILVA SAURO"));
        QCOMPARE(agenda().value(QStringLiteral("Retorno")).toInt(), 1);
        // The new row carries the patient, Retorno 1 and the patient's plan 2, but no time yet.
        QCOMPARE(agenda().value(QStringLiteral("Convenio")).toInt(), 2);
        m_dialogs.clear();
        type(QStringLiteral("Hora"), QTime(11, 30));
        m_view.hora = QStringLiteral("11:30");
        m_book->save(m_view);
        // The new row is booked at 11:30 on the return day.
        QCOMPARE(bookedAt(*m_db, m_clinic.ana, day(25), QTime(11, 30)), QStringList{"MARIA DA SILVA SAURO"});
    }

    void newRow()
    {
        m_view.data = day(11);
        m_book->startNew(m_view);
        // With no specialist chosen, startNew refuses and starts nothing.
        QCOMPARE(m_dialogs.messages(), QStringList{"informe primeiro o nome do especialista"});
        QVERIFY(!agenda().isEditing());
        QVERIFY(m_db->exec(
            QStringLiteral("INSERT INTO bloqueio_agenda (Especialista, Data) VALUES (%1, '2015-03-11')").arg(m_clinic.bruno)));
        m_view.especialista = m_clinic.bruno;
        m_book->startNew(m_view);
        // The day is blocked for m_clinic.bruno, so startNew is refused and the panel disabled.
        QCOMPARE(m_dialogs.messages().last(), QStringLiteral("data bloqueada para o especialista."));
        QVERIFY(!m_view.dadosHabilitados);
        m_view.data = day(12);
        const int reloads = m_view.recargas;
        m_book->startNew(m_view);
        // An open day enables the panel again.
        QVERIFY(m_view.dadosHabilitados);
        QCOMPARE(agenda().state(), TableObject::State::Insert);
        QCOMPARE(agenda().value(QStringLiteral("Convenio")).toInt(), 1);
        QCOMPARE(agenda().value(QStringLiteral("Retorno")).toInt(), 0);
        QCOMPARE(agenda().value(QStringLiteral("Especialista")).toLongLong(), m_clinic.bruno);
        // The new row's status starts capitalised; the saved row below has it in lower case.
        QCOMPARE(agenda().text(QStringLiteral("Status")), QStringLiteral("Aguardando chegada"));
        // Data stays null until the save, which takes the calendar date, 12/03.
        QVERIFY(agenda().value(QStringLiteral("Data")).isNull());
        QCOMPARE(m_view.recargas, reloads); // "Novo" reads nothing again
        // Saved, the row takes the calendar's date and the status in lower case.
        type(QStringLiteral("Hora"), QTime(16, 0));
        type(QStringLiteral("Paciente"), QStringLiteral("PEDRO SEM PLANO"));
        type(QStringLiteral("Convenio"), 1);
        m_book->save(m_view);
        QCOMPARE(
            rowValue(QStringLiteral("SELECT CONCAT(Data, ' ', Status) FROM agenda WHERE Especialista = %1").arg(m_clinic.bruno))
                .toString(),
            QStringLiteral("2015-03-12 aguardando chegada"));
    }

    void deleteAndCancel()
    {
        openDay(m_clinic.ana, day(11));
        QVERIFY(onTime(QStringLiteral("08:00")));
        // The first removal is answered No, the second Yes.
        m_dialogs.answers << false << true;
        m_book->remove(m_view);
        // Still seven rows after No.
        QCOMPARE(dayTimes(*m_db, m_clinic.ana, day(11)).size(), 7);
        QVERIFY(onTime(QStringLiteral("08:00")));
        m_book->remove(m_view);
        QCOMPARE(m_dialogs.questions(), (QStringList{"posso excluir este registro?", "posso excluir este registro?"}));
        // After Yes the 08:00 row is gone, so 08:30 comes first.
        QCOMPARE(dayTimes(*m_db, m_clinic.ana, day(11)).first(), QStringLiteral("08:30"));
        QVERIFY(onTime(QStringLiteral("08:30")));
        type(QStringLiteral("Sala"), QStringLiteral("3"));
        m_book->cancel(m_view);
        QVERIFY(!agenda().isEditing());
        // cancel drops the typed Sala, so nothing was written.
        QVERIFY(rowValue(QStringLiteral("SELECT COUNT(*) FROM agenda WHERE Sala = '3'")).toInt() == 0);
    }

    // Replication ----------------------------------------------------------------------------------
    void replication_data()
    {
        QTest::addColumn<QString>("until");
        QTest::addColumn<QString>("interval");
        QTest::addColumn<QStringList>("dates");
        QTest::addColumn<QString>("message");
        const QString done = QStringLiteral("consultas agendadas com sucesso");
        const QString badInterval = QStringLiteral("o intervalo deve ser um número inteiro de dias, de 1 em diante");
        // From 10/03 every 7 days up to and including 31/03 gives 17, 24 and 31.
        QTest::newRow("every 7 days to 31/03") << "31/03/2015"
                                               << "7" << QStringList{"2015-03-17", "2015-03-24", "2015-03-31"} << done;
        // An end of 15/03 comes before the first copy on 17/03: no rows, yet the success message.
        QTest::newRow("end before the first copy") << "15/03/2015"
                                                   << "7" << QStringList{} << done;
        QTest::newRow("interval 0") << "31/03/2015"
                                    << "0" << QStringList{} << badInterval;
        QTest::newRow("negative interval") << "31/03/2015"
                                           << "-7" << QStringList{} << badInterval;
        QTest::newRow("interval not a number") << "31/03/2015"
                                               << "sete" << QStringList{} << badInterval;
        // 31/02 does not exist, so the end date is refused with its own message.
        QTest::newRow("end not a date") << "31/02/2015"
                                        << "7" << QStringList{} << "'31/02/2015' não é uma data válida";
    }
    void replication()
    {
        QFETCH(QString, until);
        QFETCH(QString, interval);
        QFETCH(QStringList, dates);
        QFETCH(QString, message);
        // 10/03: a day attended before, so that a checked save would ask about a return visit.
        QVERIFY(
            m_db->exec(QStringLiteral("INSERT INTO agenda (Especialista, Data, Hora, Convenio, Paciente, Retorno, Status) VALUES "
                                      "(%1, '2015-03-09', '08:00', 2, 'MARIA DA SILVA SAURO', 0, 'Atendido')")
                           .arg(m_clinic.ana)));
        openDay(m_clinic.ana, day(10));
        book(QStringLiteral("09:00"), QStringLiteral("MARIA DA SILVA SAURO"));
        // Set by SQL so that the copies show they take the room of the row being replicated.
        QVERIFY(m_db->exec(QStringLiteral("UPDATE agenda SET Sala = '4' WHERE Data = '2015-03-10' AND Paciente <> ''")));
        agenda().refresh();
        QVERIFY(onTime(QStringLiteral("09:00")));
        m_dialogs.clear();
        m_dialogs.answers << true;
        // Answered in order: the end date first, then the interval.
        m_dialogs.inputs << until << interval;
        m_book->replicate(m_view);
        QCOMPARE(m_dialogs.questions(), QStringList{"confirma a replicação deste horário para o paciente selecionado?"});
        QCOMPARE(m_dialogs.messages(), QStringList{message});
        QStringList got;
        QSqlQuery q(m_db->connection());
        q.exec(QStringLiteral("SELECT Data, Hora, Paciente, Sala, Convenio, Matricula, Retorno, Status FROM agenda WHERE Data > "
                              "'2015-03-10' ORDER BY Data"));
        while (q.next()) {
            got << q.value(0).toDate().toString(Qt::ISODate);
            QCOMPARE(q.value(1).toTime(), QTime(9, 0));
            QCOMPARE(q.value(2).toString(), QStringLiteral("MARIA DA SILVA SAURO"));
            QCOMPARE(q.value(3).toString(), QStringLiteral("4"));
            QCOMPARE(q.value(4).toInt(), 2);
            QCOMPARE(q.value(5).toString(), QStringLiteral("U-123"));
            // Every copy has Retorno 0 and the lower-case status of a new booking.
            QCOMPARE(q.value(6).toInt(), 0);
            QCOMPARE(q.value(7).toString(), QStringLiteral("aguardando chegada"));
        }
        // Copies exist on the listed dates only, in date order.
        QCOMPARE(got, dates);
        // The before-save hook is back, however the run ended.
        QVERIFY(m_book->beforeSaveEnabled());
    }

    void replicationCancelled()
    {
        openDay(m_clinic.ana, day(10));
        QVERIFY(onTime(QStringLiteral("09:00")));
        m_dialogs.answers << true << true;
        // First run: end date cancelled. Second run: end date given, interval cancelled. Both runs
        // are confirmed with Yes.
        m_dialogs.inputs << std::optional<QString>() << QStringLiteral("31/03/2015") << std::optional<QString>();
        m_book->replicate(m_view);
        m_book->replicate(m_view);
        // Neither run wrote a copy.
        QCOMPARE(rowValue(QStringLiteral("SELECT COUNT(*) FROM agenda WHERE Data > '2015-03-10'")).toInt(), 0);
        QVERIFY(m_book->beforeSaveEnabled());
    }

    // Look-ups of the data panel ---------------------------------------------------------------------
    void patientLookups()
    {
        openDay(m_clinic.ana, day(11));
        QVERIFY(onTime(QStringLiteral("08:00")));
        // A patient without plans leaves no plan: the save will ask for one.
        type(QStringLiteral("Paciente"), QStringLiteral("PEDRO"));
        QCOMPARE(agenda().value(QStringLiteral("Convenio")).toInt(), 0);
        // The first plan of the patient found by the beginning of the name.
        type(QStringLiteral("Paciente"), QStringLiteral("MARIA"));
        QCOMPARE(agenda().value(QStringLiteral("Convenio")).toInt(), 2);
        QCOMPARE(agenda().text(QStringLiteral("Matricula")), QStringLiteral("U-123"));
        // The phone comes only for the whole name, and only into an empty phone.
        m_book->patientLeft(QStringLiteral("MARIA"));
        QVERIFY(agenda().text(QStringLiteral("Telefone")).isEmpty());
        // The whole name in lower case does, so the match ignores case.
        type(QStringLiteral("Paciente"), QStringLiteral("maria da silva sauro"));
        m_book->patientLeft(QStringLiteral("maria da silva sauro"));
        QCOMPARE(agenda().text(QStringLiteral("Telefone")), QStringLiteral("(11)3333-4444"));
        // Choosing a plan brings its membership number, for the exact name only.
        type(QStringLiteral("Matricula"), QString());
        // Plan 2 is the patient's plan in pac_conv and brings U-123.
        m_book->insurancePlanChosen(QStringLiteral("MARIA DA SILVA SAURO"), m_clinic.unimed);
        QCOMPARE(agenda().text(QStringLiteral("Matricula")), QStringLiteral("U-123"));
        type(QStringLiteral("Matricula"), QString());
        // The patient has no membership under plan 1, so the membership stays empty.
        m_book->insurancePlanChosen(QStringLiteral("MARIA DA SILVA SAURO"), m_clinic.particular);
        QVERIFY(agenda().text(QStringLiteral("Matricula")).isEmpty());
        // Cancelled so that the typed values are not saved.
        agenda().cancel();
    }

    void pendingPatient_data()
    {
        QTest::addColumn<bool>("abort");
        QTest::newRow("abort") << true;
        QTest::newRow("go on") << false;
    }
    void pendingPatient()
    {
        QFETCH(bool, abort);
        openDay(m_clinic.ana, day(11));
        QVERIFY(onTime(QStringLiteral("08:00")));
        type(QStringLiteral("Paciente"), QStringLiteral("JOSE PENDENTE"));
        m_dialogs.answers << abort;
        // Leaving the patient box with a patient marked Pendente asks whether to abort.
        m_book->patientLeft(QStringLiteral("JOSE PENDENTE"));
        QCOMPARE(m_dialogs.questions(),
                 QStringList{"encontrei que este paciente possui pendências! posso abortar o agendamento?"});
        // Yes cancels the edit; No keeps it and fills the phone.
        QCOMPARE(agenda().isEditing(), !abort);
        if (!abort)
            QCOMPARE(agenda().text(QStringLiteral("Telefone")), QStringLiteral("(11)2222-1111"));
        agenda().cancel();
    }

    // Loaders ----------------------------------------------------------------------------------------
    void restrictedUserSeesOwnAgenda()
    {
        QVERIFY(
            m_db->exec(QStringLiteral("INSERT INTO agenda (Especialista, Data, Hora, Convenio, Paciente) VALUES "
                                      "(%1, '2015-03-11', '14:00', 1, 'PEDRO SEM PLANO'), (%2, '2015-03-11', '15:00', 1, 'X')")
                           .arg(m_clinic.carla)
                           .arg(m_clinic.bruno)));
        Session &session = m_dados->session();
        // A copy of the session, put back after the restricted part.
        const Session before = session;
        session.CurrentUserCode = qint32(m_clinic.carla);
        session.CurrentUserName = QStringLiteral("Dra. Carla");
        session.CurrentUserRestricted = true;
        // Whichever specialist is chosen, m_clinic.bruno or none, a restricted user sees only the
        // rows under their own code: one row.
        for (qlonglong chosen : {m_clinic.bruno, 0LL}) {
            m_book->loadDay(chosen, day(11), m_dados->SqlAgenda());
            QCOMPARE(m_dados->SqlAgenda().rowCount(), 1);
            QCOMPARE(m_dados->SqlAgenda().value(QStringLiteral("Paciente")).toString(), QStringLiteral("PEDRO SEM PLANO"));
        }
        session = before;
        // Unrestricted again, choosing no specialist loads nothing and leaves the agenda with no
        // current row.
        m_book->loadDay(0, day(11), m_dados->SqlAgenda());
        QCOMPARE(m_dados->SqlAgenda().rowCount(), 0);
        QVERIFY(!agenda().hasCurrentRow());
    }

    void monthMarks()
    {
        // Day 2 gets its generated slots and 31/03 gets a row. 01/04 is another month and
        // m_clinic.bruno's 20/03 belongs to another specialist, so only days 2 and 31 are marked,
        // in date order.
        m_book->gerahorarios(m_clinic.ana, day(2));
        QVERIFY(m_db->exec(QStringLiteral("INSERT INTO agenda (Especialista, Data, Hora, Convenio, Paciente) VALUES "
                                          "(%1, '2015-03-31', '09:00', 1, 'X'), (%1, '2015-04-01', '09:00', 1, 'X'), "
                                          "(%2, '2015-03-20', '09:00', 1, 'X')")
                               .arg(m_clinic.ana)
                               .arg(m_clinic.bruno)));
        QCOMPARE(m_book->daysWithAppointments(m_clinic.ana, day(15)), (QList<QDate>{day(2), day(31)}));
    }

    // Rules without data -------------------------------------------------------------------------------
    void rowTone_data()
    {
        QTest::addColumn<QString>("patient");
        QTest::addColumn<int>("retorno");
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QTime>("time");
        QTest::addColumn<QString>("status");
        QTest::addColumn<int>("tone");
        const QDate today(2015, 3, 10);
        // Now is 10/03 09:05. A booking at 10:00 today is plain, and a free slot is plain whatever
        // its date and status. A ticked return later today is a return, but 09:00 today has
        // passed, so it is late even when ticked. An earlier day is late unless the status is
        // "Atendido", matched in that case only.
        QTest::newRow("booked later today") << "ANA" << 0 << today << QTime(10, 0) << "Aguardando chegada" << int(RowTone::Plain);
        QTest::newRow("free slot whose time passed")
            << "" << 1 << QDate(2015, 3, 1) << QTime(8, 0) << "Atendido" << int(RowTone::Plain);
        QTest::newRow("return visit") << "ANA" << 1 << today << QTime(10, 0) << "" << int(RowTone::Return);
        QTest::newRow("time passed today") << "ANA" << 1 << today << QTime(9, 0) << "" << int(RowTone::Late);
        QTest::newRow("an earlier day") << "ANA" << 0 << QDate(2015, 3, 9) << QTime(23, 0) << "Faltou" << int(RowTone::Late);
        QTest::newRow("attended") << "ANA" << 1 << QDate(2015, 3, 9) << QTime(8, 0) << "Atendido" << int(RowTone::Attended);
        QTest::newRow("attended in lower case")
            << "ANA" << 0 << QDate(2015, 3, 9) << QTime(8, 0) << "atendido" << int(RowTone::Late);
    }
    void rowTone()
    {
        QFETCH(QString, patient);
        QFETCH(int, retorno);
        QFETCH(QDate, date);
        QFETCH(QTime, time);
        QFETCH(QString, status);
        QFETCH(int, tone);
        // Fields go in the order patient, return, date, time, status, with the same "now" as the
        // clock.
        QCOMPARE(int(agendaRowTone({patient, retorno, date, time, status}, QDateTime(QDate(2015, 3, 10), QTime(9, 5)))), tone);
    }

    void colours()
    {
        // The text colour is checked for the attended tone alone.
        QCOMPARE(rowColours(RowTone::Plain).background, QColor(Qt::white));
        QCOMPARE(rowColours(RowTone::Return).background, QColor(0, 128, 0));
        QCOMPARE(rowColours(RowTone::Late).background, QColor(255, 0, 0));
        QCOMPARE(rowColours(RowTone::Attended).background, QColor(0, 0, 255));
        QCOMPARE(rowColours(RowTone::Attended).text, QColor(Qt::white));
    }

    void weeks_data()
    {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QDate>("monday");
        QTest::addColumn<QString>("name");
        // Weeks run Monday to Sunday, so Sunday 15/03 belongs to the week of Monday 09/03.
        QTest::newRow("Sunday") << QDate(2015, 3, 15) << QDate(2015, 3, 9) << "domingo";
        QTest::newRow("Monday") << QDate(2015, 3, 9) << QDate(2015, 3, 9) << "segunda-feira";
        QTest::newRow("Wednesday") << QDate(2015, 3, 11) << QDate(2015, 3, 9) << "quarta-feira";
        // Saturday 04/04 falls in the week that starts on Monday 30/03.
        QTest::newRow("Saturday across a month") << QDate(2015, 4, 4) << QDate(2015, 3, 30) << "sábado";
    }
    void weeks()
    {
        QFETCH(QDate, date);
        QFETCH(QDate, monday);
        QFETCH(QString, name);
        QCOMPARE(mondayOfWeek(date), monday);
        QCOMPARE(diadasemana(date), name);
    }

    void weekPrintoutLines()
    {
        // The line is "hh:mm:ss - ", then the patient cut to its first 11 characters, then a
        // carriage return.
        QCOMPARE(weekPrintoutLine(QTime(8, 30), QStringLiteral("MARIA DA SILVA SAURO")),
                 QStringLiteral("08:30:00 - MARIA DA SI\r"));
        // An empty patient leaves only the prefix and the carriage return.
        QCOMPARE(weekPrintoutLine(QTime(9, 0), QString()), QStringLiteral("09:00:00 - \r"));
    }
};

// QTEST_MAIN creates the application object and runs each private slot as a case, with each _data
// slot feeding rows to its case.
QTEST_MAIN(TstAgendaBook)
#include "tst_agenda_book.moc"
