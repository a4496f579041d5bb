// The daily and weekly agenda windows: opening on today with its free slots, the restricted user,
// the bold days of the month, a blocked day, another station's booking at the next refresh, the
// patient window from a grid, the Tab-then-Enter rule, the week (Sunday's, one day generated, a
// blocked Thursday, two specialists of one name), and the reminder and week printouts as PDFs.
#include "agenda/agenda_book.h"
#include "agenda/agenda_grid.h"
#include "agenda/agenda_reports.h"
#include "agenda/frm_agenda_diaria.h"
#include "agenda/frm_agenda_semanal.h"
#include "agenda/frm_imprimir_agenda.h"
#include "agenda_fixture.h"
#include "data/dm_dados.h"
#include "domain/clock.h"
#include "reports/report_output.h"
#include "scripted_dialogs.h"
#include "test_database.h"
#include "widgets/dm_dialogos.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCharFormat>
#include <QTimer>

using namespace quelvara;
using namespace quelvara::test;

namespace {

// Reads one column of a grid's model, top to bottom, as display strings, so a test can compare a
// whole column with one list; an empty model gives an empty list.
QStringList column(QTableView *grid, int col)
{
    QStringList texts;
    for (int row = 0; row < grid->model()->rowCount(); ++row)
        texts << grid->model()->index(row, col).data().toString();
    return texts;
}

// Counts the Enter presses a widget receives.
class EnterSpy : public QObject {
public:
    // Counts up from zero for the spy's lifetime; each test that uses it makes its own local spy.
    int presses = 0;

protected:
    // Returns false so the key still reaches the watched widget; only Qt::Key_Return is counted,
    // not the keypad's Key_Enter.
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Return)
            ++presses;
        return false;
    }
};

// Runs pdftotext with -layout and "-" as output so the text comes back on stdout, waits up to 30
// seconds, and returns what was read as UTF-8; if the tool never produces output, the result is
// empty and the callers' contains checks fail.
QString pdfText(const QString &pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

// One fixture is shared by every test: the database, the data module, the book and both windows
// are built once in initTestCase, and init only resets what each test changes (dialog records,
// printouts, agenda rows, blocks, the user's restriction).
class TstAgendaWindows : public QObject {
    Q_OBJECT

    std::unique_ptr<TestDatabase> m_db;
    // Holds the PDFs written by the printout tests; QTemporaryDir removes the directory when the
    // fixture is destroyed.
    QTemporaryDir m_files;
    // Records notices, messages and questions, and hands out queued answers; the data module,
    // dialog module, book and printing window all report through this one object.
    ScriptedDialogs m_dialogs;
    // Every "today" the windows use comes from this clock, so day(10) is today in all tests.
    FixedClock m_clock{QDateTime(QDate(2015, 3, 10), QTime(9, 5))}; // a Tuesday
    // Built in initTestCase from the settings, the scripted dialogs and the fixed clock; the book
    // and windows below hold references to it.
    std::unique_ptr<TDmDados> m_dados;
    std::unique_ptr<TDmDialogos> m_dialogos;
    std::unique_ptr<AgendaBook> m_book;
    // The windows are destroyed first in cleanupTestCase because they were built on the book and
    // the dialog module.
    std::unique_ptr<TFrmAgendaDiaria> m_diaria;
    std::unique_ptr<TFrmAgendaSemanal> m_semanal;
    // Specialist codes filled by fillSmallClinic; tests pick ana, bruno or carla from it.
    SmallClinic m_clinic;
    // Layouts handed to both windows' report presenter, collected here instead of being shown.
    QList<ReportLayout> m_printed;
    // Only the statements containing GROUP BY `Data` are counted, by the runner's observer set in
    // initTestCase.
    int m_marks = 0; // month-mark queries sent

    // A day of the fixed clock's month, so day(10) is today, day(12) a Thursday and day(15) the
    // Sunday of today's week.
    QDate day(int d) const { return QDate(2015, 3, d); }
    // QVERIFY here only returns from this helper, so a failed locate is reported and the calling
    // test still continues.
    void standOn(qlonglong specialist) { QVERIFY(m_dados->TblEspecialistas().locate(QStringLiteral("Codigo"), specialist)); }
    // setSelectedDate does not emit clicked, so the signal is emitted by hand to run the window's
    // own click handler, as a mouse click would.
    void clickDay(AgendaWindow &window, const QDate &date)
    {
        window.calendar()->setSelectedDate(date);
        Q_EMIT window.calendar()->clicked(date);
    }
    // setCurrentIndex does not emit activated, which only user interaction sends, so it is emitted
    // to run the window's handler; an unknown code makes findData return -1 and clears the box.
    void chooseSpecialist(AgendaWindow &window, qlonglong code)
    {
        QComboBox *box = window.specialistBox();
        box->setCurrentIndex(box->findData(code));
        Q_EMIT box->activated(box->currentIndex());
    }
    // Every row gets plan 1, no return visit and the waiting status; the date is written in ISO
    // form and the time as given (HH:mm), though the grids show it with seconds.
    void insertRow(qlonglong specialist, const QDate &date, const QString &time, const QString &patient)
    {
        QVERIFY(
            m_db->exec(QStringLiteral("INSERT INTO agenda (Especialista, Data, Hora, Convenio, Paciente, Retorno, Status) VALUES "
                                      "(%1, '%2', '%3', 1, '%4', 0, 'aguardando chegada')")
                           .arg(specialist)
                           .arg(date.toString(Qt::ISODate), time, patient)));
    }

private Q_SLOTS:
    // Builds the shared fixture once: the clinic's data row read by the reminder header, a
    // receptionist user with code 99 who is not restricted (the state tests restore), the
    // specialists filter, the mark-query counter and the printout collector.
    void initTestCase()
    {
        m_db = std::make_unique<TestDatabase>(QStringLiteral("agenda_windows"));
        // On failure QVERIFY2 prints the database's own error text.
        QVERIFY2(m_db->ok(), qPrintable(m_db->error()));
        m_clinic = fillSmallClinic(*m_db);
        QVERIFY(m_db->exec(QStringLiteral("UPDATE dados SET Nome = 'Clínica Sorriso', Endereco = 'Rua das Flores, 10', "
                                          "Telefone = '(11)3333-0000', Email = 'contato@sorriso.com.br'")));
        m_dados = std::make_unique<TDmDados>(InstallationSettings::load(), m_dialogs, m_clock);
        m_dados->openWith(m_db->settings());
        // Every table has to open before any window is built on the data module.
        QVERIFY(m_dados->failedTables().isEmpty());
        m_dados->session().CurrentUserName = QStringLiteral("Recepção");
        m_dados->session().CurrentUserCode = 99;
        // Limits the specialists table to rows with Saude 1; twoSpecialistsOfOneName inserts its
        // twin with Saude 1 so that it passes this filter.
        m_dados->TblEspecialistas().setFilter(Filter::equals(QStringLiteral("Saude"), 1));
        // The observer sees every statement the runner sends; only the month-mark query is
        // counted, for monthMarks.
        m_dados->runner().setObserver([this](const QString &sql, const QVariantList &) {
            if (sql.contains(QLatin1String("GROUP BY `Data`")))
                ++m_marks;
        });
        m_dialogos = std::make_unique<TDmDialogos>(*m_dados, m_dialogs);
        m_book = std::make_unique<AgendaBook>(*m_dados, m_dialogs);
        m_diaria = std::make_unique<TFrmAgendaDiaria>(*m_book, *m_dialogos);
        m_semanal = std::make_unique<TFrmAgendaSemanal>(*m_book, *m_dialogos);
        // Both windows print through the same presenter, so a test reads m_printed whichever
        // window printed.
        for (AgendaWindow *w : std::initializer_list<AgendaWindow *>{m_diaria.get(), m_semanal.get()})
            w->setReportPresenter([this](const ReportLayout &layout) { m_printed << layout; });
    }
    // Resets in reverse order of construction, windows first and the database last, because each
    // object holds references to the ones built before it.
    void cleanupTestCase()
    {
        m_diaria.reset();
        m_semanal.reset();
        m_book.reset();
        m_dialogos.reset();
        m_dados.reset();
        m_db.reset();
    }
    // Each test starts with no agenda rows and no blocks, so the only rows on screen are the ones
    // a window generates or the test inserts; standOn puts the specialists cursor on ana, which
    // the windows open on.
    void init()
    {
        m_dialogs.clear();
        m_dialogs.answers.clear();
        m_printed.clear();
        m_dados->session().CurrentUserRestricted = false;
        QVERIFY(m_db->exec(QStringLiteral("DELETE FROM agenda")));
        QVERIFY(m_db->exec(QStringLiteral("DELETE FROM bloqueio_agenda")));
        standOn(m_clinic.ana);
    }
    // Hiding both windows means the next test's show() is a fresh opening from hidden.
    void cleanup()
    {
        m_diaria->hide();
        m_semanal->hide();
    }

    // The daily window -------------------------------------------------------------------------------
    void dailyOpensOnTodayWithItsFreeSlots()
    {
        // Opening generates today's slots for ana; nothing was inserted, so the grid holds only
        // these.
        m_diaria->show();
        QCOMPARE(m_diaria->windowTitle(), QStringLiteral("Agenda"));
        QCOMPARE(m_diaria->selectedSpecialist(), m_clinic.ana);
        QCOMPARE(m_diaria->calendarDate(), day(10));
        // Column 1 is the time with seconds; the seven values are the free slots the opening
        // generated for today.
        QCOMPARE(column(m_diaria->grid(), 1),
                 (QStringList{"08:00:00", "08:30:00", "09:00:00", "09:30:00", "11:00:00", "11:30:00", "12:00:00"}));
        QCOMPARE(m_diaria->weekdayLabel()->text(), QStringLiteral("terça-feira"));
        QVERIFY(m_diaria->blockedLabel()->text().isEmpty());
        // Auto refresh is off on opening; it starts only when its check box is ticked.
        QVERIFY(!m_diaria->refreshTimer().isActive());
        // The window is as drawn, and fits the smallest screen it is used on.
        QVERIFY(m_diaria->width() >= 1087 && m_diaria->height() >= 578);
        QVERIFY(m_diaria->width() <= 1366 && m_diaria->height() <= 740);
        // Every button of the top row, in its order.
        QStringList captions;
        for (const char *caption : {"Novo", "Salvar", "Cancelar", "Excluir", "Atualizar", "Imprimir Período",
                                    "Imprimir Agenda Semanal", "Sair", "Configurações", "Imprimir Lembrete"}) {
            // Buttons are found by caption; a missing one fails with the caption as the message.
            QPushButton *b = m_diaria->button(QString::fromUtf8(caption));
            QVERIFY2(b, caption);
            captions << b->text();
        }
        // Column 4 is the plan column, later read as column 4 in bookingFromThePanel.
        QCOMPARE(m_diaria->grid()->model()->headerData(4, Qt::Horizontal).toString(), QStringLiteral("Convênio"));
    }

    void bookingFromThePanel()
    {
        m_diaria->show();
        // The grid row put under the panel, the name typed, the plan found, saved.
        m_diaria->grid()->setCurrentIndex(m_diaria->grid()->model()->index(2, 0));
        // setCurrentIndex does not emit clicked, so the click handler that fills the panel is run
        // by emitting it.
        Q_EMIT m_diaria->grid()->clicked(m_diaria->grid()->currentIndex());
        QCOMPARE(m_diaria->timeEdit()->text(), QStringLiteral("09:00"));
        QLineEdit *patient = m_diaria->patientEdit();
        patient->setFocus();
        // Typed in lower case; the edit turns the text to capitals and finds the patient, which
        // fills the plan and membership fields checked below.
        QTest::keyClicks(patient, QStringLiteral("maria"));
        QCOMPARE(patient->text(), QStringLiteral("MARIA")); // typed in capitals
        QCOMPARE(m_diaria->insurancePlanBox()->currentText(), QStringLiteral("Unimed"));
        QCOMPARE(m_diaria->membershipEdit()->text(), QStringLiteral("U-123"));
        patient->setText(QStringLiteral("MARIA DA SILVA SAURO"));
        // setText does not emit textEdited, so the edit handler is run by emitting it with the
        // final name.
        Q_EMIT patient->textEdited(patient->text());
        m_diaria->button(QStringLiteral("Salvar"))->click();
        QCOMPARE(m_dialogs.notices(), QStringList{"Registro Salvo"});
        // The saved row stays at grid row 2, now with the patient in column 2 and the plan in
        // column 4.
        QCOMPARE(column(m_diaria->grid(), 2).at(2), QStringLiteral("MARIA DA SILVA SAURO"));
        QCOMPARE(column(m_diaria->grid(), 4).at(2), QStringLiteral("Unimed"));
        // "Novo" puts the cursor on the first field of the panel.
        m_diaria->button(QStringLiteral("Novo"))->click();
        // QTRY_COMPARE waits because the focus change may reach the window later through the event
        // loop.
        QTRY_COMPARE(m_diaria->focusWidget(), m_diaria->timeEdit());
        QCOMPARE(m_diaria->statusBox()->currentText(), QStringLiteral("Aguardando chegada"));
        // Ends the insert that "Novo" began.
        m_diaria->button(QStringLiteral("Cancelar"))->click();
    }

    void withoutSpecialistTheGridIsEmpty()
    {
        QVERIFY(m_dados->TblEspecialistas().locate(QStringLiteral("Saude"), 1));
        m_diaria->show();
        // Index -1 leaves no specialist chosen, and reloadShown reads the grid again with none.
        m_diaria->specialistBox()->setCurrentIndex(-1);
        m_diaria->reloadShown();
        QCOMPARE(m_diaria->grid()->model()->rowCount(), 0);
        // The panel stays enabled; "Novo" is refused with a message instead.
        QVERIFY(m_diaria->dataPanel()->isEnabled());
        m_diaria->button(QStringLiteral("Novo"))->click();
        QCOMPARE(m_dialogs.messages(), QStringList{"informe primeiro o nome do especialista"});
    }

    void restrictedUserSeesHisOwnDay()
    {
        // One row for carla and one for ana on the same day and time, so the grid shows whose rows
        // were read.
        insertRow(m_clinic.carla, day(10), QStringLiteral("14:00"), QStringLiteral("PEDRO SEM PLANO"));
        insertRow(m_clinic.ana, day(10), QStringLiteral("14:00"), QStringLiteral("JOSE PENDENTE"));
        Session &session = m_dados->session();
        // The restricted user's code equals carla's specialist code, and that code decides which
        // rows are shown.
        session.CurrentUserCode = qint32(m_clinic.carla);
        session.CurrentUserName = QStringLiteral("Dra. Carla");
        session.CurrentUserRestricted = true;
        m_diaria->show();
        QVERIFY(!m_diaria->specialistBox()->isEnabled());
        QCOMPARE(m_diaria->specialistBox()->currentText(), QStringLiteral("Dra. Carla"));
        // Only the row inserted for carla appears, not ana's row at the same time.
        QCOMPARE(column(m_diaria->grid(), 2), QStringList{"PEDRO SEM PLANO"});
        // Whatever specialist the selector shows.
        m_diaria->selectSpecialist(m_clinic.ana);
        m_diaria->reloadShown();
        QCOMPARE(column(m_diaria->grid(), 2), QStringList{"PEDRO SEM PLANO"});
        // Restores the receptionist's code and name; the restriction itself is reset by init.
        session.CurrentUserCode = 99;
        session.CurrentUserName = QStringLiteral("Recepção");
    }

    void monthMarks()
    {
        // One row later this month and one next month, each read by its own month's mark query.
        insertRow(m_clinic.ana, day(20), QStringLiteral("15:00"), QStringLiteral("X"));
        insertRow(m_clinic.ana, QDate(2015, 4, 2), QStringLiteral("15:00"), QStringLiteral("X"));
        m_marks = 0;
        m_diaria->show();
        // Opening sends exactly one mark query, for the month on show.
        QCOMPARE(m_marks, 1);
        const auto bold = [this](const QDate &d) { return m_diaria->calendar()->dateTextFormat(d).fontWeight() == QFont::Bold; };
        // Day 10 is bold because the opening generated today's slots; day 20 is bold from the
        // inserted row.
        QVERIFY(bold(day(10)) && bold(day(20)));
        QVERIFY(!bold(day(11)));
        // Days of the same month: no new query.
        clickDay(*m_diaria, day(12));
        clickDay(*m_diaria, day(27));
        QCOMPARE(m_marks, 1);
        // Day 12 was generated by its click yet stays plain, because marks are read only when the
        // month changes.
        QVERIFY(bold(day(12)) == false);
        // Another month: its marks once, the old ones cleared.
        m_diaria->calendar()->setCurrentPage(2015, 4);
        QCOMPARE(m_marks, 2);
        QVERIFY(bold(QDate(2015, 4, 2)));
        QVERIFY(!bold(day(20)));
        clickDay(*m_diaria, QDate(2015, 4, 7));
        QCOMPARE(m_marks, 2);
        // Choosing a specialist redraws them.
        chooseSpecialist(*m_diaria, m_clinic.bruno);
        QCOMPARE(m_marks, 3);
        QVERIFY(!bold(QDate(2015, 4, 2)));
    }

    void blockedDayIsGreyed()
    {
        // Blocks day 12 for ana only; clickDay below moves the calendar onto it.
        QVERIFY(m_db->exec(
            QStringLiteral("INSERT INTO bloqueio_agenda (Especialista, Data) VALUES (%1, '2015-03-12')").arg(m_clinic.ana)));
        m_diaria->show();
        clickDay(*m_diaria, day(12));
        QCOMPARE(m_diaria->blockedLabel()->text(), QStringLiteral("data bloqueada para especialista."));
        QVERIFY(!m_diaria->dataPanel()->isEnabled());
        // The blocked day greys the panel's fields with the Light3D colour.
        QCOMPARE(m_diaria->patientEdit()->palette().color(QPalette::Base), palette::Light3D);
        // A blocked day is generated like any other.
        QCOMPARE(m_diaria->grid()->model()->rowCount(), 7);
        // Moving to an unblocked day clears the label, enables the panel and sets the base colour
        // back to white.
        clickDay(*m_diaria, day(13));
        QVERIFY(m_diaria->blockedLabel()->text().isEmpty());
        QVERIFY(m_diaria->dataPanel()->isEnabled());
        QCOMPARE(m_diaria->patientEdit()->palette().color(QPalette::Base), QColor(Qt::white));
    }

    void anotherStationsBookingAtTheNextRefresh()
    {
        m_diaria->show();
        // Ticking the box starts the refresh timer, with the 20000 ms interval checked below.
        m_diaria->autoRefreshBox()->setChecked(true);
        QVERIFY(m_diaria->refreshTimer().isActive());
        QCOMPARE(m_diaria->refreshTimer().interval(), 20000);
        // Row 3 is the 09:30 slot; the refresh should keep the grid on it.
        m_diaria->grid()->setCurrentIndex(m_diaria->grid()->model()->index(3, 0));
        // Another station's change to the 11:00 slot, grid row 4, made straight in the database.
        QVERIFY(m_db->exec(QStringLiteral("UPDATE agenda SET Paciente = 'OUTRA ESTACAO' WHERE Hora = '11:00'")));
        // Called directly rather than waiting 20 seconds for the timer.
        m_diaria->refreshFromServer();
        QCOMPARE(column(m_diaria->grid(), 2).at(4), QStringLiteral("OUTRA ESTACAO"));
        QCOMPARE(m_diaria->grid()->currentIndex().row(), 3); // the grid stays where it was
        // A row being typed into stays as typed, saved nowhere, while the grid is read again.
        m_diaria->roomEdit()->setText(QStringLiteral("7"));
        Q_EMIT m_diaria->roomEdit()->textEdited(QStringLiteral("7"));
        QVERIFY(m_dados->TblAgenda().isEditing());
        QVERIFY(m_db->exec(QStringLiteral("UPDATE agenda SET Paciente = 'MAIS UMA' WHERE Hora = '11:30'")));
        // "Atualizar" reads the other rows again: row 5 (11:30) shows the new patient while the
        // edit buffer keeps the typed room.
        m_diaria->button(QStringLiteral("Atualizar"))->click();
        QCOMPARE(column(m_diaria->grid(), 2).at(5), QStringLiteral("MAIS UMA"));
        QVERIFY(m_dados->TblAgenda().isEditing());
        QCOMPARE(m_diaria->roomEdit()->text(), QStringLiteral("7"));
        // No row has room 7, so the refresh posted nothing of the edit.
        QCOMPARE(m_db->scalar(QStringLiteral("SELECT COUNT(*) FROM agenda WHERE Sala = '7'")).toInt(), 0);
        m_diaria->button(QStringLiteral("Cancelar"))->click();
        // Unticking the box stops the timer.
        m_diaria->autoRefreshBox()->setChecked(false);
        QVERIFY(!m_diaria->refreshTimer().isActive());
    }

    void patientWindowFromTheGrid()
    {
        // A 07:00 row sorts before the generated slots, so it is grid row 0; column 2 is the
        // patient.
        insertRow(m_clinic.ana, day(10), QStringLiteral("07:00"), QStringLiteral("MARIA DA SILVA"));
        m_diaria->show();
        const QModelIndex first = m_diaria->grid()->model()->index(0, 2);
        Q_EMIT m_diaria->grid()->doubleClicked(first);
        // With no opener set, the double click only shows the "not available" message.
        QCOMPARE(m_dialogs.messages(), QStringList{"Este recurso ainda não está disponível nesta versão."});
        QString shownOn;
        m_diaria->setPatientWindowOpener([&](const QString &name) {
            // Checks that the patients table's cursor is on the patient before the opener is
            // called.
            QCOMPARE(m_dados->TblPacientes().text(QStringLiteral("Nome")), name);
            shownOn = name;
        });
        Q_EMIT m_diaria->grid()->doubleClicked(first);
        // The opener gets the registry's full name, longer than the one stored in the agenda row.
        QCOMPARE(shownOn, QStringLiteral("MARIA DA SILVA SAURO"));
        // The weekly window looks again without the patients table's filter, then says so.
        m_semanal->setPatientWindowOpener([&](const QString &name) { shownOn = name; });
        m_semanal->show();
        // A filter on the patients table which the weekly window's lookup must not be limited by.
        m_dados->TblPacientes().setFilter(Filter::equals(QStringLiteral("Ativo"), 1));
        shownOn.clear();
        // Day grid 1 is Tuesday, today; in the weekly grids column 1 is the patient.
        Q_EMIT m_semanal->dayGrid(1)->doubleClicked(m_semanal->dayGrid(1)->model()->index(0, 1));
        QCOMPARE(shownOn, QStringLiteral("MARIA DA SILVA SAURO"));
        m_dialogs.clear();
        // A free slot has an empty patient, so no registry row is found and the message is shown.
        Q_EMIT m_semanal->dayGrid(1)->doubleClicked(m_semanal->dayGrid(1)->model()->index(1, 1)); // a free slot
        QCOMPARE(m_dialogs.messages(), QStringList{"Não foi possível localizar o paciente no cadastro"});
        // Clears both openers so later tests fall back to the "not available" path.
        m_diaria->setPatientWindowOpener({});
        m_semanal->setPatientWindowOpener({});
    }

    void tabIsFollowedByEnter()
    {
        m_diaria->show();
        // Focus and key events need the window active, so the test waits for that before pressing
        // Tab.
        QApplication::setActiveWindow(m_diaria.get());
        QVERIFY(QTest::qWaitForWindowActive(m_diaria.get()));
        EnterSpy spy;
        // The spy counts Enter presses that reach the patient field, the next field after the
        // time.
        m_diaria->patientEdit()->installEventFilter(&spy);
        m_diaria->timeEdit()->setFocus();
        QTest::keyClick(m_diaria->timeEdit(), Qt::Key_Tab);
        // The Enter arrives after the Tab, through the event loop, so QTRY_COMPARE waits for it.
        QTRY_COMPARE(spy.presses, 1);
        // Focus ends on the patient field: the Tab moved it there and the Enter did not move it
        // again.
        QCOMPARE(QApplication::focusWidget(), m_diaria->patientEdit());
        m_diaria->patientEdit()->removeEventFilter(&spy);
    }

    void reminder()
    {
        // A 07:30 row sorts first, before the generated 08:00, and the reminder shows its time.
        insertRow(m_clinic.ana, day(10), QStringLiteral("07:30"), QStringLiteral("PEDRO SEM PLANO"));
        m_diaria->show();
        m_diaria->button(QStringLiteral("Imprimir Lembrete"))->click();
        QCOMPARE(m_printed.size(), 1);
        const ReportLayout &layout = m_printed.first();
        QCOMPARE(layout.pageCount(), 1);
        // The reminder is printed on a portrait page.
        QVERIFY(!layout.page.isLandscape());
        for (const char *text :
             {"Lembrete de agendamento", "Clínica Sorriso", "10/03/2015", "07:30:00", "Dra. Ana", "Especialista"})
            QVERIFY2(!layout.findTexts(QString::fromUtf8(text)).empty(), text);
        const QString pdf = m_files.filePath(QStringLiteral("lembrete.pdf"));
        // The layout is rendered to PDF and its text read back, so the check covers what is
        // printed and not only the layout items.
        QVERIFY(writePdf(layout, pdf));
        const QString text = pdfText(pdf);
        QVERIFY2(text.contains(QStringLiteral("Lembrete de agendamento")) && text.contains(QStringLiteral("07:30:00")),
                 qPrintable(text));
    }

    // The weekly window ------------------------------------------------------------------------------
    void sundayShowsTheWeekEndingOnIt()
    {
        m_semanal->show();
        QCOMPARE(m_semanal->windowTitle(), QStringLiteral("Agenda Semanal"));
        // Day 15 is a Sunday; the week shown runs from Monday day 9 to this Sunday.
        clickDay(*m_semanal, day(15));
        QStringList captions;
        for (int i = 0; i < 7; ++i)
            captions << m_semanal->dayCaption(i)->text();
        QCOMPARE(captions, (QStringList{"segunda-feira", "terça-feira", "quarta-feira", "quinta-feira", "sexta-feira", "sábado",
                                        "domingo"}));
        QCOMPARE(m_semanal->dayListing(0).statement().count(QLatin1Char('?')), 3); // the day and the name, bound
        // Today (opening) and the Sunday chosen were generated; the days between show nothing.
        QCOMPARE(m_semanal->dayGrid(1)->model()->rowCount(), 7);
        QCOMPARE(m_semanal->dayGrid(6)->model()->rowCount(), 7);
        for (int i : {0, 2, 3, 4, 5})
            QCOMPARE(m_semanal->dayGrid(i)->model()->rowCount(), 0);
    }

    void onlyTheChosenDayIsGenerated()
    {
        m_semanal->show();
        // Deletes the slots the opening generated, so only what the click generates remains.
        QVERIFY(m_db->exec(QStringLiteral("DELETE FROM agenda")));
        // Day 11 is a Wednesday, index 2 in the week from Monday.
        clickDay(*m_semanal, day(11)); // a Wednesday
        for (int i = 0; i < 7; ++i)
            QCOMPARE(m_semanal->dayGrid(i)->model()->rowCount(), i == 2 ? 7 : 0);
        // One distinct date in the table: the click generated Wednesday alone, not the rest of the
        // week.
        QCOMPARE(m_db->scalar(QStringLiteral("SELECT COUNT(DISTINCT Data) FROM agenda")).toInt(), 1);
    }

    void blockedThursday()
    {
        // Day 12 is a Thursday, index 3 of today's week.
        QVERIFY(m_db->exec(
            QStringLiteral("INSERT INTO bloqueio_agenda (Especialista, Data) VALUES (%1, '2015-03-12')").arg(m_clinic.ana)));
        m_semanal->show();
        // The blocked day's caption gets the "(bloqueado)" suffix, and its grid is disabled and
        // greyed.
        QCOMPARE(m_semanal->dayCaption(3)->text(), QStringLiteral("quinta-feira (bloqueado)"));
        QVERIFY(!m_semanal->dayGrid(3)->isEnabled());
        QCOMPARE(m_semanal->dayGrid(3)->palette().color(QPalette::Base), palette::Light3D);
        QCOMPARE(m_semanal->dayCaption(3)->palette().color(QPalette::WindowText), palette::Light3D);
        // Wednesday, not blocked, keeps an enabled grid and a black caption.
        QVERIFY(m_semanal->dayGrid(2)->isEnabled());
        QCOMPARE(m_semanal->dayCaption(2)->palette().color(QPalette::WindowText), QColor(Qt::black));
    }

    void twoSpecialistsOfOneName()
    {
        // A second specialist with the same name and Saude 1, so it passes the specialists filter.
        QVERIFY(m_db->exec(QStringLiteral("INSERT INTO especialistas (Nome, Saude) VALUES ('Dra. Ana', 1)")));
        const qlonglong twin = m_db->scalar(QStringLiteral("SELECT MAX(Codigo) FROM especialistas")).toLongLong();
        // The twin's 08:15 row is today, in the Tuesday grid.
        insertRow(twin, day(10), QStringLiteral("08:15"), QStringLiteral("GEMEA"));
        m_semanal->show();
        QVERIFY(column(m_semanal->dayGrid(1), 1).contains(QStringLiteral("GEMEA")));
        // Eight rows: ana's seven generated slots plus the twin's row, because the weekly listing
        // matches on the specialist's name.
        QCOMPARE(m_semanal->dayGrid(1)->model()->rowCount(), 8);
        // Removes the twin so the later tests see one specialist of that name.
        QVERIFY(m_db->exec(QStringLiteral("DELETE FROM especialistas WHERE Codigo = %1").arg(twin)));
    }

    void unbookingFromTheWeek()
    {
        insertRow(m_clinic.ana, day(10), QStringLiteral("07:30"), QStringLiteral("PEDRO SEM PLANO"));
        m_semanal->show();
        QTableView *tuesday = m_semanal->dayGrid(1);
        // The 07:30 row sorts first in Tuesday's grid.
        QCOMPARE(tuesday->model()->index(0, 1).data().toString(), QStringLiteral("PEDRO SEM PLANO"));
        // The click puts the row in the panel, where unbook works on it.
        Q_EMIT tuesday->clicked(tuesday->model()->index(0, 1));
        // Two yes answers are queued, one for each of the two questions unbook asks.
        m_dialogs.answers << true << true;
        m_semanal->unbook();
        // The row stays in the grid with its patient cell empty.
        QCOMPARE(tuesday->model()->index(0, 1).data().toString(), QString());
        QCOMPARE(m_dialogs.questions().size(), 2);
    }

    // The panel edits the day shown: the first row of the calendar's day, or none (the panel off)
    // when the day has no row; never the specialist's oldest appointment.
    void weeklyPanelEditsTheDayShown_data()
    {
        // The specialist chosen, or for "carla" the restricted user's own code.
        QTest::addColumn<QString>("who");
        QTest::addColumn<QString>("time"); // the panel's time; empty: no row, the panel off
        QTest::newRow("fixed agenda: today's first slot") << "ana"
                                                          << "08:00";
        QTest::newRow("nothing today") << "bruno"
                                       << "";
        QTest::newRow("restricted user: her own first slot") << "carla"
                                                             << "14:00";
    }
    void weeklyPanelEditsTheDayShown()
    {
        QFETCH(QString, who);
        QFETCH(QString, time);
        // Rows on an earlier date for each specialist, so the panel could land on them if it took
        // the oldest appointment.
        const QDate old(2015, 1, 5);
        insertRow(m_clinic.ana, old, QStringLiteral("08:00"), QStringLiteral("ANTIGO ANA"));
        insertRow(m_clinic.bruno, old, QStringLiteral("09:00"), QStringLiteral("ANTIGO BRUNO"));
        insertRow(m_clinic.carla, old, QStringLiteral("14:00"), QStringLiteral("ANTIGO CARLA"));
        Session &session = m_dados->session();
        const qlonglong code = who == QLatin1String("ana")     ? m_clinic.ana
                               : who == QLatin1String("bruno") ? m_clinic.bruno
                                                               : m_clinic.carla;
        if (who == QLatin1String("carla")) {
            session.CurrentUserCode = qint32(m_clinic.carla);
            session.CurrentUserName = QStringLiteral("Dra. Carla");
            session.CurrentUserRestricted = true;
        }
        // The guard restores the receptionist even when a QCOMPARE returns early.
        const auto restore = qScopeGuard([&session] {
            session.CurrentUserCode = 99;
            session.CurrentUserName = QStringLiteral("Recepção");
            session.CurrentUserRestricted = false;
        });
        m_semanal->show();
        // A restricted user's selector is disabled, so only the others choose.
        if (!session.CurrentUserRestricted)
            chooseSpecialist(*m_semanal, code);
        QCOMPARE(m_semanal->editedDayLabel()->text(), QStringLiteral("Dia: terça-feira, 10/03/2015"));
        TableObject &agenda = m_dados->TblAgenda();
        // Underscores and colons are stripped, so an empty masked time field counts as empty.
        QCOMPARE(m_semanal->timeEdit()->text().remove(u'_').remove(u':').isEmpty(), time.isEmpty());
        QVERIFY(m_semanal->patientEdit()->text().isEmpty());
        QCOMPARE(m_semanal->dataPanel()->isEnabled(), !time.isEmpty());
        if (time.isEmpty()) {
            // With no row on the day, the agenda table has no current row for the panel to edit.
            QVERIFY(!agenda.hasCurrentRow());
            return;
        }
        // The agenda cursor is on today's row of the chosen specialist, not on the old date
        // inserted above.
        QCOMPARE(agenda.value(QStringLiteral("Data")).toDate(), day(10));
        QCOMPARE(agenda.value(QStringLiteral("Especialista")).toLongLong(), code);
        QCOMPARE(m_semanal->timeEdit()->text(), time);
    }

    // A row of another day's grid: the panel moves to that day, and "Salvar" books it there.
    void weeklyRowOfAnotherDayIsBookedOnItsDay()
    {
        // An older row for ana, to check that "Salvar" writes nowhere else.
        insertRow(m_clinic.ana, QDate(2015, 1, 5), QStringLiteral("08:00"), QStringLiteral("ANTIGO ANA"));
        // A slot on Thursday day 12 with no patient.
        insertRow(m_clinic.ana, day(12), QStringLiteral("16:00"), QString());
        m_semanal->show();
        QTableView *thursday = m_semanal->dayGrid(3);
        // Thursday was not generated, since only today and clicked days are, so its grid holds
        // only the inserted row.
        QCOMPARE(thursday->model()->rowCount(), 1);
        thursday->setCurrentIndex(thursday->model()->index(0, 1));
        // The click moves the panel's day to Thursday, as the label shows.
        Q_EMIT thursday->clicked(thursday->currentIndex());
        QCOMPARE(m_semanal->editedDayLabel()->text(), QStringLiteral("Dia: quinta-feira, 12/03/2015"));
        QCOMPARE(m_semanal->timeEdit()->text(), QStringLiteral("16:00"));
        QVERIFY(m_semanal->dataPanel()->isEnabled());
        QLineEdit *patient = m_semanal->patientEdit();
        patient->setText(QStringLiteral("MARIA DA SILVA SAURO"));
        Q_EMIT patient->textEdited(patient->text());
        m_semanal->button(QStringLiteral("Salvar"))->click();
        QCOMPARE(m_dialogs.notices(), QStringList{"Registro Salvo"});
        QCOMPARE(bookedAt(*m_db, m_clinic.ana, day(12), QTime(16, 0)), QStringList{"MARIA DA SILVA SAURO"});
        // One row with the patient: the booking went to Thursday's slot and nowhere else.
        QCOMPARE(m_db->scalar(QStringLiteral("SELECT COUNT(*) FROM agenda WHERE Paciente = 'MARIA DA SILVA SAURO'")).toInt(), 1);
        QCOMPARE(column(thursday, 1), QStringList{"MARIA DA SILVA SAURO"});
    }

    // A return visit on a day blocked for the specialist is refused before anything of it is
    // written; the visit saved stays saved.
    void returnVisitOnABlockedDay()
    {
        // Clears every patient's return date, so the check on Retorno below proves nothing was
        // written.
        QVERIFY(m_db->exec(QStringLiteral("UPDATE pacientes SET Retorno = NULL")));
        QVERIFY(m_db->exec(
            QStringLiteral("INSERT INTO bloqueio_agenda (Especialista, Data) VALUES (%1, '2015-03-25')").arg(m_clinic.ana)));
        m_diaria->show();
        // Row 2 is today's 09:00 slot.
        m_diaria->grid()->setCurrentIndex(m_diaria->grid()->model()->index(2, 0));
        Q_EMIT m_diaria->grid()->clicked(m_diaria->grid()->currentIndex());
        QLineEdit *patient = m_diaria->patientEdit();
        patient->setText(QStringLiteral("MARIA DA SILVA SAURO"));
        Q_EMIT patient->textEdited(patient->text());
        QLineEdit *returnDate = m_diaria->returnVisitDateEdit();
        returnDate->setFocus();
        // Moves the cursor to the start of the masked date so the digits fill it in order:
        // "25032015" becomes 25/03/2015.
        returnDate->home(false);
        QTest::keyClicks(returnDate, QStringLiteral("25032015"));
        QCOMPARE(returnDate->text(), QStringLiteral("25/03/2015"));
        // A yes is queued in case a question is asked; the check below shows none is.
        m_dialogs.answers << true;
        m_diaria->button(QStringLiteral("Salvar"))->click();
        QCOMPARE(m_dialogs.messages(),
                 QStringList{"a consulta de retorno não foi agendada: 25/03/2015 é uma data bloqueada para o especialista."});
        QVERIFY(m_dialogs.questions().isEmpty());
        // The visit itself is saved at 09:00 even though the return visit is refused.
        QCOMPARE(bookedAt(*m_db, m_clinic.ana, day(10), QTime(9, 0)), QStringList{"MARIA DA SILVA SAURO"});
        QCOMPARE(m_db->scalar(QStringLiteral("SELECT COUNT(*) FROM agenda WHERE Data = '2015-03-25'")).toInt(), 0);
        // The patient's return date stays NULL.
        QVERIFY(m_db->scalar(QStringLiteral("SELECT Retorno FROM pacientes WHERE Nome = 'MARIA DA SILVA SAURO'")).isNull());
        QVERIFY(!m_dados->TblAgenda().isEditing());
        // The window stays on today with the panel enabled and nothing in edit mode.
        QCOMPARE(m_diaria->calendarDate(), day(10));
        QVERIFY(m_diaria->dataPanel()->isEnabled());
    }

    // "Imprimir Período": after each printing run, with the printing window still open, the
    // agenda shows its own rows again (the daily window today's).
    void periodPrintGivesTheAgendaBackAfterEachRun_data()
    {
        QTest::addColumn<bool>("daily");
        // The daily window shows today's seven slots; the weekly window's Monday grid is empty,
        // since Monday day 16 has no rows.
        QTest::addColumn<QStringList>("shown"); // the times of the window's (first) grid
        // Daily goes back to today (day 10); weekly stays on day 19, the day clicked.
        QTest::addColumn<QDate>("calendar");
        QTest::newRow("daily") << true
                               << QStringList{"08:00:00", "08:30:00", "09:00:00", "09:30:00", "11:00:00", "11:30:00", "12:00:00"}
                               << day(10);
        QTest::newRow("weekly") << false << QStringList{} << day(19);
    }
    void periodPrintGivesTheAgendaBackAfterEachRun()
    {
        QFETCH(bool, daily);
        QFETCH(QStringList, shown);
        QFETCH(QDate, calendar);
        // Day 19 is a Thursday; its row is what printing a period could leave on screen.
        insertRow(m_clinic.ana, day(19), QStringLiteral("10:00"), QStringLiteral("PEDRO SEM PLANO"));
        // The cast gives both branches of the conditional one pointer type.
        AgendaWindow *window = daily ? static_cast<AgendaWindow *>(m_diaria.get()) : m_semanal.get();
        // The daily grid's column 1 is the time; the weekly grids' column 0 is.
        QTableView *grid = daily ? m_diaria->grid() : m_semanal->dayGrid(0);
        TFrmImprimirAgenda printing(*m_dados, m_dialogs);
        int runs = 0;
        // The preview is replaced by a counter, so a run shows nothing.
        printing.preview = [&runs](const ReportDocument &) { ++runs; };
        window->setPeriodPrintWindow(&printing);
        // Unplugs the printing window from the agenda window when the test ends, including an
        // early return.
        const auto unplug = qScopeGuard([window] { window->setPeriodPrintWindow(nullptr); });
        window->show();
        clickDay(*window, day(19));
        QStringList afterRun;
        QDate calendarAfterRun;
        // runs is checked right after the "Imprimir Período" click returns, so the printing window
        // runs before that click returns; the script is queued to run while it is open.
        QTimer::singleShot(0, &printing, [&] {
            printing.imprimirButton()->click();
            // Read while the printing window is still open, right after one run.
            afterRun = column(grid, daily ? 1 : 0);
            calendarAfterRun = window->calendarDate();
            // Closing the printing window lets the "Imprimir Período" click return.
            printing.close();
        });
        window->button(QStringLiteral("Imprimir Período"))->click();
        QCOMPARE(runs, 1);
        QCOMPARE(afterRun, shown);
        QCOMPARE(calendarAfterRun, calendar);
        // The grid still shows the same rows after the printing window has closed.
        QCOMPARE(column(grid, daily ? 1 : 0), shown);
    }

    void weekPrintout()
    {
        // The only row of the week is on Monday day 9, which is also blocked for ana.
        insertRow(m_clinic.ana, day(9), QStringLiteral("08:00"), QStringLiteral("MARIA DA SILVA SAURO"));
        QVERIFY(m_db->exec(
            QStringLiteral("INSERT INTO bloqueio_agenda (Especialista, Data) VALUES (%1, '2015-03-09')").arg(m_clinic.ana)));
        m_semanal->show();
        m_semanal->button(QStringLiteral("Imprimir Agenda Semanal"))->click();
        QCOMPARE(m_printed.size(), 1);
        const ReportLayout &layout = m_printed.first();
        // The week prints on one landscape page.
        QVERIFY(layout.page.isLandscape());
        QCOMPARE(layout.pageCount(), 1);
        for (const char *text : {"ESPECIALISTA", "Dra. Ana", "Segunda-feira", "Domingo"})
            QVERIFY2(!layout.findTexts(QString::fromUtf8(text)).empty(), text);
        const QString pdf = m_files.filePath(QStringLiteral("semana.pdf"));
        QVERIFY(writePdf(layout, pdf));
        const QString text = pdfText(pdf);
        // A name of 20 characters prints cut to its first 11; the blocked Monday prints in red.
        QVERIFY2(text.contains(QStringLiteral("08:00:00 - MARIA DA SI")), qPrintable(text));
        QVERIFY(!text.contains(QStringLiteral("MARIA DA SIL")));
        QVERIFY2(text.contains(QStringLiteral("11:30:00 -")), qPrintable(text));
        // Looks for the rich text item that holds the cut name and checks that its HTML uses the
        // colour #ff0000.
        bool mondayRed = false;
        for (const LayoutItem &item : layout.pages[0].items)
            if (const auto *rich = std::get_if<RichTextItem>(&item);
                rich && rich->visibleText().contains(QStringLiteral("MARIA DA SI")))
                mondayRed = rich->document->toHtml().contains(QStringLiteral("#ff0000"));
        QVERIFY(mondayRed);
    }

    void weekPrintoutFromTheDailyWindow()
    {
        insertRow(m_clinic.bruno, day(19), QStringLiteral("10:00"), QStringLiteral("PEDRO SEM PLANO"));
        // The weekly window is moved to another week and hidden, so a printout that used its state
        // would show that week.
        m_semanal->show();
        clickDay(*m_semanal, day(3));
        m_semanal->hide();
        m_diaria->show();
        // The printout uses the daily window's specialist and day: bruno, week of day 19.
        chooseSpecialist(*m_diaria, m_clinic.bruno);
        clickDay(*m_diaria, day(19));
        m_diaria->button(QStringLiteral("Imprimir Agenda Semanal"))->click();
        QCOMPARE(m_printed.size(), 1);
        // The printout carries bruno's name, the specialist chosen in the daily window.
        QVERIFY(!m_printed.first().findTexts(QStringLiteral("Dr. Bruno")).empty());
        // The daily window shows its own day again; the weekly window of the menu kept its week.
        QCOMPARE(column(m_diaria->grid(), 2), QStringList{"PEDRO SEM PLANO"});
        QCOMPARE(m_diaria->calendarDate(), day(19));
        QCOMPARE(m_semanal->calendarDate(), day(3));
    }
};

// QTEST_MAIN builds the QApplication that widgets need and runs the private slots in declaration
// order, with init and cleanup around each test and the data-driven tests once per row.
QTEST_MAIN(TstAgendaWindows)
#include "tst_agenda_windows.moc"
