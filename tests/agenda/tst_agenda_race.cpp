// Several stations at once, each a thread with its own connection, data module and appointment
// book, started together many times over: saving the same specialist, day and time never books
// it twice without the question, and nothing saved is lost; loading the same empty day of a
// fixed agenda writes its free slots once; moving an appointment to an hour another station is
// booking asks like a booking does.
#include "agenda/agenda_book.h"
#include "agenda_fixture.h"
#include "data/dm_dados.h"
#include "domain/clock.h"
#include "scripted_dialogs.h"
#include "test_database.h"

#include <QSqlQuery>
#include <QTest>
#include <QThread>

#include <barrier>
#include <functional>

using namespace quelvara;
using namespace quelvara::test;

namespace {

constexpr int Stations = 4;
constexpr int Rounds = 25;
const QString DoubleBooking = QStringLiteral("encontrei um agendamento para o mesmo horário.  prossigo");

// What one station did in one round.
struct Outcome {
    bool asked = false;    // the double-booking question came
    bool declined = false; // ... and was answered No, so this station's booking was not written
};

// One station: its own data module on its own connection, in its own thread.
class Station : public QThread {
public:
    Station(int number, ConnectionSettings database, std::barrier<> &start, std::barrier<> &done,
            std::function<void(Station &, int round)> work)
        : m_number(number)
        , m_database(std::move(database))
        , m_start(start)
        , m_done(done)
        , m_work(std::move(work))
    {
    }
    int number() const { return m_number; }
    ScriptedDialogs dialogs;
    FixedClock clock{QDateTime(QDate(2015, 3, 10), QTime(9, 5))};
    std::unique_ptr<TDmDados> dados;
    std::unique_ptr<AgendaBook> book;
    QList<Outcome> outcomes;
    QString error;
    std::barrier<> &together() { return m_start; }

protected:
    void run() override
    {
        dados = std::make_unique<TDmDados>(InstallationSettings::load(), dialogs, clock);
        dados->openWith(m_database);
        if (!dados->failedTables().isEmpty())
            error = QStringLiteral("station %1 could not open its tables").arg(m_number);
        dados->session().CurrentUserName = QStringLiteral("Estação %1").arg(m_number);
        book = std::make_unique<AgendaBook>(*dados, dialogs);
        for (int round = 0; round < Rounds; ++round) {
            m_work(*this, round);
            m_done.arrive_and_wait();
        }
        book.reset();
        dados.reset();
    }

private:
    int m_number;
    ConnectionSettings m_database;
    std::barrier<> &m_start;
    std::barrier<> &m_done;
    std::function<void(Station &, int)> m_work;
};

} // namespace

class TstAgendaRace : public QObject {
    Q_OBJECT

    std::unique_ptr<TestDatabase> m_db;
    SmallClinic m_clinic;

    // Runs work on every station, Rounds times, each round started together.
    std::vector<std::unique_ptr<Station>> run(const std::function<void(Station &, int)> &work)
    {
        std::barrier<> start(Stations);
        std::barrier<> done(Stations);
        std::vector<std::unique_ptr<Station>> stations;
        for (int i = 0; i < Stations; ++i)
            stations.push_back(std::make_unique<Station>(i + 1, m_db->settings(), start, done, work));
        for (auto &s : stations)
            s->start();
        for (auto &s : stations)
            s->wait();
        for (auto &s : stations)
            if (s->error.isEmpty() && s->outcomes.size() != Rounds && s->outcomes.size() != 0)
                s->error = QStringLiteral("station %1 ran %2 rounds").arg(s->number()).arg(s->outcomes.size());
        return stations;
    }

    // Where the stations book: "P<station>" at 10:00 in Dr. Bruno's agenda (no fixed agenda:
    // each booking a new row of its own), or all in the same free slot of Dra. Ana's, 09:00.
    bool m_freeSlot = false;
    qlonglong specialist() const { return m_freeSlot ? m_clinic.ana : m_clinic.bruno; }
    QTime time() const { return m_freeSlot ? QTime(9, 0) : QTime(10, 0); }

    // A station books at the round's day, everything typed before the stations start together.
    void bookTogether(Station &s, int round)
    {
        const QDate day = QDate(2015, 4, 1).addDays(round);
        FakeView view;
        view.especialista = specialist();
        view.data = day;
        view.hora = time().toString(QStringLiteral("hh:mm"));
        view.paciente = QStringLiteral("P%1").arg(s.number());
        TableObject &agenda = s.dados->TblAgenda();
        s.book->loadDay(specialist(), day, s.dados->SqlAgenda());
        if (m_freeSlot) {
            if (!agenda.locate(QStringLiteral("Hora"), time()) || !agenda.edit())
                s.error = QStringLiteral("station %1 found no free slot").arg(s.number());
        } else {
            s.book->startNew(view);
            agenda.setValue(QStringLiteral("Hora"), time());
        }
        agenda.setValue(QStringLiteral("Paciente"), view.paciente);
        const qsizetype before = s.dialogs.questions().size();
        s.together().arrive_and_wait();
        s.book->save(view);
        Outcome outcome;
        const QStringList asked = s.dialogs.questions().mid(before);
        outcome.asked = asked.contains(DoubleBooking);
        outcome.declined = agenda.isEditing();
        if (asked.size() != asked.count(DoubleBooking))
            s.error = QStringLiteral("unexpected question: %1").arg(asked.join(QLatin1Char('|')));
        agenda.cancel();
        s.outcomes << outcome;
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_db = std::make_unique<TestDatabase>(QStringLiteral("agenda_race"));
        QVERIFY2(m_db->ok(), qPrintable(m_db->error()));
        m_clinic = fillSmallClinic(*m_db);
        // The stations' patients, with no plans of their own.
        QVERIFY(
            m_db->exec(QStringLiteral("INSERT INTO pacientes (Nome, Ativo) VALUES ('P1', 1), ('P2', 1), ('P3', 1), ('P4', 1)")));
    }
    void cleanupTestCase() { m_db.reset(); }
    void init() { QVERIFY(m_db->exec(QStringLiteral("DELETE FROM agenda"))); }

    void theSameTimeAnsweredNo_data()
    {
        QTest::addColumn<bool>("freeSlot");
        QTest::newRow("new rows") << false;
        QTest::newRow("one free slot") << true;
    }
    void theSameTimeAnsweredNo()
    {
        QFETCH(bool, freeSlot);
        m_freeSlot = freeSlot;
        const auto stations = run([this](Station &s, int round) { bookTogether(s, round); });
        for (const auto &s : stations) {
            QVERIFY2(s->error.isEmpty(), qPrintable(s->error));
            QCOMPARE(s->outcomes.size(), Rounds);
        }
        for (int round = 0; round < Rounds; ++round) {
            int written = 0, asked = 0;
            for (const auto &s : stations) {
                QVERIFY2(s->error.isEmpty(), qPrintable(s->error));
                written += s->outcomes[round].declined ? 0 : 1;
                asked += s->outcomes[round].asked ? 1 : 0;
            }
            // One station booked the time; every other one was asked, said No and wrote nothing.
            const QStringList booked = bookedAt(*m_db, specialist(), QDate(2015, 4, 1).addDays(round), time());
            QCOMPARE(booked.size(), 1);
            QCOMPARE(written, 1);
            QCOMPARE(asked, Stations - 1);
        }
    }

    void theSameTimeAnsweredYes_data() { theSameTimeAnsweredNo_data(); }
    void theSameTimeAnsweredYes()
    {
        QFETCH(bool, freeSlot);
        m_freeSlot = freeSlot;
        const auto stations = run([this](Station &s, int round) {
            s.dialogs.answers.clear();
            for (int i = 0; i < 2 * Stations; ++i)
                s.dialogs.answers << true;
            bookTogether(s, round);
        });
        for (const auto &s : stations) {
            QVERIFY2(s->error.isEmpty(), qPrintable(s->error));
            QCOMPARE(s->outcomes.size(), Rounds);
        }
        for (int round = 0; round < Rounds; ++round) {
            int asked = 0;
            for (const auto &s : stations) {
                QVERIFY2(s->error.isEmpty(), qPrintable(s->error));
                QVERIFY(!s->outcomes[round].declined);
                asked += s->outcomes[round].asked ? 1 : 0;
            }
            // Every booking was written, none lost; each but the first was written knowingly.
            QCOMPARE(bookedAt(*m_db, specialist(), QDate(2015, 4, 1).addDays(round), time()),
                     (QStringList{"P1", "P2", "P3", "P4"}));
            // Free slots stay one per time.
            if (m_freeSlot)
                QCOMPARE(dayTimes(*m_db, specialist(), QDate(2015, 4, 1).addDays(round)).size(), 7 + Stations - 1);
            QCOMPARE(asked, Stations - 1);
        }
    }

    // Station 1 moves P1's appointment from 10:00 to 11:00 while station 2 books P2 at 11:00 (the
    // others look on), answering No to the question: one of the two has 11:00, the other was
    // asked and wrote nothing — its appointment stays where it was, or is not made.
    void aMoveAndABookingOfTheSameHour()
    {
        m_freeSlot = false;
        for (int round = 0; round < Rounds; ++round)
            QVERIFY(m_db->exec(QStringLiteral("INSERT INTO agenda (Especialista, Data, Hora, Paciente, Retorno, Convenio, Status) "
                                              "VALUES (%1, '%2', '10:00:00', 'P1', 0, 1, 'Aguardando')")
                                   .arg(m_clinic.bruno)
                                   .arg(QDate(2015, 6, 1).addDays(round).toString(Qt::ISODate))));
        const QTime moved(11, 0);
        const auto stations = run([this, moved](Station &s, int round) {
            Outcome outcome;
            if (s.number() > 2) {
                s.together().arrive_and_wait();
                s.outcomes << outcome;
                return;
            }
            const QDate day = QDate(2015, 6, 1).addDays(round);
            FakeView view;
            view.especialista = m_clinic.bruno;
            view.data = day;
            view.hora = moved.toString(QStringLiteral("hh:mm"));
            view.paciente = QStringLiteral("P%1").arg(s.number());
            TableObject &agenda = s.dados->TblAgenda();
            s.book->loadDay(m_clinic.bruno, day, s.dados->SqlAgenda());
            if (s.number() == 1) {
                if (!agenda.locate(QStringLiteral("Paciente"), view.paciente) || !agenda.edit())
                    s.error = QStringLiteral("station 1 found no appointment to move");
            } else {
                s.book->startNew(view);
                agenda.setValue(QStringLiteral("Paciente"), view.paciente);
            }
            agenda.setValue(QStringLiteral("Hora"), moved);
            const qsizetype before = s.dialogs.questions().size();
            s.together().arrive_and_wait();
            s.book->save(view);
            const QStringList asked = s.dialogs.questions().mid(before);
            outcome.asked = asked.contains(DoubleBooking);
            outcome.declined = agenda.isEditing();
            if (asked.size() != asked.count(DoubleBooking))
                s.error = QStringLiteral("unexpected question: %1").arg(asked.join(QLatin1Char('|')));
            agenda.cancel();
            s.outcomes << outcome;
        });
        for (const auto &s : stations) {
            QVERIFY2(s->error.isEmpty(), qPrintable(s->error));
            QCOMPARE(s->outcomes.size(), Rounds);
        }
        for (int round = 0; round < Rounds; ++round) {
            const QDate day = QDate(2015, 6, 1).addDays(round);
            const Outcome &mover = stations[0]->outcomes[round];
            const Outcome &booker = stations[1]->outcomes[round];
            const QStringList atMoved = bookedAt(*m_db, m_clinic.bruno, day, moved);
            QCOMPARE(atMoved.size(), 1);
            QCOMPARE(int(mover.asked) + int(booker.asked), 1);
            QCOMPARE(int(mover.declined) + int(booker.declined), 1);
            QCOMPARE(atMoved.first(), mover.declined ? QStringLiteral("P2") : QStringLiteral("P1"));
            QCOMPARE(bookedAt(*m_db, m_clinic.bruno, day, QTime(10, 0)),
                     mover.declined ? QStringList{QStringLiteral("P1")} : QStringList());
        }
    }

    void theSameEmptyDayLoaded()
    {
        const auto stations = run([this](Station &s, int round) {
            const QDate day = QDate(2015, 5, 1).addDays(round);
            s.together().arrive_and_wait();
            s.book->loadDay(m_clinic.ana, day, s.dados->SqlAgenda());
            if (s.dados->SqlAgenda().rowCount() != 7)
                s.error = QStringLiteral("station %1 saw %2 rows on %3")
                              .arg(s.number())
                              .arg(s.dados->SqlAgenda().rowCount())
                              .arg(day.toString(Qt::ISODate));
        });
        for (const auto &s : stations)
            QVERIFY2(s->error.isEmpty(), qPrintable(s->error));
        for (int round = 0; round < Rounds; ++round)
            QCOMPARE(dayTimes(*m_db, m_clinic.ana, QDate(2015, 5, 1).addDays(round)),
                     (QStringList{"08:00", "08:30", "09:00", "09:30", "11:00", "11:30", "12:00"}));
    }
};

QTEST_GUILESS_MAIN(TstAgendaRace)
#include "tst_agenda_race.moc"
