// Every window of the main menu on the demonstration clinic, as a new receptionist first meets
// them: each one opened from its entry with the clinic's rows in its grids keeps the layout rules
// (window_checks.h): nothing clipped, every grid column showing its rows whole, Tab in reading
// order, Portuguese only.
#include "app/windows.h"
#include "chart/frm_odontograma.h"
#include "data/dm_dados.h"
#include "domain/clock.h"
#include "scripted_dialogs.h"
#include "seed/seeder.h"
#include "system/frm_principal.h"
#include "test_database.h"
#include "widgets/dm_dialogos.h"
#include "widgets/field_binding.h"
#include "widgets/record_toolbar.h"
#include "window_checks.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace quelvara;
using quelvara::test::hiddenRecordFaults;
using quelvara::test::layoutFaults;
using quelvara::test::ScriptedDialogs;
using quelvara::test::TestDatabase;

// Registers MenuEntry as a Qt meta-type so QTest::addColumn and QFETCH can carry it as a column of
// the data-driven tests.
Q_DECLARE_METATYPE(quelvara::MenuEntry)

class TstWindowsDemo : public QObject {
    Q_OBJECT

    static QDate today() { return QDate(2026, 12, 17); }

    // Database built for this test case in initTestCase and dropped last in cleanupTestCase, after
    // every module that reads it.
    std::unique_ptr<TestDatabase> m_db;
    // Becomes the installation folder in initTestCase; QTemporaryDir deletes it and its contents
    // when the test object is destroyed.
    QTemporaryDir m_folder;
    // One scripted dialog object handed to the data module, the dialog module, the main window and
    // Windows alike.
    ScriptedDialogs m_dialogs;
    // Held at 9:05 on today(), the same day the seeder is given, so the windows see the day the
    // demo rows were made for.
    FixedClock m_clock{QDateTime(today(), QTime(9, 5))};
    std::unique_ptr<TDmDados> m_dados;
    std::unique_ptr<TDmDialogos> m_dialogos;
    // Owner of the windows, so cleanupTestCase resets it before Windows.
    std::unique_ptr<TFrmPrincipal> m_principal;
    // Maps a menu entry to its window; the _data functions use it to leave out entries that have
    // no window.
    std::unique_ptr<Windows> m_windows;

private Q_SLOTS:
    // Seeds a demo-scale clinic, then builds TDmDados, TDmDialogos, TFrmPrincipal and Windows in
    // that order, because each takes the ones before it by reference. Any failed QVERIFY2 here
    // aborts the whole test case.
    void initTestCase()
    {
        m_db = std::make_unique<TestDatabase>(QStringLiteral("windows_demo"));
        QVERIFY2(m_db->ok(), qPrintable(m_db->error()));
        seed::SeedOptions options;
        options.scale = seed::Scale::demo();
        options.today = today();
        options.loginPassword = QStringLiteral("senha-das-fotos");
        // The demo scale and today() decide which rows the grids of every window later hold.
        const seed::SeedResult seeded = seed::seedClinic(m_db->settings(), options);
        QVERIFY2(seeded.ok, qPrintable(seeded.error));
        // Settings are loaded and adjusted before TDmDados takes them, so the windows use the
        // temporary folder and have no update address.
        InstallationSettings settings = InstallationSettings::load();
        settings.installationFolder = m_folder.path();
        settings.updateAddress.clear();
        m_dados = std::make_unique<TDmDados>(settings, m_dialogs, m_clock);
        // Opens the data module on the seeded database rather than on the installation's own
        // connection settings.
        m_dados->openWith(m_db->settings());
        m_dialogos = std::make_unique<TDmDialogos>(*m_dados, m_dialogs);
        // The session is filled directly, as user code 1 at level 10, before the main window and
        // Windows are built, so both are created with this user already in place.
        m_dados->session().CurrentUserName = QStringLiteral("Administrador");
        m_dados->session().CurrentUserCode = 1;
        m_dados->session().CurrentUserLevel = 10;
        m_principal = std::make_unique<TFrmPrincipal>(*m_dados, *m_dialogos, m_dialogs);
        m_windows = std::make_unique<Windows>(*m_dados, *m_dialogos, m_dialogs, *m_principal);
    }
    // Resets the main window first, then the rest in reverse order of creation, so no module
    // outlives the objects it holds references to and the database goes last.
    void cleanupTestCase()
    {
        m_principal.reset(); // owns the windows
        m_windows.reset();
        m_dialogos.reset();
        m_dados.reset();
        m_db.reset();
    }

    // One row per main-menu item that Windows maps to a window, named by its menu path; entries
    // without a window get no row.
    void everyWindowKeepsTheRules_data()
    {
        QTest::addColumn<MenuEntry>("entry");
        for (const MenuItem &item : mainMenu())
            if (m_windows->window(item.entry))
                QTest::newRow(qPrintable(menuPath(item.entry))) << item.entry;
    }
    // trigger() can run the window modally and block, so a 10 ms timer, which keeps firing inside
    // that nested event loop, finds the modal window, checks it and rejects it; rejecting ends the
    // modal loop and lets trigger return.
    void everyWindowKeepsTheRules()
    {
        QFETCH(MenuEntry, entry);
        QWidget *opened = nullptr;
        QStringList faults;
        QTimer watch;
        watch.setInterval(10);
        connect(&watch, &QTimer::timeout, this, [&] {
            // Only the first modal widget is taken; later ticks return at once, so the checks run
            // once per row.
            if (opened || !QApplication::activeModalWidget())
                return;
            opened = QApplication::activeModalWidget();
            // Each poll of the timer runs at most once here; the wait lets the window's grids fill
            // and resize before the layout is measured.
            QTest::qWait(50); // rows read on showing have widened their columns
            faults = layoutFaults(opened);
            // A modal widget that is not a QDialog is left open; the faults are still collected.
            if (auto *dialog = qobject_cast<QDialog *>(opened))
                dialog->reject();
        });
        watch.start();
        m_principal->item(entry)->trigger();
        // Polls for up to 5 seconds, in case the window was not opened in a blocking way and the
        // timer has yet to see it.
        QTRY_VERIFY_WITH_TIMEOUT(opened, 5000);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    }

    // "Lista de Serviços" opens from Configurações ▸ Tabelas and from the dental chart, whose
    // service chooser offers the demonstration clinic's services.
    void theChartServicesAreReachable()
    {
        // Object name and title of the first modal dialog opened from the menu entry.
        QStringList fromMenu;
        QTimer watch;
        watch.setInterval(10);
        connect(&watch, &QTimer::timeout, this, [&] {
            auto *window = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            // Until a dialog is up there is nothing to record; once fromMenu is filled, later
            // ticks do nothing.
            if (!window || !fromMenu.isEmpty())
                return;
            fromMenu << window->objectName() << window->windowTitle();
            window->reject();
        });
        watch.start();
        m_principal->item(MenuEntry::TabelaServicosOdontograma)->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(!fromMenu.isEmpty(), 5000);
        QCOMPARE(fromMenu, (QStringList{"TFrmServicos", "Lista de Serviços"}));
        // Stopped so its callback no longer runs while the chart is open; its guard would already
        // skip, since fromMenu is filled.
        watch.stop();

        // The chart used is the one the main window already holds as a child, not a fresh
        // instance.
        auto *chart = m_principal->findChild<TFrmOdontograma *>();
        QVERIFY(chart);
        QStringList offered;
        QString fromChart;
        QTimer chartWatch;
        chartWatch.setInterval(10);
        // Three steps, chosen by the active modal widget: first the chart, whose service choices
        // are read and whose list button is clicked; then the services window, whose name is
        // recorded before it is rejected; then the chart again, which is rejected so openFor
        // returns.
        connect(&chartWatch, &QTimer::timeout, this, [&] {
            QWidget *modal = QApplication::activeModalWidget();
            if (modal == chart && offered.isEmpty()) {
                for (int i = 0; i < chart->serviceList()->count(); ++i)
                    offered << chart->serviceList()->itemText(i);
                // Queued with a zero timer so the click, which opens another modal window, runs
                // after this callback has returned instead of nesting inside it.
                QTimer::singleShot(0, chart->serviceListButton(), &QPushButton::click);
            } else if (modal && modal != chart && fromChart.isEmpty()) {
                fromChart = modal->objectName();
                qobject_cast<QDialog *>(modal)->reject();
            } else if (modal == chart && !fromChart.isEmpty()) {
                chart->reject();
            }
        });
        chartWatch.start();
        // The patient with the lowest code; openFor blocks until the timer's third step rejects
        // the chart.
        const qlonglong patient = m_db->scalar(QStringLiteral("SELECT MIN(Codigo) FROM pacientes")).toLongLong();
        chart->openFor(patient);
        QCOMPARE(fromChart, QStringLiteral("TFrmServicos"));
        // The chooser must offer at least three services, one of them the demo clinic's
        // "Tratamento de canal"; on failure the message lists every offered service.
        QVERIFY2(offered.size() >= 3 && offered.contains(QStringLiteral("Tratamento de canal")), qPrintable(offered.join(u',')));
    }

    // A window with a record bar, opened fresh, shows in its boxes the row a "Salvar" would
    // write, or is inserting a new one: never empty boxes over a row typing would overwrite.
    void everyRecordWindowShowsTheRowItWouldSave_data()
    {
        // Rows only for windows that hold both a RecordToolbar and a FieldBinding, so windows
        // without bound record boxes are not checked.
        QTest::addColumn<MenuEntry>("entry");
        for (const MenuItem &item : mainMenu())
            if (QWidget *window = m_windows->window(item.entry);
                window && !window->findChildren<RecordToolbar *>().isEmpty() && !window->findChildren<FieldBinding *>().isEmpty())
                QTest::newRow(qPrintable(menuPath(item.entry))) << item.entry;
    }
    // Same opening and closing as everyWindowKeepsTheRules, but the opened window is checked with
    // hiddenRecordFaults instead of layoutFaults.
    void everyRecordWindowShowsTheRowItWouldSave()
    {
        QFETCH(MenuEntry, entry);
        QWidget *opened = nullptr;
        QStringList faults;
        QTimer watch;
        watch.setInterval(10);
        connect(&watch, &QTimer::timeout, this, [&] {
            if (opened || !QApplication::activeModalWidget())
                return;
            opened = QApplication::activeModalWidget();
            // Gives the rows read on showing time to reach the bound boxes before they are
            // compared.
            QTest::qWait(50);
            faults = hiddenRecordFaults(opened);
            if (auto *dialog = qobject_cast<QDialog *>(opened))
                dialog->reject();
        });
        watch.start();
        m_principal->item(entry)->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(opened, 5000);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    }

    // Windows reached from a button of a menu window, opened from there on its current row.
    // `rows`, when given, is run on the database first, with %1 standing for the current patient.
    void windowsOpenedFromAWindowKeepTheRules_data()
    {
        // Menu entry to open, object name of the button in that window, optional SQL run first,
        // and the object name the inner window must have.
        QTest::addColumn<MenuEntry>("entry");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("rows");
        QTest::addColumn<QString>("window");
        // Adds three sessions for the current patient, one marked finished, so the sessions grid
        // has rows to lay out.
        QTest::newRow("Pacientes/Sessões")
            << MenuEntry::PacientesAtivos << "BtSessoes"
            << "INSERT INTO sessoes (Paciente, Sessao, Data, Finalizada) VALUES (%1, '1', '2026-12-17', 1), "
               "(%1, '2', '2026-12-24', 0), (%1, '10', '2027-02-18', 0)"
            << "TFrmSessoes";
        // A null rows string means no SQL is run before the button is clicked.
        QTest::newRow("Pacientes/Prontuário") << MenuEntry::PacientesAtivos << "BtProntuario" << QString() << "TFrmProntuario";
        QTest::newRow("Pacientes/Codigo de Barras") << MenuEntry::PacientesAtivos << "BtCodigoBarras" << QString() << "TFrmPacienteCodigoDeBarras";
        QTest::newRow("Pacientes/Tratamentos")
            << MenuEntry::PacientesAtivos << "BtTratamentos"
            << "INSERT INTO tratamentos (Tratamento, Inicio, Paciente, Especialista, Valor, Desconto, Total, Finalizado) "
               "VALUES ('Restauração', '2026-12-01', %1, 1, 300, 0, 300, 0)"
            << "TFrmTratamentos";
        QTest::newRow("Tratamentos/Carnês") << MenuEntry::Tratamentos << "BtCarnes" << QString() << "TFrmCarnes";
    }
    // The first modal widget is the outer window: the current patient is read, the SQL is run and
    // the button's click is queued. Later ticks that still see the outer window do nothing; the
    // next distinct modal widget is the inner one, which is checked and rejected before the outer
    // one is closed.
    void windowsOpenedFromAWindowKeepTheRules()
    {
        QFETCH(MenuEntry, entry);
        QFETCH(QString, button);
        QFETCH(QString, rows);
        QFETCH(QString, window);
        QWidget *outer = nullptr;
        QWidget *inner = nullptr;
        QString innerName;
        QStringList faults;
        QString problem;
        QTimer watch;
        watch.setInterval(10);
        connect(&watch, &QTimer::timeout, this, [&] {
            QWidget *active = QApplication::activeModalWidget();
            // Once inner is set, by success or by a problem, the timer has nothing more to do.
            if (!active || inner)
                return;
            if (!outer) {
                outer = active;
                QTest::qWait(50);
                // The current row of the patients table after the outer window has shown; 0 or
                // less means there is no patient to add rows for.
                const qlonglong patient = m_dados->TblPacientes().value(QStringLiteral("Codigo")).toLongLong();
                auto *opener = outer->findChild<QAbstractButton *>(button);
                // %1 in rows becomes the current patient's code; a failed exec counts as a problem
                // like a missing button.
                if (!opener || patient <= 0 || (!rows.isEmpty() && !m_db->exec(rows.arg(patient)))) {
                    problem = QStringLiteral("no %1 or no current patient").arg(button);
                    qobject_cast<QDialog *>(outer)->reject();
                    // Setting inner to outer ends the QTRY wait; problem is checked first, so that
                    // message is what the failure reports.
                    inner = outer;
                    return;
                }
                // Queued so this callback returns before the inner window's own modal loop starts.
                QMetaObject::invokeMethod(opener, &QAbstractButton::click, Qt::QueuedConnection);
                return;
            }
            if (active == outer)
                return;
            inner = active;
            innerName = inner->objectName(); // an on-demand window is gone once closed
            QTest::qWait(50);
            faults = layoutFaults(inner);
            if (auto *dialog = qobject_cast<QDialog *>(inner))
                dialog->reject();
            // The outer window is rejected on a later turn of the event loop, after the inner
            // window's modal loop has returned; the pointer is captured by value.
            QTimer::singleShot(0, outer, [outer] { qobject_cast<QDialog *>(outer)->reject(); });
        });
        watch.start();
        m_principal->item(entry)->trigger();
        // Ends when the inner window was checked or a problem was recorded.
        QTRY_VERIFY_WITH_TIMEOUT(inner, 5000);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        QCOMPARE(innerName, window);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    }

    // The rules follow Tab: two boxes of one group swapped in the tab order are found, even with
    // other widgets between them in the chain.
    void aTabOrderOutOfReadingIsFound()
    {
        QStringList faults;
        QString swapped;
        bool opened = false;
        QTimer watch;
        watch.setInterval(10);
        connect(&watch, &QTimer::timeout, this, [&] {
            auto *window = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            if (opened || !window)
                return;
            opened = true;
            QTest::qWait(50);
            // Takes the first group box with at least three visible, enabled, editable line edits
            // that Tab can reach, and breaks the reading order of its tab chain.
            for (QGroupBox *group : window->findChildren<QGroupBox *>()) {
                QList<QLineEdit *> boxes;
                for (QLineEdit *edit : group->findChildren<QLineEdit *>())
                    if (edit->isVisible() && edit->isEnabled() && !edit->isReadOnly() && (edit->focusPolicy() & Qt::TabFocus))
                        boxes << edit;
                // With three or more boxes, the moved box and the last one have at least one other
                // box between them in the chain.
                if (boxes.size() < 3)
                    continue;
                // The first box moved after the last one: Tab comes back up to it.
                QWidget::setTabOrder(boxes.last(), boxes.first());
                // Kept so the resulting fault line can be matched to this box.
                swapped = boxes.first()->objectName();
                break;
            }
            faults = layoutFaults(window);
            window->reject();
        });
        watch.start();
        m_principal->item(MenuEntry::PacientesAtivos)->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(opened, 5000);
        QVERIFY(!swapped.isEmpty());
        // Some fault must contain both "Tab goes" and the moved box's object name.
        QVERIFY2(!faults.filter(QStringLiteral("Tab goes")).filter(swapped).isEmpty(), qPrintable(faults.join(u'\n')));
    }

    // The rules see the demo rows: the cash book's grid holds some, and a column made too narrow
    // for them is found.
    void aColumnTooNarrowForItsRowsIsFound()
    {
        int rows = 0;
        QStringList faults;
        bool opened = false;
        QTimer watch;
        watch.setInterval(10);
        connect(&watch, &QTimer::timeout, this, [&] {
            auto *window = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            if (opened || !window)
                return;
            opened = true;
            QTest::qWait(50);
            // Only the first visible grid holding rows is altered, since rows is set there and the
            // !rows test then fails for the others.
            for (QTableView *view : window->findChildren<QTableView *>())
                if (view->isVisible() && view->model() && view->model()->rowCount() > 0 && !rows) {
                    rows = view->model()->rowCount();
                    // In Interactive mode and with no stretched last section, the header keeps the
                    // 8-pixel width that setColumnWidth sets instead of resizing the column again.
                    view->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
                    view->horizontalHeader()->setStretchLastSection(false);
                    view->setColumnWidth(0, 8);
                }
            faults = layoutFaults(window);
            window->reject();
        });
        watch.start();
        // The cash book, whose grid holds demo rows.
        m_principal->item(MenuEntry::Financeiro)->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(opened, 5000);
        QVERIFY(rows > 0);
        // At least one fault must report a column as too narrow with "px wide".
        QVERIFY2(faults.filter(QStringLiteral("px wide")).size() >= 1, qPrintable(faults.join(u'\n')));
    }
};

// QTEST_MAIN makes the application object and runs each private slot in turn; the moc include is
// needed because the Q_OBJECT class lives in this .cpp.
QTEST_MAIN(TstWindowsDemo)
#include "tst_windows_demo.moc"
