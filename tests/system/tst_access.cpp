// Access levels: the prefix rule of permissao and the guard that closes a refused window half
// a second after it paints.
#include "data/dm_dados.h"
#include "domain/clock.h"
#include "scripted_dialogs.h"
#include "system/frm_niveis.h"
#include "test_database.h"
#include "widgets/access_control.h"
#include "widgets/data_grid_model.h"
#include "widgets/dm_dialogos.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QLabel>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

using namespace quelvara;
using quelvara::test::ScriptedDialogs;
using quelvara::test::TestDatabase;

// The tests share one database, one recorder of dialogs and one data module built in initTestCase.
// They change niveis rows and the session's CurrentUserLevel and leave them changed, so each test
// sets the levels it checks before checking.
class TstAccess : public QObject {
    Q_OBJECT

    std::unique_ptr<TestDatabase> m_db;
    ScriptedDialogs m_dialogs;
    // The clock is held fixed so clockText and any stamped time read the same on every run;
    // theStatusBarClock moves it with set.
    FixedClock m_clock{QDateTime(QDate(2015, 3, 3), QTime(9, 5))};
    std::unique_ptr<TDmDados> m_dados;
    std::unique_ptr<TDmDialogos> m_dialogos;

    // Writes one module's required level straight into niveis through the test connection. QVERIFY
    // inside a helper returns only from the helper, so the calling test goes on after a failed
    // update, though the failure is recorded.
    void setLevel(const char *module, int level)
    {
        QVERIFY(m_db->exec(
            QStringLiteral("UPDATE niveis SET Nivel = %1 WHERE Modulo = '%2'").arg(level).arg(QString::fromUtf8(module))));
    }

private Q_SLOTS:
    // Order matters: the database must exist before TDmDados opens it with the database's
    // settings, and TDmDialogos takes the opened data module by reference.
    void initTestCase()
    {
        m_db = std::make_unique<TestDatabase>(QStringLiteral("access"));
        QVERIFY2(m_db->ok(), qPrintable(m_db->error()));
        m_dados = std::make_unique<TDmDados>(InstallationSettings::load(), m_dialogs, m_clock);
        m_dados->openWith(m_db->settings());
        m_dialogos = std::make_unique<TDmDialogos>(*m_dados, m_dialogs);
    }
    // Torn down in reverse order of construction, so the dialog module goes before the data module
    // it refers to, and that goes before the database it is connected to.
    void cleanupTestCase()
    {
        m_dialogos.reset();
        m_dados.reset();
        m_db.reset();
    }

    void permissao_data()
    {
        QTest::addColumn<int>("userLevel");
        QTest::addColumn<QString>("module");
        QTest::addColumn<bool>("allowed");
        // "financeiro" stands at 5 for these cases.
        QTest::newRow("equal level is enough") << 5 << "financeiro" << true;
        QTest::newRow("one level short") << 4 << "financeiro" << false;
        QTest::newRow("higher level") << 10 << "financeiro" << true;
        // Module names are matched without regard to letter case.
        QTest::newRow("letter case of the module") << 5 << "FINANCEIRO" << true;
        // A module with no row of its own and no longer name to borrow from refuses even the top
        // level.
        QTest::newRow("unknown module, even at 10") << 10 << "módulo inexistente" << false;
        QTest::newRow("prefix of a longer module") << 8 << "configurações agenda" << true;
        QTest::newRow("quote in the name") << 10 << "o'brien" << false;
    }
    void permissao()
    {
        QFETCH(int, userLevel);
        QFETCH(QString, module);
        QFETCH(bool, allowed);
        // Set again on every row, because other rows and tests change niveis in the shared
        // database.
        setLevel("financeiro", 5);
        // permissao reads the level from the session, so the test sets it there directly instead
        // of logging in.
        m_dados->session().CurrentUserLevel = userLevel;
        QCOMPARE(quelvara::permissao(*m_dados, module), allowed);
    }

    void aMissingModuleTakesTheLevelOfTheFirstLongerName()
    {
        // The exact row is removed so the lookup must fall to a longer name that begins with it.
        // The row is not put back, so later tests see niveis without it.
        QVERIFY(m_db->exec(QStringLiteral("DELETE FROM niveis WHERE Modulo = 'configurações'")));
        setLevel("configurações agenda de consultas", 6);
        m_dados->session().CurrentUserLevel = 6;
        // The borrowed level is compared like the module's own: level 6 passes against 6, and 5
        // fails.
        QVERIFY(quelvara::permissao(*m_dados, QStringLiteral("configurações")));
        m_dados->session().CurrentUserLevel = 5;
        QVERIFY(!quelvara::permissao(*m_dados, QStringLiteral("configurações")));
    }

    void aRefusedWindowClosesAfterItPaints()
    {
        setLevel("log", 10);
        m_dados->session().CurrentUserLevel = 9;
        QDialog window;
        guardWindow(&window, QStringLiteral("log"), *m_dados, *m_dialogos);
        // Cleared after guarding and before showing, so only what the guard says while the window
        // is shown is counted.
        m_dialogs.clear();
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Forces a paint at once, since the guard's delay runs from the window painting.
        window.repaint();
        QVERIFY(window.isVisible());
        // Polls for up to 3 seconds, well past the half-second delay, so a slow machine still
        // passes.
        QTRY_VERIFY_WITH_TIMEOUT(!window.isVisible(), 3000);
        QCOMPARE(m_dialogs.shown.size(), 1);
        QCOMPARE(m_dialogs.shown[0].kind, QStringLiteral("error"));
        QCOMPARE(m_dialogs.shown[0].text, QStringLiteral("sem permissões para acessar este recurso"));

        // The guard reads the level when the window shows again, not when guardWindow was called,
        // so at 10 the same guarded window stays open.
        m_dados->session().CurrentUserLevel = 10;
        m_dialogs.clear();
        window.show();
        window.repaint();
        // 800 ms is longer than the half-second closing delay, so a window that was going to close
        // would be hidden by now.
        QTest::qWait(800);
        QVERIFY(window.isVisible());
        QVERIFY(m_dialogs.shown.isEmpty());
    }

    // Repainted again and again, a refused window still closes half a second after it showed,
    // and shows nothing of what it holds meanwhile.
    void aRefusedWindowShowsNothingAndClosesOnceWhilePainted()
    {
        setLevel("log", 10);
        m_dados->session().CurrentUserLevel = 9;
        QDialog window;
        auto *layout = new QVBoxLayout(&window);
        // The label gives the window contents to paint, so a grab that shows any of them has a
        // pixel that differs from the corner.
        layout->addWidget(new QLabel(QStringLiteral("Dra. Ana Lúcia | TblPacientes | salvar"), &window));
        window.resize(320, 200);
        guardWindow(&window, QStringLiteral("log"), *m_dados, *m_dialogos);
        m_dialogs.clear();
        // Repaints every 50 ms. If each paint restarted the delay, the window would never close,
        // and the elapsed check below would catch that.
        QTimer painter;
        painter.setInterval(50);
        connect(&painter, &QTimer::timeout, &window, [&window] { window.repaint(); });
        QElapsedTimer clock;
        // Started just before show, so elapsed runs from showing to hiding.
        clock.start();
        window.show();
        painter.start();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The window counts as blank only if every pixel equals the top-left one; the loops stop
        // at the first pixel that differs.
        const QImage picture = window.grab().toImage();
        bool blank = true;
        for (int y = 0; y < picture.height() && blank; ++y)
            for (int x = 0; x < picture.width() && blank; ++x)
                blank = picture.pixel(x, y) == picture.pixel(0, 0);
        QVERIFY2(blank, "the refused window shows nothing of its contents");
        QTRY_VERIFY_WITH_TIMEOUT(!window.isVisible(), 4000);
        const qint64 elapsed = clock.elapsed();
        painter.stop();
        // At least 450 ms (half a second less a margin for timer rounding) and under 2 s. Closing
        // earlier means no wait was kept; much later means the repaints kept pushing the close
        // back.
        QVERIFY2(elapsed >= 450 && elapsed < 2000, qPrintable(QString::number(elapsed)));
        // One message in all: the refusal is said once despite the many paints.
        QCOMPARE(m_dialogs.messages(), QStringList{QStringLiteral("sem permissões para acessar este recurso")});

        // Allowed again, the window shows its contents.
        m_dados->session().CurrentUserLevel = 10;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Once allowed, the cover named CoberturaSemPermissao, which kept the contents out of
        // sight while refused, is no longer visible.
        QVERIFY(!window.findChild<QWidget *>(QStringLiteral("CoberturaSemPermissao"))->isVisible());
    }

    void accessLevelsNeedLevelTen()
    {
        m_dados->session().CurrentUserLevel = 9;
        TFrmNiveis levels(*m_dados);
        // Guards against a fixed level rather than a niveis row, so no setLevel is needed: level 9
        // is refused and 10 is let in.
        guardWindowByLevel(&levels, TFrmNiveis::RequiredLevel, *m_dados, *m_dialogos);
        m_dialogs.clear();
        levels.show();
        levels.repaint();
        QTRY_VERIFY_WITH_TIMEOUT(!levels.isVisible(), 3000);
        QCOMPARE(m_dialogs.messages(), QStringList{QStringLiteral("sem permissões para acessar este recurso")});

        // Level 10 edits a level in place and saves it.
        m_dados->session().CurrentUserLevel = 10;
        levels.show();
        // locate makes the recibo row current in TblNivel, and its currentIndex is used as the
        // model row. This relies on the grid model listing rows in TblNivel's order.
        QVERIFY(m_dados->TblNivel().locate(QStringLiteral("Modulo"), QStringLiteral("recibo")));
        const int row = m_dados->TblNivel().currentIndex();
        // Column 1 holds the level; the new value goes in as text, the way it is typed into the
        // grid.
        QVERIFY(levels.model()->setData(levels.model()->index(row, 1), QStringLiteral("8"), Qt::EditRole));
        // salvar writes the edit to the database. The database and the model both read 8
        // afterwards, so the save does not reload a stale value.
        levels.salvar();
        QCOMPARE(m_db->scalar(QStringLiteral("SELECT Nivel FROM niveis WHERE Modulo = 'recibo'")).toInt(), 8);
        QCOMPARE(levels.model()->index(row, 1).data().toString(), QStringLiteral("8"));
    }

    void theStatusBarClock()
    {
        // Seconds are set to 42 to show that clockText drops them; the date and the time are
        // separated by a wide run of spaces.
        m_clock.set(QDateTime(QDate(2015, 3, 3), QTime(9, 5, 42)));
        QCOMPARE(m_dialogos->clockText(), QStringLiteral("03/03/2015        09:05"));
    }
};

// QTEST_MAIN builds the QApplication the windows need and runs the slots in declared order,
// between initTestCase and cleanupTestCase.
QTEST_MAIN(TstAccess)
#include "tst_access.moc"
