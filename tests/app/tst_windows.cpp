// The windows as the program puts them together: every entry of the main menu opens its window
// or is listed as not yet available; each window opens from its entry, keeps the layout rules
// (window_checks.h) and closes again; so do the login window and the splash.
#include "agenda/agenda_window.h"
#include "agenda/frm_imprimir_agenda.h"
#include "app/windows.h"
#include "data/dm_dados.h"
#include "domain/clock.h"
#include "finance/frm_orcamento.h"
#include "patients/frm_pacientes.h"
#include "scripted_dialogs.h"
#include "security/secret_box.h"
#include "system/frm_login.h"
#include "system/frm_principal.h"
#include "system/frm_splash.h"
#include "system/remembered_login.h"
#include "test_database.h"
#include "widgets/dm_dialogos.h"
#include "window_checks.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace quelvara;
using quelvara::test::layoutFaults;
using quelvara::test::ScriptedDialogs;
using quelvara::test::TestDatabase;

Q_DECLARE_METATYPE(quelvara::MenuEntry)

class TstWindows : public QObject {
    Q_OBJECT

    std::unique_ptr<TestDatabase> m_db;
    QTemporaryDir m_folder;
    ScriptedDialogs m_dialogs;
    FixedClock m_clock{QDateTime(QDate(2015, 3, 3), QTime(9, 5))};
    std::unique_ptr<TDmDados> m_dados;
    std::unique_ptr<TDmDialogos> m_dialogos;
    std::unique_ptr<TFrmPrincipal> m_principal;
    std::unique_ptr<Windows> m_windows;

    // The main window's own entries: the manual, the about window, logoff and exit.
    static bool ownEntry(MenuEntry entry)
    {
        return entry == MenuEntry::Manual || entry == MenuEntry::Sobre || entry == MenuEntry::Logoff || entry == MenuEntry::Sair;
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_db = std::make_unique<TestDatabase>(QStringLiteral("windows"));
        QVERIFY2(m_db->ok(), qPrintable(m_db->error()));
        InstallationSettings settings = InstallationSettings::load();
        settings.installationFolder = m_folder.path();
        settings.updateAddress.clear(); // no update server: the check finds nothing new
        m_dados = std::make_unique<TDmDados>(settings, m_dialogs, m_clock);
        m_dados->openWith(m_db->settings());
        m_dialogos = std::make_unique<TDmDialogos>(*m_dados, m_dialogs);
        m_dados->session().CurrentUserName = QStringLiteral("Dra. Ana");
        m_dados->session().CurrentUserCode = 1;
        m_dados->session().CurrentUserLevel = 10;
        m_principal = std::make_unique<TFrmPrincipal>(*m_dados, *m_dialogos, m_dialogs);
        m_windows = std::make_unique<Windows>(*m_dados, *m_dialogos, m_dialogs, *m_principal);
    }
    void cleanupTestCase()
    {
        m_principal.reset(); // owns the windows
        m_windows.reset();
        m_dialogos.reset();
        m_dados.reset();
        m_db.reset();
    }
    void init() { m_dialogs.clear(); }

    // Each entry has exactly one of: its window, the main window's own action, an action of its
    // own, a place on the "not yet available" list, or (only "Backup Remoto") no action at all.
    void everyEntryOpensSomething()
    {
        QVERIFY2(m_principal->wiringErrors().isEmpty(), qPrintable(m_principal->wiringErrors().join(u'\n')));
        QVERIFY(m_principal->unwiredEntries().isEmpty());
        for (const MenuItem &item : mainMenu()) {
            const int ways = (m_windows->window(item.entry) ? 1 : 0) + (ownEntry(item.entry) ? 1 : 0) +
                             (Windows::actions().contains(item.entry) ? 1 : 0) +
                             (Windows::notYetAvailable().contains(item.entry) ? 1 : 0) + (item.alwaysDisabled ? 1 : 0);
            QVERIFY2(ways == 1, qPrintable(menuPath(item.entry)));
            QCOMPARE(m_principal->isNotYetAvailable(item.entry), Windows::notYetAvailable().contains(item.entry));
        }
    }

    void eachEntryOpensItsWindow_data()
    {
        QTest::addColumn<MenuEntry>("entry");
        for (const MenuItem &item : mainMenu())
            if (m_windows->window(item.entry))
                QTest::newRow(qPrintable(menuPath(item.entry))) << item.entry;
    }
    void eachEntryOpensItsWindow()
    {
        QFETCH(MenuEntry, entry);
        QDialog *expected = m_windows->window(entry);
        QWidget *opened = nullptr;
        QStringList faults;
        // The window comes at once, or (the agenda windows) from its timer a moment later.
        QTimer watch;
        watch.setInterval(10);
        connect(&watch, &QTimer::timeout, this, [&] {
            if (opened || !QApplication::activeModalWidget())
                return;
            opened = QApplication::activeModalWidget();
            faults = layoutFaults(opened);
            if (auto *dialog = qobject_cast<QDialog *>(opened))
                dialog->reject();
        });
        watch.start();
        m_principal->item(entry)->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(opened, 5000);
        QCOMPARE(opened, static_cast<QWidget *>(expected));
        QVERIFY(!expected->isVisible());
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
        QVERIFY(m_dialogs.messages().isEmpty());
    }

    // The patient window's doors to windows of their own folders are plugged in here as they come.
    void thePatientWindowOpensTheWindowsThatExist()
    {
        auto *pacientes = qobject_cast<TFrmPacientes *>(m_windows->window(MenuEntry::PacientesAtivos));
        QVERIFY(pacientes);
        QVERIFY(pacientes->openers().codigoBarras);
        QVERIFY(pacientes->openers().webcam);
        QVERIFY(pacientes->openers().prontuario);
        QVERIFY(pacientes->openers().receita);
        QVERIFY(pacientes->openers().atestado);
        auto *orcamentos = qobject_cast<finance::TFrmOrcamento *>(m_windows->window(MenuEntry::Orcamentos));
        QVERIFY(orcamentos);
        QVERIFY(orcamentos->openers().contract);
        QVERIFY(pacientes->openers().tratamentos);
        QVERIFY(pacientes->openers().carnes);
        // A budget's approval opens the treatment it made.
        QVERIFY(orcamentos->openers().treatment);
        QVERIFY(pacientes->openers().sessoes);
        QString opened;
        QTimer::singleShot(0, this, [&] {
            if (QWidget *modal = QApplication::activeModalWidget()) {
                opened = modal->windowTitle();
                modal->close();
            }
        });
        pacientes->openers().sessoes(1);
        QCOMPARE(opened, QStringLiteral("Sessões"));
    }

    // "Imprimir Período" of the daily and weekly windows: the printing window on the agenda's
    // specialist; closed, the daily window is back on today.
    void theAgendaWindowsPrintTheirPeriod()
    {
        QVERIFY(m_db->exec(QStringLiteral("INSERT INTO especialistas (Nome, Saude, Restrito, AgendaFixa, Nivel) VALUES "
                                          "('Dra. Período', 1, 0, 0, 10)")));
        const qlonglong code =
            m_db->scalar(QStringLiteral("SELECT Codigo FROM especialistas WHERE Nome = 'Dra. Período'")).toLongLong();
        auto *imprimir = qobject_cast<TFrmImprimirAgenda *>(m_windows->window(MenuEntry::RelatorioAgendaDeConsultas));
        QVERIFY(imprimir);
        for (MenuEntry entry : {MenuEntry::AgendaDiaria, MenuEntry::AgendaSemanal}) {
            auto *agenda = qobject_cast<AgendaWindow *>(m_windows->window(entry));
            QVERIFY(agenda);
            agenda->show();
            QVERIFY(agenda->selectSpecialist(code));
            agenda->setCalendarDate(QDate(2015, 2, 10));
            QWidget *opened = nullptr;
            qlonglong chosen = 0;
            QTimer::singleShot(0, this, [&] {
                opened = QApplication::activeModalWidget();
                chosen = imprimir->especialistaBox()->currentData().toLongLong();
                imprimir->reject();
            });
            agenda->button(QStringLiteral("Imprimir Período"))->click();
            QCOMPARE(opened, static_cast<QWidget *>(imprimir));
            QCOMPARE(chosen, code);
            QCOMPARE(agenda->calendarDate(), entry == MenuEntry::AgendaDiaria ? m_clock.today() : QDate(2015, 2, 10));
            QVERIFY(m_dialogs.messages().isEmpty());
            agenda->hide();
        }
    }

    void theOthersSayTheyAreNotYetAvailable()
    {
        for (MenuEntry entry : Windows::notYetAvailable()) {
            m_dialogs.clear();
            m_principal->item(entry)->trigger();
            QCOMPARE(m_dialogs.messages(), QStringList{QStringLiteral("Este recurso ainda não está disponível nesta versão.")});
        }
    }

    // The backup asks for its file, the restore warns and asks, the update check (no update
    // server set here) says there is nothing new; declined, none of them does anything more.
    void theActionsAskFirst_data()
    {
        QTest::addColumn<MenuEntry>("entry");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("last");
        QTest::newRow("backup") << MenuEntry::GerarBackup << "save-file"
                                << "save-file";
        QTest::newRow("restore") << MenuEntry::RestaurarBackup << "warning"
                                 << "question";
        QTest::newRow("update") << MenuEntry::Atualizacoes << "message"
                                << "message";
    }
    void theActionsAskFirst()
    {
        QFETCH(MenuEntry, entry);
        QFETCH(QString, first);
        QFETCH(QString, last);
        QVERIFY(Windows::actions().contains(entry));
        m_principal->item(entry)->trigger();
        QVERIFY(!m_dialogs.shown.isEmpty());
        QCOMPARE(m_dialogs.shown.first().kind, first);
        QCOMPARE(m_dialogs.shown.last().kind, last);
        QVERIFY(m_principal->processingLabel()->isHidden());
    }

    void theLoginWindowAndTheSplashKeepTheRules()
    {
        SecretBox secrets(m_folder.filePath(QStringLiteral("secret.key")));
        RememberedLoginFile remembered(RememberedLoginFile::defaultPath(m_folder.path()), secrets);
        TFrmLogin login(*m_dados, m_dialogs, remembered);
        login.show();
        QVERIFY2(layoutFaults(&login).isEmpty(), qPrintable(layoutFaults(&login).join(QLatin1Char('\n'))));
        TFrmSplash splash;
        splash.show();
        QVERIFY2(layoutFaults(&splash).isEmpty(), qPrintable(layoutFaults(&splash).join(QLatin1Char('\n'))));
    }
};

QTEST_MAIN(TstWindows)
#include "tst_windows.moc"
