// The main window: its whole menu and shortcut keys, items whose window is still to come, the
// start-of-day routine on showing, the wallpaper, exit, logoff, the manual and the close routine.
#include "data/dm_dados.h"
#include "domain/clock.h"
#include "scripted_dialogs.h"
#include "system/frm_principal.h"
#include "system/main_menu.h"
#include "test_database.h"
#include "widgets/dm_dialogos.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace quelvara;
using quelvara::test::ScriptedDialogs;
using quelvara::test::TestDatabase;

// Shares one database, data module and dialog module across slots. The session is filled in by
// hand as Dra. Ana, code 1, without a login.
class TstMainWindow : public QObject {
    Q_OBJECT

    std::unique_ptr<TestDatabase> m_db;
    // Installation folder for the test. It holds the wallpaper image and the manual files created
    // by the slots.
    QTemporaryDir m_folder;
    ScriptedDialogs m_dialogs;
    // Fixed at 2015-03-03 09:05. The status bar must show exactly this date and time, and today's
    // presence rows are dated 2015-03-03.
    FixedClock m_clock{QDateTime(QDate(2015, 3, 3), QTime(9, 5))};
    std::unique_ptr<TDmDados> m_dados;
    // Built on m_dados. Its TmContas and TmControla timers are checked against the start-of-day
    // routine.
    std::unique_ptr<TDmDialogos> m_dialogos;

private Q_SLOTS:
    void initTestCase()
    {
        m_db = std::make_unique<TestDatabase>(QStringLiteral("mainwindow"));
        QVERIFY2(m_db->ok(), qPrintable(m_db->error()));
        InstallationSettings settings = InstallationSettings::load();
        settings.installationFolder = m_folder.path();
        m_dados = std::make_unique<TDmDados>(settings, m_dialogs, m_clock);
        m_dados->openWith(m_db->settings());
        m_dialogos = std::make_unique<TDmDialogos>(*m_dados, m_dialogs);
        // The name shown in the status bar, and the Usuario of the presence row that closing the
        // window deletes.
        m_dados->session().CurrentUserName = QStringLiteral("Dra. Ana");
        m_dados->session().CurrentUserCode = 1;
    }
    void cleanupTestCase()
    {
        m_dialogos.reset();
        m_dados.reset();
        m_db.reset();
    }
    void init() { m_dialogs.clear(); }

    // The path is the menu captions joined by "/". An empty key means the item has no shortcut,
    // because an empty QKeySequence gives "" from toString().
    void theMenuHasEveryItemAndItsKey_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("key");
        QTest::newRow("patients") << "Arquivo/Pacientes/Ativos"
                                  << "F2";
        QTest::newRow("daily agenda") << "Arquivo/Agenda de Consultas/Diária"
                                      << "Ctrl+D";
        QTest::newRow("weekly agenda") << "Arquivo/Agenda de Consultas/Semanal"
                                       << "Ctrl+S";
        QTest::newRow("prescriptions") << "Arquivo/Receitas"
                                       << "F4";
        QTest::newRow("cash book") << "Arquivo/Financeiro"
                                   << "F6";
        QTest::newRow("phone book") << "Arquivo/Agenda Telefônica"
                                    << "F8";
        QTest::newRow("agenda report") << "Relatório/Agenda de Consultas"
                                       << "F9";
        QTest::newRow("financial report") << "Relatório/Financeiro"
                                          << "F10";
        QTest::newRow("letters") << "Relatório/Mala Direta/Cartas"
                                 << "";
        QTest::newRow("charts") << "Relatório/Gráficos e Análises"
                                << "";
        QTest::newRow("access levels") << "Configurações/Usuários/Níveis de Acesso (Permissões)"
                                       << "";
        QTest::newRow("exam templates") << "Configurações/Modelos/Resultados de Exames"
                                        << "";
        QTest::newRow("manual") << "Ajuda/Manual"
                                << "F1";
        QTest::newRow("import export") << "Ajuda/Importação / Exportação"
                                       << "";
        QTest::newRow("logoff") << "Sair/Logoff"
                                << "Ctrl+L";
        QTest::newRow("exit") << "Sair/Sair"
                              << "F11";
        QTest::newRow("promissory notes") << "Arquivo/Nota Promissória"
                                          << "";
        QTest::newRow("instalment report") << "Relatório/Parcelas"
                                           << "";
        QTest::newRow("booklet instructions") << "Configurações/Parâmetros/Instruções de Pagamento - Carnê"
                                              << "";
        QTest::newRow("dental chart services") << "Configurações/Tabelas/Serviços do Odontograma"
                                               << "";
    }
    void theMenuHasEveryItemAndItsKey()
    {
        QFETCH(QString, path);
        QFETCH(QString, key);
        TFrmPrincipal window(*m_dados, *m_dialogos, m_dialogs);
        QAction *item = window.item(path);
        // The item must exist before its shortcut is read.
        QVERIFY2(item, qPrintable(path));
        QCOMPARE(item->shortcut().toString(), key);
        // The 51 items of the menu, the 8 of receivables, suppliers and the stock of materials, and
        // the dental chart's services under "Tabelas".
        QCOMPARE(window.itemPaths().size(), 51 + 8 + 1);
        // Backup Remoto is disabled even on a window that was never shown.
        QVERIFY(!window.item(QStringLiteral("Ajuda/Backup Remoto"))->isEnabled());
    }

    void anItemWithoutItsWindowSaysSo()
    {
        TFrmPrincipal window(*m_dados, *m_dialogos, m_dialogs);
        // Marks Bulário as not yet available. Triggering it must show the standard message instead
        // of opening anything.
        window.setNotYetAvailable(MenuEntry::Bulario);
        window.item(QStringLiteral("Arquivo/Bulário"))->trigger();
        QCOMPARE(m_dialogs.messages(), QStringList{QStringLiteral("Este recurso ainda não está disponível nesta versão.")});
        int opened = 0;
        // Each trigger of an item with an opener calls that opener once.
        window.setOpener(MenuEntry::Contratos, [&opened] { ++opened; });
        window.item(QStringLiteral("Arquivo/Contratos"))->trigger();
        QCOMPARE(opened, 1);
        QVERIFY(window.wiringErrors().isEmpty());
#ifdef QT_NO_DEBUG // a debug build stops at the first wiring error
        // An entry takes one opener; a second one, or an entry that opens nothing, is a wiring
        // error (it still says "not yet available" to the user rather than nothing).
        window.setOpener(MenuEntry::Contratos, [] {});
        // Orçamentos has neither an opener nor a "not yet available" mark, which is the second
        // wiring error. It still shows the message, which makes two in all with Bulário's.
        window.item(MenuEntry::Orcamentos)->trigger();
        QCOMPARE(window.wiringErrors().size(), 2);
        QCOMPARE(opened, 1);
        QCOMPARE(m_dialogs.messages().size(), 2);
#endif
    }

    // Alt and the underlined letter open a menu; the captions themselves stay as they are.
    void menusHaveAccessKeys_data()
    {
        QTest::addColumn<QString>("menu");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("key");
        QTest::newRow("Arquivo") << "Arquivo"
                                 << "&Arquivo" << int(Qt::Key_A);
        QTest::newRow("Relatório") << "Relatório"
                                   << "&Relatório" << int(Qt::Key_R);
        QTest::newRow("Configurações") << "Configurações"
                                       << "&Configurações" << int(Qt::Key_C);
        // "A&juda" uses J because A already belongs to Arquivo.
        QTest::newRow("Ajuda") << "Ajuda"
                               << "A&juda" << int(Qt::Key_J);
        QTest::newRow("Sair") << "Sair"
                              << "&Sair" << int(Qt::Key_S);
    }
    void menusHaveAccessKeys()
    {
        QFETCH(QString, menu);
        QFETCH(QString, text);
        QFETCH(int, key);
        TFrmPrincipal window(*m_dados, *m_dialogos, m_dialogs);
        // The popup is found by its object name, "Menu " plus the caption without its ampersand.
        auto *popup = window.findChild<QMenu *>(QStringLiteral("Menu ") + menu);
        QVERIFY(popup);
        QCOMPARE(popup->title(), text);
        QCOMPARE(withoutAccessKey(popup->title()), menu);
        window.show();
        // The menu bar stays disabled until the start-of-day routine ends, so each row waits up to
        // 20 seconds before pressing Alt.
        QTRY_VERIFY_WITH_TIMEOUT(window.usable(), 20000); // the menu waits for the start-of-day routine
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window));
        // Alt plus the underlined letter must open that menu's popup.
        QTest::keyClick(&window, Qt::Key(key), Qt::AltModifier);
        QTRY_VERIFY(popup->isVisible());
        // Closed and hidden so that the next row starts from a window of its own.
        popup->close();
        window.hide();
    }

    // Inside each menu every item has its own letter, and reading an item by path ignores it.
    void menuItemsHaveDistinctAccessKeys()
    {
        TFrmPrincipal window(*m_dados, *m_dialogos, m_dialogs);
        // Covers every QMenu, submenus included. Each action needs a mnemonic, and none may repeat
        // another key in the same menu.
        for (QMenu *menu : window.findChildren<QMenu *>()) {
            QSet<QKeyCombination> keys;
            for (QAction *action : menu->actions()) {
                const QKeySequence key = QKeySequence::mnemonic(action->text());
                QVERIFY2(!key.isEmpty(), qPrintable(action->text()));
                QVERIFY2(!keys.contains(key[0]), qPrintable(action->text()));
                keys.insert(key[0]);
            }
        }
        QAction *item = window.item(QStringLiteral("Configurações/Usuários/Cadastro de Usuários e Especialistas (login)"));
        QVERIFY(item);
        QCOMPARE(withoutAccessKey(item->text()), QStringLiteral("Cadastro de Usuários e Especialistas (login)"));
        // "&&" stands for a literal ampersand and a single "&" marks the access key, so "A&&B
        // &Caixa" becomes "A&B Caixa".
        QCOMPARE(withoutAccessKey(QStringLiteral("A&&B &Caixa")), QStringLiteral("A&B Caixa"));
    }

    void showingRunsTheStartOfDayOnceAndClosingRemovesThePresenceRow()
    {
        QImage picture(40, 30, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        const QString wallpaper = m_folder.filePath(QStringLiteral("papel.png"));
        QVERIFY(picture.save(wallpaper));
        // Points the wallpaper at the saved image and turns the inactive-patient step off, so that
        // this slot's routine loads a real image.
        m_db->exec(QStringLiteral("UPDATE configuracoes SET Papel = '%1', ManipulaInativos = 0").arg(wallpaper));
        // A cash-book row with Caixa 0. The start-of-day routine must delete it, since COUNT(*) is
        // expected to be 0 afterwards.
        m_db->exec(QStringLiteral("INSERT INTO financeiro (Descricao, Caixa) VALUES ('sem caixa', 0)"));
        m_db->exec(
            QStringLiteral("INSERT INTO status (Usuario, Data) VALUES ('Dra. Ana', '2015-03-03'), ('Outro', '2015-03-03')"));

        // Stopped first, so that its state can show the window holding the due-date timer back
        // until the routine has finished.
        m_dialogos->TmContas.stop();
        TFrmPrincipal window(*m_dados, *m_dialogos, m_dialogs);
        QSignalSpy finished(&window, &TFrmPrincipal::startOfDayFinished);
        window.show();
        // Drawn first: the routine runs with its notice shown and the menu not usable.
        QVERIFY(window.processingLabel()->isVisible());
        QVERIFY(!window.menuBar()->isEnabled());
        QVERIFY(!window.item(QStringLiteral("Arquivo/Pacientes/Ativos"))->isEnabled());
        QVERIFY(!m_dialogos->TmContas.isActive()); // the due-date notice waits for the routine
        QVERIFY(finished.wait(20000));
        QVERIFY(window.usable());
        QVERIFY(window.item(QStringLiteral("Arquivo/Pacientes/Ativos"))->isEnabled());
        QVERIFY(!window.item(QStringLiteral("Ajuda/Backup Remoto"))->isEnabled());
        QVERIFY(window.shownOnce());
        QVERIFY(!window.wallpaper().isNull());
        QCOMPARE(m_db->scalar(QStringLiteral("SELECT COUNT(*) FROM financeiro")).toInt(), 0);
        // Date and time are separated by a fixed run of spaces, as the exact text compared here
        // shows.
        QCOMPARE(window.statusDateTime()->text(), QStringLiteral("03/03/2015        09:05"));
        QCOMPARE(window.statusUser()->text(), QStringLiteral("Dra. Ana"));
        // Both timers are running once the routine has finished.
        QVERIFY(m_dialogos->TmControla.isActive());
        QVERIFY(m_dialogos->TmContas.isActive());
        QVERIFY(!window.processingLabel()->isVisible());
        QVERIFY(!window.updatingPanel()->isVisible());

        // "Sair": No keeps the program; Yes closes it, and the user's presence row goes.
        m_dialogs.answers.enqueue(false);
        // The queued answers are consumed one per question. No keeps the window open, Yes closes
        // it, and the same question is asked both times.
        window.sair();
        QVERIFY(window.isVisible());
        m_dialogs.answers.enqueue(true);
        window.sair();
        QVERIFY(!window.isVisible());
        QCOMPARE(m_dialogs.questions(), (QStringList{QStringLiteral("Deseja realmente sair do sistema?"),
                                                     QStringLiteral("Deseja realmente sair do sistema?")}));
        QCOMPARE(m_db->scalar(QStringLiteral("SELECT GROUP_CONCAT(Usuario) FROM status")).toString(), QStringLiteral("Outro"));
    }

    void aMissingWallpaperLeavesTheBackgroundEmpty()
    {
        // A wallpaper path that does not exist leaves the background empty and shows no message.
        m_db->exec(QStringLiteral("UPDATE configuracoes SET Papel = '/nao/existe.jpg'"));
        TFrmPrincipal window(*m_dados, *m_dialogos, m_dialogs);
        QSignalSpy finished(&window, &TFrmPrincipal::startOfDayFinished);
        window.show();
        QVERIFY(finished.wait(20000));
        QVERIFY(window.wallpaper().isNull());
        QVERIFY(m_dialogs.messages().isEmpty());
    }

    void logoffAsksAndHandsOver()
    {
        TFrmPrincipal window(*m_dados, *m_dialogos, m_dialogs);
        QSignalSpy logoff(&window, &TFrmPrincipal::logoffRequested);
        QSignalSpy finished(&window, &TFrmPrincipal::startOfDayFinished);
        window.show();
        QVERIFY(finished.wait(20000));
        // No emits nothing. Yes emits logoffRequested once and hides the window.
        m_dialogs.answers.enqueue(false);
        window.logoff();
        QCOMPARE(logoff.size(), 0);
        m_dialogs.answers.enqueue(true);
        window.logoff();
        QCOMPARE(logoff.size(), 1);
        QVERIFY(!window.isVisible());
        QCOMPARE(m_dialogs.questions().first(), QStringLiteral("posso realizar o logoff?"));
    }

    // The patient steps fail beside the window: their message is shown, the window is usable.
    void aFailedPatientStepIsReportedAndTheWindowBecomesUsable()
    {
        // Papel is cleared and the inactive-patient step turned on, so that the hidden
        // installments table breaks that step.
        m_db->exec(QStringLiteral("UPDATE configuracoes SET Papel = '', ManipulaInativos = 1"));
        m_db->exec(QStringLiteral("RENAME TABLE parcelas TO parcelas_fora"));
        TFrmPrincipal window(*m_dados, *m_dialogos, m_dialogs);
        QSignalSpy finished(&window, &TFrmPrincipal::startOfDayFinished);
        window.show();
        const bool ended = finished.wait(20000);
        // Both changes are undone before any assertion. A failing check returns at once and would
        // otherwise leave parcelas missing for later slots.
        m_db->exec(QStringLiteral("RENAME TABLE parcelas_fora TO parcelas"));
        m_db->exec(QStringLiteral("UPDATE configuracoes SET ManipulaInativos = 0"));
        QVERIFY(ended);
        // Only one dialog appears, an error naming the parcelas table, and the window still
        // becomes usable.
        QCOMPARE(m_dialogs.shown.size(), 1);
        QCOMPARE(m_dialogs.shown[0].kind, QStringLiteral("error"));
        QVERIFY(m_dialogs.shown[0].text.contains(QLatin1String("parcelas")));
        QVERIFY(window.usable());
        QVERIFY(!window.processingLabel()->isVisible());
    }

    void theManualsFailuresHaveTheirMessages()
    {
        // openManual returns a message on failure and an empty optional on success. Its second
        // argument decides whether opening the file succeeds.
        const auto never = [](const QString &) { return false; };
        const auto always = [](const QString &) { return true; };
        // A missing folder is reported before the file is looked for.
        QCOMPARE(openManual(m_folder.filePath(QStringLiteral("nada/manual quelvara pro.htm")), always).value_or(QString()),
                 QStringLiteral("a pasta indicada não foi encontrada."));
        const QString manual = m_folder.filePath(QStringLiteral("manual quelvara pro.htm"));
        QCOMPARE(openManual(manual, always).value_or(QString()), QStringLiteral("o arquivo indicado não foi encontrado."));
        QFile file(manual);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("<html></html>");
        file.close();
        // The file exists and opening it succeeds, so no message is returned.
        QVERIFY(!openManual(manual, always).has_value());
        // The file exists but opening it fails, so the no-program message is returned.
        QCOMPARE(openManual(manual, never).value_or(QString()),
                 QStringLiteral("não há programa instalado para abrir este tipo de arquivo."));
    }
};

// QTEST_MAIN creates a full application object, which the menus, key presses and window activation
// need.
QTEST_MAIN(TstMainWindow)
#include "tst_main_window.moc"
