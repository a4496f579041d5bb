// Start-up: the single copy per desktop, the formats whatever the station's locale (this test
// runs under en_US), and the data module's opening of every table with its failure summary.
#include "data/dm_dados.h"
#include "data/installation_settings.h"
#include "domain/clinic_locale.h"
#include "domain/clock.h"
#include "scripted_dialogs.h"
#include "system/single_instance.h"
#include "system/startup.h"
#include "test_database.h"
#include "widgets/dialog_service.h"

#include <QDateEdit>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTest>

using namespace quelvara;
using quelvara::test::ScriptedDialogs;
using quelvara::test::TestDatabase;

// Every slot runs with the temporary folder as the current directory, because writeServerFile and
// the data module both use the relative name Server.dat.
class TstStartup : public QObject {
    Q_OBJECT
    QTemporaryDir m_working;
    // The real clock, handed to each TDmDados built here; no test in this class fixes a time.
    SystemClock m_clock;
    // The current directory before initTestCase, put back by cleanupTestCase so the process does
    // not stay inside a folder that is removed when m_working is destroyed.
    QString m_previousFolder;

    // Starts from the stored installation settings and points them at the test database. The
    // installation folder names a subfolder that is never created, and the support address set
    // here is the one each failure message must end with.
    InstallationSettings settingsFor(const TestDatabase &db)
    {
        InstallationSettings s = InstallationSettings::load();
        s.databaseName = db.name();
        s.installationFolder = m_working.filePath(QStringLiteral("no-installation"));
        s.makerAddress = QStringLiteral("https://suporte.example");
        return s;
    }
    // Replaces Server.dat in the current directory, which is the temporary folder after
    // initTestCase. A failed QVERIFY here only returns from this helper, so the failure is
    // recorded but the calling test keeps running.
    void writeServerFile(const QByteArray &content)
    {
        QFile f(QStringLiteral("Server.dat"));
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(content);
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_previousFolder = QDir::currentPath();
        // Must come before any test that writes or removes Server.dat, since both use a relative
        // path.
        QDir::setCurrent(m_working.path());
    }
    void cleanupTestCase() { QDir::setCurrent(m_previousFolder); }

    void aSecondCopyIsRefused()
    {
        const QString lock = m_working.filePath(QStringLiteral("guard.lock"));
        ScriptedDialogs dialogs;
        // Both guards name the same lock file, so the second take below fails while the first is
        // held, and only that refusal is recorded as a dialog.
        SingleInstanceGuard first(lock);
        QVERIFY(takeSingleInstanceGuard(first, dialogs));
        QVERIFY(dialogs.shown.isEmpty());

        SingleInstanceGuard second(lock);
        QVERIFY(!takeSingleInstanceGuard(second, dialogs));
        QCOMPARE(dialogs.shown.size(), 1);
        QCOMPARE(dialogs.shown[0].kind, QStringLiteral("information"));
        QCOMPARE(dialogs.shown[0].caption, QStringLiteral("Atenção"));
        QCOMPARE(dialogs.shown[0].text, QStringLiteral("Atenção o programa já está aberto!."));

        // Logoff frees the guard before the next copy starts.
        first.release();
        // A new guard on the same lock succeeds once the first has been released.
        SingleInstanceGuard next(lock);
        QVERIFY(takeSingleInstanceGuard(next, dialogs));
    }

    void formatsAreBrazilianWhateverTheLocale()
    {
        // Checks the premise: if the station locale were already Brazilian, the comparisons below
        // would prove nothing about applyFormats.
        QCOMPARE(QLocale::system().name(), QStringLiteral("en_US"));
        // applyFormats changes the default QLocale(), not QLocale::system(), so 1234.56 with two
        // decimals becomes 1.234,56: a dot groups the thousands and a comma marks the decimals.
        applyFormats();
        QCOMPARE(QLocale().toString(1234.56, 'f', 2), QStringLiteral("1.234,56"));
        QCOMPARE(QLocale().toString(QDate(2015, 3, 3), QLocale::ShortFormat), QStringLiteral("03/03/2015"));
        QCOMPARE(QLocale().toString(QTime(9, 5), QLocale::ShortFormat), QStringLiteral("09:05"));

        // The widgets are built after applyFormats so they take up the new default locale. The
        // range is widened so the value is not clamped, and grouping is off unless it is turned
        // on.
        QDoubleSpinBox amount;
        amount.setRange(0, 1e9);
        amount.setGroupSeparatorShown(true);
        amount.setValue(1234.56);
        // Reads the inner line edit, which holds the text the user actually sees.
        QCOMPARE(amount.findChild<QLineEdit *>()->text(), QStringLiteral("1.234,56"));
        QDateEdit date(QDate(2015, 3, 3));
        QCOMPARE(date.findChild<QLineEdit *>()->text(), QStringLiteral("03/03/2015"));
    }

    void missingServerFileEndsTheProgram()
    {
        // Removed first because an earlier test may have written Server.dat into the same folder.
        QFile::remove(QStringLiteral("Server.dat"));
        ScriptedDialogs dialogs;
        InstallationSettings s = InstallationSettings::load();
        s.installationFolder = m_working.filePath(QStringLiteral("no-installation"));
        TDmDados dados(s, dialogs, m_clock);
        QStringList statuses;
        dados.dmd([&statuses](const QString &status) { statuses << status; });
        QVERIFY(dados.endRequested());
        QCOMPARE(dialogs.messages(), QStringList{QStringLiteral("Arquivo de configuração do servidor não localizado")});
        // Only the final status is reported, so no table was activated before the start ended.
        QCOMPARE(statuses, QStringList{QStringLiteral("Carregando módulos")});
    }

    void aMissingTableIsListedAndTheOthersOpen()
    {
        TestDatabase db(QStringLiteral("startup_tiss"));
        QVERIFY2(db.ok(), qPrintable(db.error()));
        QVERIFY(db.exec(QStringLiteral("DROP TABLE tiss")));
        // Only the first line is the host; the second line shows that any further lines are
        // ignored.
        writeServerFile("127.0.0.1\nignored second line\n");

        ScriptedDialogs dialogs;
        TDmDados dados(settingsFor(db), dialogs, m_clock);
        QStringList statuses;
        dados.dmd([&statuses](const QString &status) { statuses << status; });

        QVERIFY(!dados.endRequested());
        // Only the object for the dropped SQL table tiss fails. Its object name, TblTiss, is what
        // the list and the message use.
        QCOMPARE(dados.failedTables(), QStringList{QStringLiteral("TblTiss")});
        // One line per failed object, then the support line carrying the address from settingsFor.
        QCOMPARE(dialogs.messages(),
                 QStringList{
                     QStringLiteral("erro ao abrir TblTiss\nContate o suporte técnico da Tormalin [https://suporte.example]")});
        QVERIFY(dados.isTableOpen(QStringLiteral("TblPacientes")));
        QVERIFY(dados.isTableOpen(QStringLiteral("TblAnexos")));
        // 59 statuses: one activation line for each of the 58 table objects, then the final
        // loading line. TblTiss is the 56th activation, at index 55.
        QCOMPARE(statuses.size(), 59);
        QCOMPARE(statuses.first(), QStringLiteral("Ativando TblConvenios"));
        QCOMPARE(statuses[55], QStringLiteral("Ativando TblTiss"));
        QCOMPARE(statuses.last(), QStringLiteral("Carregando módulos"));
    }

    // Every table failing (58 lines) still gives a box that fits the screen: the lines scroll,
    // the support line and the OK button stay in view.
    void theFailureBoxFitsTheScreen()
    {
        QStringList objects;
        for (int i = 0; i < 58; ++i)
            objects << QStringLiteral("TblTabela%1").arg(i);
        const QString text = TDmDados::failureSummary(objects, QStringLiteral("https://suporte.example"));
        const auto box =
            QtDialogService::messageBox(nullptr, QMessageBox::Information, QStringLiteral("Quelvara Profissional"), text);
        box->show();
        QVERIFY(QTest::qWaitForWindowExposed(box.get()));
        const QRect screen = box->screen()->availableGeometry();
        // On failure the message shows the frame height that did not fit.
        QVERIFY2(box->frameGeometry().height() <= screen.height(), qPrintable(QString::number(box->frameGeometry().height())));
        const QPushButton *ok = box->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok);
        QVERIFY(ok && ok->isVisible());
        // The OK button's rectangle, mapped into the box's own coordinates, must lie wholly inside
        // the box, so it is not clipped.
        QVERIFY(box->rect().contains(QRect(ok->mapTo(box.get(), QPoint(0, 0)), ok->size())));
        const auto *list = box->findChild<QScrollArea *>(QStringLiteral("ListaDaMensagem"));
        QVERIFY(list);
        const QString listed = qobject_cast<QLabel *>(list->widget())->text();
        // Every object line except the last is followed by a newline. Checking with that newline
        // also stops TblTabela1 from matching merely as a prefix of TblTabela10.
        for (const QString &object : objects)
            QVERIFY(listed.contains(QStringLiteral("erro ao abrir ") + object + QLatin1Char('\n')) ||
                    listed.endsWith(QStringLiteral("erro ao abrir ") + object));
        // The support line sits in its own label outside the scroll area, so it stays visible
        // however long the list is.
        const auto *last = box->findChild<QLabel *>(QStringLiteral("FimDaMensagem"));
        QCOMPARE(last->text(), QStringLiteral("Contate o suporte técnico da Tormalin [https://suporte.example]"));
        QVERIFY(last->isVisible());
    }

    // Twins of the tables left by a killed restore: the start says so and removes them.
    void leftoverTwinsAreRemovedAtStart()
    {
        TestDatabase db(QStringLiteral("startup_twins"));
        QVERIFY2(db.ok(), qPrintable(db.error()));
        // CREATE TABLE … LIKE copies the structure of agenda and pacientes under the qv_novo_
        // prefix, which is the form of twin that the start looks for.
        QVERIFY(db.exec(QStringLiteral("CREATE TABLE qv_novo_agenda LIKE agenda")));
        QVERIFY(db.exec(QStringLiteral("CREATE TABLE qv_novo_pacientes LIKE pacientes")));
        writeServerFile("127.0.0.1\n");
        ScriptedDialogs dialogs;
        TDmDados dados(settingsFor(db), dialogs, m_clock);
        dados.dmd();
        QVERIFY(dados.failedTables().isEmpty());
        // Exactly one message, and its beginning gives the count of twins found: 2.
        QCOMPARE(dialogs.messages().size(), 1);
        QVERIFY2(dialogs.messages().first().startsWith(
                     QStringLiteral("Uma restauração de backup interrompida deixou 2 tabelas provisórias no banco")),
                 qPrintable(dialogs.messages().first()));
        // In LIKE the escaped underscore matches only itself instead of any single character, so
        // only names that begin with qv_ are counted. Zero means every twin was dropped.
        QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM information_schema.TABLES WHERE TABLE_SCHEMA = '%1' AND "
                                          "TABLE_NAME LIKE 'qv\\_%'")
                               .arg(db.name()))
                     .toInt(),
                 0);
    }

    // An unreachable server and a refused account give the same list, led by one line that
    // says which it is.
    void aFailedConnectionSaysWhyAndStartUpGoesOn_data()
    {
        QTest::addColumn<bool>("wrongPassword");
        QTest::addColumn<QString>("lead");
        // With port 1 the lead names that port and is followed directly by the table list.
        QTest::newRow("nothing listens") << false << "não foi possível alcançar o servidor de banco de dados em 127.0.0.1:1\n";
        QTest::newRow("wrong password") << true << "o servidor de banco de dados em 127.0.0.1:%1 recusou a conta '%2'";
    }
    void aFailedConnectionSaysWhyAndStartUpGoesOn()
    {
        QFETCH(bool, wrongPassword);
        QFETCH(QString, lead);
        TestDatabase db(QStringLiteral("startup_down"), TestDatabase::Contents::Empty);
        InstallationSettings s = settingsFor(db);
        if (wrongPassword) {
            s.databasePassword += QStringLiteral("-errada");
            // The port and user are read from the settings, so only this row has to fill in its
            // lead. The other row's lead already names port 1.
            lead = lead.arg(s.databasePort).arg(s.databaseUser);
        } else {
            s.databasePort = 1; // nothing listens there
        }
        writeServerFile("127.0.0.1\n");
        ScriptedDialogs dialogs;
        TDmDados dados(s, dialogs, m_clock);
        dados.dmd();
        QVERIFY(!dados.endRequested());
        // Start-up goes on, but every one of the 58 table objects is reported as failed.
        QCOMPARE(dados.failedTables().size(), 58);
        QCOMPARE(dialogs.messages().size(), 1);
        const QString shown = dialogs.messages().first();
        QVERIFY2(shown.startsWith(lead), qPrintable(shown));
        QCOMPARE(shown.count(QLatin1Char('\n')), 59); // the lead, 58 tables, the support line
        // Cutting from section 1 drops the lead line. The list then starts in the same order as
        // the activation statuses, with TblConvenios first.
        QVERIFY(shown.section(QLatin1Char('\n'), 1).startsWith(QLatin1String("erro ao abrir TblConvenios\nerro ao abrir TblPacientes\n")));
    }
};

// Slots run in the order they are declared, so initTestCase moves into the working folder before
// any test touches Server.dat.
QTEST_MAIN(TstStartup)
#include "tst_startup.moc"
