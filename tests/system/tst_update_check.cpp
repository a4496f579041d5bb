// The update check against a real HTTP server on loopback (tests/support/update_server.py) whose
// releases are signed with quelvara-publish: the published date and when it counts as newer; a
// download installed only when complete and signed for that date; and the whole update as the
// main window runs it, silently and from "Atualizações".
#include "data/dm_dados.h"
#include "domain/clock.h"
#include "scripted_dialogs.h"
#include "security/release_signature.h"
#include "system/frm_download.h"
#include "system/frm_principal.h"
#include "system/update_check.h"
#include "test_database.h"
#include "widgets/dm_dialogos.h"
#include "window_checks.h"

#include <QAction>
#include <QDir>
#include <QMenuBar>
#include <QProcess>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

using namespace quelvara;
using quelvara::test::ScriptedDialogs;
using quelvara::test::TestDatabase;

namespace {
// Installed is the build date the updater is told it has, and Release, one day later, is the date
// the signed releases are published for. Most of the expectations below compare against these two.
const QDate Installed(2015, 11, 4);
const QDate Release(2015, 11, 5);

// Creates any missing parent folders first, so release files can be placed in site folders that do
// not exist yet, then replaces the file's contents.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(bytes);
}
} // namespace

// One loopback HTTP server, one signing key pair and one random package are shared by every slot.
// initTestCase lays out one folder per site under root(), each a different published case, before
// the server starts.
class TstUpdateCheck : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // The Python server that serves root() and appends each requested path to requestLog(). It is
    // killed in cleanupTestCase.
    QProcess m_server;
    QString m_base; // http://127.0.0.1:port
    // Generated once. The secret half is written to release.key for the signing tool, and the
    // public half is given to each UpdateCheck and each station.
    ReleaseKeys m_keys;
    // 300000 random bytes. This is the content every signed site publishes, and every successful
    // download must reproduce it byte for byte.
    QByteArray m_package;

    QString root() const { return m_dir.filePath(QStringLiteral("servidor")); }
    QString requestLog() const { return m_dir.filePath(QStringLiteral("pedidos.log")); }
    // How many times the server was asked for path so far.
    int requests(const QString &path) const
    {
        QFile log(requestLog());
        if (!log.open(QIODevice::ReadOnly))
            return 0;
        // Counts log lines exactly equal to path. The log covers the whole run, so tests compare
        // the count before and after to isolate their own requests.
        return int(QString::fromUtf8(log.readAll()).split(u'\n').count(path));
    }
    // The folder the server exposes for a site. It holds update.txt, atualiza.deb and that file's
    // .sig and .sha256 files.
    QString mysqlFolder(const QString &site) const { return root() + u'/' + site + QStringLiteral("/quelvarix/mysql/"); }

    // A release signed with quelvara-publish under site.
    void publish(const QString &site, const QDate &date, const QByteArray &package)
    {
        // The same package file is overwritten on each call before it is signed into the site
        // folder.
        const QString packageFile = m_dir.filePath(QStringLiteral("pacote.deb"));
        writeFile(packageFile, package);
        QProcess tool;
        // The date is passed as day/month/year, the same form that the update.txt files written by
        // initTestCase use.
        tool.start(qEnvironmentVariable("QUELVARA_BINARY_DIR") + QStringLiteral("/quelvara-publish"),
                   {QStringLiteral("sign"), QStringLiteral("--key"), m_dir.filePath(QStringLiteral("release.key")),
                    QStringLiteral("--date"), date.toString(QStringLiteral("dd/MM/yyyy")), packageFile, root() + u'/' + site});
        // Allows up to two minutes for signing. A timeout or a non-zero exit fails the test with
        // the tool's error output.
        QVERIFY(tool.waitForFinished(120000));
        QVERIFY2(tool.exitCode() == 0, tool.readAllStandardError().constData());
    }

    // The fields are the address, the public key, the timeout in seconds and a download folder per
    // site. Passing withKey false leaves the key empty, and the verification rows expect the
    // published digest to be used then.
    UpdateCheck::Settings settings(const QString &site, bool withKey = true) const
    {
        return {m_base + u'/' + site, withKey ? QString::fromLatin1(m_keys.publicKey) : QString(), 30,
                m_dir.filePath(QStringLiteral("instalacao_") + site)};
    }

    // Holds the objects of one program run. Members are destroyed in reverse order, so the updater
    // goes before the main window, dialogs module and data module it was given, and the database
    // goes last.
    struct Station {
        std::unique_ptr<TestDatabase> db;
        InstallationSettings settings;
        ScriptedDialogs dialogs;
        FixedClock clock{QDateTime(QDate(2015, 11, 6), QTime(8, 0))};
        std::unique_ptr<TDmDados> dados;
        std::unique_ptr<TDmDialogos> dialogos;
        std::unique_ptr<TFrmPrincipal> principal;
        std::unique_ptr<Updater> updater;
        // The files passed to the hand-over callback, which stands in here for opening the
        // installer.
        QStringList handedOver;

        // The pattern matches both the copies taken before an update and the older copies taken
        // before a restore.
        QStringList safetyCopies() const
        {
            return QDir(settings.installationFolder + QStringLiteral("/backup")).entryList({QStringLiteral("antes da*.sql")});
        }
    };
    // A station of the clinic whose update server publishes under site; the next run of the
    // program at the same station is a new Station with the same folder.
    std::unique_ptr<Station> station(const QString &site, const QString &folder, bool installs = true)
    {
        auto s = std::make_unique<Station>();
        s->db = std::make_unique<TestDatabase>(QStringLiteral("update_flow"));
        // Callers QVERIFY the result, so a database that failed to set up ends the test at once.
        if (!s->db->ok())
            return nullptr;
        // The database records the same date as buildDate below, so the station counts as fully up
        // to date until a later release is published.
        s->db->exec(QStringLiteral("UPDATE atualiza SET Compilacao = '2015-11-04'"));
        s->settings = InstallationSettings::load();
        s->settings.installationFolder = m_dir.filePath(folder);
        s->settings.updateAddress = m_base + u'/' + site;
        s->settings.updatePublicKey = QString::fromLatin1(m_keys.publicKey);
        s->settings.updateTimeoutSeconds = 30;
        // Read by oneStartRunsOneUpdateFlow: after the new copy, only the three newest are kept.
        s->settings.safetyCopiesKept = 3;
        s->dados = std::make_unique<TDmDados>(s->settings, s->dialogs, s->clock);
        s->dados->openWith(s->db->settings());
        s->dados->session().CurrentUserLevel = 10;
        s->dialogos = std::make_unique<TDmDialogos>(*s->dados, s->dialogs);
        s->principal = std::make_unique<TFrmPrincipal>(*s->dados, *s->dialogos, s->dialogs);
        s->updater = std::make_unique<Updater>(*s->dados, s->dialogs, *s->principal);
        s->updater->buildDate = Installed;
        // With a zero delay the download window closes at once and does not hold up the flow.
        s->updater->downloadWindow().closeDelayMs = 0;
        // The lambdas capture the raw Station pointer. make_unique put the Station on the heap, so
        // it stays at the same address when the unique_ptr is returned.
        Station *raw = s.get();
        // Returning false means the installer could not be opened, so the program goes on running.
        s->updater->handOver = [raw, installs](const QString &file) {
            raw->handedOver << file;
            return installs;
        };
        // Wired as the program wires it.
        s->principal->silentUpdateCheck = [raw] { return raw->updater->update(); };
        // From the dialogs module, an update that has started closes the main window. The main
        // window's own silent check only reports whether one started.
        s->dialogos->silentUpdateCheck = [raw] {
            if (raw->updater->update())
                raw->principal->close();
        };
        return s;
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_keys = generateReleaseKeys();
        writeFile(m_dir.filePath(QStringLiteral("release.key")), m_keys.secretKey);
        for (int i = 0; i < 300000; ++i)
            m_package.append(char(QRandomGenerator::global()->bounded(256)));

        // The newer release: its date is Release and its package is m_package.
        publish(QStringLiteral("nova"), Release, m_package);
        // The same date as Installed, in the accepted day/month/year form.
        writeFile(mysqlFolder(QStringLiteral("igual")) + QStringLiteral("update.txt"), "04/11/2015");
        // Hyphens, year first, an impossible day and HTML. thePublishedDate expects each of these
        // to give no date.
        writeFile(mysqlFolder(QStringLiteral("hifens")) + QStringLiteral("update.txt"), "05-11-2015");
        writeFile(mysqlFolder(QStringLiteral("invertida")) + QStringLiteral("update.txt"), "2015/11/05");
        writeFile(mysqlFolder(QStringLiteral("impossivel")) + QStringLiteral("update.txt"), "31/02/2015");
        writeFile(mysqlFolder(QStringLiteral("texto")) + QStringLiteral("update.txt"), "<html>manutenção</html>");
        // Another package under the same signature and digest file.
        publish(QStringLiteral("alterada"), Release, m_package);
        QByteArray altered = m_package;
        // Flips the lowest bit of one byte. The digest written next matches this altered package,
        // so only the signature can reveal the change.
        altered[1000] = char(altered[1000] ^ 1);
        writeFile(mysqlFolder(QStringLiteral("alterada")) + QStringLiteral("atualiza.deb"), altered);
        Sha256 digest;
        digest.add(altered);
        writeFile(mysqlFolder(QStringLiteral("alterada")) + QStringLiteral("atualiza.deb.sha256"),
                  digest.hex() + "  atualiza.deb\n");
        // An older signed release offered under a newer date.
        publish(QStringLiteral("reaproveitada"), QDate(2015, 1, 1), m_package);
        // update.txt claims Release, while the signature was made for an older date.
        writeFile(mysqlFolder(QStringLiteral("reaproveitada")) + QStringLiteral("update.txt"), "05/11/2015");
        publish(QStringLiteral("sem_assinatura"), Release, m_package);
        // Without the .sig file the site can be verified only by its digest.
        QFile::remove(mysqlFolder(QStringLiteral("sem_assinatura")) + QStringLiteral("atualiza.deb.sig"));
        publish(QStringLiteral("cortada"), Release, m_package);
        // An empty .truncate file in this site's folder. The rows for this site expect the
        // download itself to fail.
        writeFile(mysqlFolder(QStringLiteral("cortada")) + QStringLiteral(".truncate"), "");

        m_server.setProgram(QStringLiteral("python3"));
        m_server.setArguments({qEnvironmentVariable("QUELVARA_SOURCE_DIR") + QStringLiteral("/tests/support/update_server.py"),
                               root(), requestLog()});
        m_server.start();
        // The first line is the port (a loaded machine may take a while to start python).
        while (!m_server.canReadLine() && m_server.waitForReadyRead(60000)) {
        }
        QVERIFY2(m_server.canReadLine(), m_server.readAllStandardError().constData());
        // The port comes from the server's first output line and becomes the base of every site
        // address.
        const int port = m_server.readLine().trimmed().toInt();
        QVERIFY(port > 0);
        m_base = QStringLiteral("http://127.0.0.1:%1").arg(port);
    }

    void cleanupTestCase()
    {
        m_server.kill();
        m_server.waitForFinished(5000);
    }

    void thePublishedDate_data()
    {
        QTest::addColumn<QString>("site");
        QTest::addColumn<QDate>("expected");
        QTest::newRow("newer") << "nova" << Release;
        QTest::newRow("equal") << "igual" << Installed;
        QTest::newRow("hyphens") << "hifens" << QDate();
        QTest::newRow("year first") << "invertida" << QDate();
        QTest::newRow("impossible day") << "impossivel" << QDate();
        QTest::newRow("not a date") << "texto" << QDate();
        QTest::newRow("no file") << "nada" << QDate();
    }
    void thePublishedDate()
    {
        QFETCH(QString, site);
        QFETCH(QDate, expected);
        UpdateCheck check(settings(site));
        // An empty optional becomes an invalid QDate, so a missing file and a failed parse compare
        // the same way.
        QCOMPARE(check.publishedDate().value_or(QDate()), expected);
    }

    void anUnreachableServerIsNoUpdate()
    {
        // Binds a free loopback port and then closes it, so a connection there is refused.
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        const quint16 port = closed.serverPort();
        closed.close();
        UpdateCheck::Settings s = settings(QStringLiteral("nova"));
        s.address = QStringLiteral("http://127.0.0.1:%1").arg(port);
        UpdateCheck check(s);
        QVERIFY(!check.publishedDate());
    }

    void whenAReleaseIsNewer_data()
    {
        QTest::addColumn<QDate>("published");
        QTest::addColumn<QDate>("recorded");
        QTest::addColumn<QDate>("build");
        QTest::addColumn<bool>("newer");
        // The rows fit this rule: a release is newer when the published date is later than either
        // the recorded date or the build date, or when nothing is recorded.
        QTest::newRow("equal dates: up to date") << Installed << Installed << Installed << false;
        QTest::newRow("later") << Release << Installed << Installed << true;
        QTest::newRow("earlier") << Installed << Release << Release << false;
        QTest::newRow("recorded by another station, this build older") << Release << Release << Installed << true;
        QTest::newRow("build newer than the recorded date") << Release << Installed << Release << true;
        QTest::newRow("nothing recorded") << Installed << QDate() << Installed << true;
    }
    void whenAReleaseIsNewer()
    {
        QFETCH(QDate, published);
        QFETCH(QDate, recorded);
        QFETCH(QDate, build);
        QFETCH(bool, newer);
        QCOMPARE(UpdateCheck::isNewer(published, recorded, build), newer);
    }

    void theDownloadIsKeptOnlyWhenVerified_data()
    {
        QTest::addColumn<QString>("site");
        QTest::addColumn<bool>("withKey");
        QTest::addColumn<QString>("error");
        // An empty error means success is expected. Otherwise the error text must contain this
        // fragment.
        QTest::newRow("signed") << "nova" << true << "";
        QTest::newRow("another package") << "alterada" << true << "assinatura";
        QTest::newRow("signed for another date") << "reaproveitada" << true << "assinatura";
        QTest::newRow("unsigned") << "sem_assinatura" << true << "não está assinado";
        QTest::newRow("cut short") << "cortada" << true << "download";
        // With no key, sem_assinatura passes on its digest alone, while cortada still fails
        // because the download is cut short.
        QTest::newRow("no key: the published digest") << "sem_assinatura" << false << "";
        QTest::newRow("no key: a digest that differs") << "cortada" << false << "download";
    }
    void theDownloadIsKeptOnlyWhenVerified()
    {
        QFETCH(QString, site);
        QFETCH(bool, withKey);
        QFETCH(QString, error);
        UpdateCheck check(settings(site, withKey));
        qint64 lastReceived = 0;
        // The progress callback keeps only the last received count, which must reach the full
        // package size.
        const UpdateCheck::Download result = check.download(Release, [&](qint64 received, qint64) { lastReceived = received; });
        QCOMPARE(result.ok, error.isEmpty());
        const QDir folder(settings(site, withKey).downloadFolder);
        if (result.ok) {
            QCOMPARE(result.file, folder.absoluteFilePath(QStringLiteral("atualiza.deb")));
            QFile file(result.file);
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll(), m_package);
            QCOMPARE(lastReceived, m_package.size());
        } else {
            QVERIFY2(result.error.contains(error), qPrintable(result.error));
            QVERIFY(folder.entryList(QDir::Files | QDir::Hidden).isEmpty()); // no partial file either
        }
        // The folder depends only on the site. Two rows share sem_assinatura, so the folder is
        // emptied for the next row.
        QDir(folder).removeRecursively();
    }

    void theUpdateWindowsKeepTheRules()
    {
        TFrmDownload download;
        // A long delay keeps the download window open while its title and layout are checked.
        download.closeDelayMs = 60000;
        download.show();
        QCOMPARE(download.windowTitle(), QStringLiteral("Atualizando o software"));
        // Byte counts are grouped with dots, as the Brazilian formats require.
        QCOMPARE(TFrmDownload::progressLine(1234567, 7654321), QStringLiteral("baixando: 1.234.567 de 7.654.321 total de bytes"));
        TFrmAtualizando waiting;
        waiting.show();
        for (QWidget *window : {static_cast<QWidget *>(&download), static_cast<QWidget *>(&waiting)})
            QVERIFY2(test::layoutFaults(window).isEmpty(), qPrintable(test::layoutFaults(window).join(u'\n')));
    }

    // One start of the program with a newer release published: the start-of-day routine and
    // TmControla both ask, the first and only flow downloads once, takes one safety copy and
    // hands over once — here the package installer cannot be opened, so the program goes on
    // and TmControla's turn comes while it runs. The safety copies are kept to the number set,
    // the oldest removed.
    void oneStartRunsOneUpdateFlow()
    {
        // installs is false, so the hand-over fails and the program keeps running while
        // TmControla's turn comes.
        auto s = station(QStringLiteral("nova"), QStringLiteral("uma_vez"), false);
        QVERIFY(s);
        const QString backups = s->settings.installationFolder + QStringLiteral("/backup/");
        QDir().mkpath(backups);
        // Four restore copies, with modification times on four successive days. With the new
        // pre-update copy there are five; keeping three leaves that copy and days 3 and 4, and
        // removes days 1 and 2.
        for (int day = 1; day <= 4; ++day) {
            const QString old = backups + QStringLiteral("antes da restauração 2015-10-0%1 10.00.00.sql").arg(day);
            writeFile(old, "-- old copy\n");
            QFile f(old);
            QVERIFY(f.open(QIODevice::ReadWrite));
            f.setFileTime(QDateTime(QDate(2015, 10, day), QTime(10, 0)), QFileDevice::FileModificationTime);
        }
        // A baseline, because earlier tests may already have downloaded from the same site.
        const int downloadsBefore = requests(QStringLiteral("/nova/quelvarix/mysql/atualiza.deb"));
        QSignalSpy finished(s->principal.get(), &TFrmPrincipal::startOfDayFinished);
        s->principal->show();
        // Waits up to three minutes for the start-of-day routine, which includes the download.
        QVERIFY(finished.wait(180000));
        QTest::qWait(2500); // TmControla (500 ms) and anything else the start scheduled
        QCOMPARE(finished.size(), 1);
        const QString announce =
            QStringLiteral("o quelvara pro será atualizado para uma versão mais recente.  clique em ok e aguarde alguns instantes");
        // Announced once, even though both the start and TmControla asked.
        QCOMPARE(s->dialogs.messages().count(announce), 1);
        QCOMPARE(s->handedOver.size(), 1);
        QCOMPARE(requests(QStringLiteral("/nova/quelvarix/mysql/atualiza.deb")) - downloadsBefore, 1);
        const QStringList copies = s->safetyCopies();
        QCOMPARE(copies.size(), 3);
        QCOMPARE(copies.filter(QStringLiteral("antes da atualização")).size(), 1);
        QVERIFY(!copies.contains(QStringLiteral("antes da restauração 2015-10-01 10.00.00.sql")));
        QVERIFY(!copies.contains(QStringLiteral("antes da restauração 2015-10-02 10.00.00.sql")));
        // A flow asked for while one runs does not start (here: none runs, the silent one is spent).
        QVERIFY(!s->updater->update());
        QCOMPARE(s->handedOver.size(), 1);
    }

    // A package that fails verification is refused once: said at that start, remembered, and
    // neither downloaded nor announced again at the next starts — and no safety copy is ever
    // taken for it. When the maker publishes another package for the date, it is tried again.
    void aRefusedReleaseIsRefusedOnce()
    {
        // Counted as a difference from a baseline, since other tests also download from this site.
        const QString deb = QStringLiteral("/alterada/quelvarix/mysql/atualiza.deb");
        const int before = requests(deb);
        {
            auto first = station(QStringLiteral("alterada"), QStringLiteral("recusa"));
            QVERIFY(first);
            QVERIFY(!first->updater->update());
            QCOMPARE(requests(deb) - before, 1);
            // Two messages: the announcement, then the refusal, which says the release will not be
            // downloaded again.
            QCOMPARE(first->dialogs.messages().size(), 2);
            QVERIFY2(first->dialogs.messages().last().contains(QStringLiteral("não será baixada de novo")),
                     qPrintable(first->dialogs.messages().last()));
            QVERIFY(first->safetyCopies().isEmpty());
        }
        for (bool manual : {false, true}) {
            // The same installation folder as the first run, which is what carries the refusal
            // over to the next starts.
            auto next = station(QStringLiteral("alterada"), QStringLiteral("recusa"));
            QVERIFY(next);
            if (manual)
                next->updater->atualizacoes();
            else
                QVERIFY(!next->updater->update());
            QCOMPARE(requests(deb) - before, 1);
            // A silent start shows nothing. A manual check shows one message saying the release
            // was already refused.
            QCOMPARE(next->dialogs.messages().size(), manual ? 1 : 0);
            if (manual)
                QVERIFY(next->dialogs.messages().first().contains(QStringLiteral("já foi recusada")));
            QVERIFY(next->safetyCopies().isEmpty());
            QCOMPARE(next->handedOver.size(), 0);
        }
        // Another package published for the same date (a new digest): downloaded again.
        const QString digestFile = mysqlFolder(QStringLiteral("alterada")) + QStringLiteral("atualiza.deb.sha256");
        QFile digest(digestFile);
        QVERIFY(digest.open(QIODevice::ReadOnly));
        const QByteArray published = digest.readAll();
        digest.close();
        // Sixty-four zeros stand in for another package's digest. It differs from the refused one,
        // so the release is downloaded again.
        writeFile(digestFile, QByteArray(64, '0') + "  atualiza.deb\n");
        auto again = station(QStringLiteral("alterada"), QStringLiteral("recusa"));
        QVERIFY(again);
        QVERIFY(!again->updater->update());
        QCOMPARE(requests(deb) - before, 2);
        // Restores the published digest so that later tests see the altered site as
        // initInitTestCase left it.
        writeFile(digestFile, published);
    }

    // The whole update as the main window runs it.
    void theUpdateOfTheProgram_data()
    {
        QTest::addColumn<QString>("site");
        QTest::addColumn<bool>("manual");
        QTest::addColumn<QDate>("recorded");
        QTest::addColumn<bool>("started");
        QTest::addColumn<QStringList>("messages");
        const QString announce = QStringLiteral(
            "o quelvara pro será atualizado para uma versão mais recente.  clique em ok e aguarde alguns instantes");
        const QString wait = QStringLiteral("o quelvara pro será atualizado para uma versão mais recente.\naguarde");
        const QString none = QStringLiteral("não existem atualizações disponíveis no momento");
        // A started update shows the announcement and then the waiting message.
        QTest::newRow("newer, at start") << "nova" << false << Installed << true << QStringList{announce, wait};
        QTest::newRow("another station recorded it, this one is older")
            << "nova" << false << Release << true << QStringList{announce, wait};
        QTest::newRow("equal, at start: nothing shown") << "igual" << false << Installed << false << QStringList{};
        QTest::newRow("equal, from the menu") << "igual" << true << Installed << false << QStringList{none};
        QTest::newRow("no date, from the menu") << "hifens" << true << Installed << false << QStringList{none};
        // The announcement is followed by the message that the update was not installed. Nothing
        // is handed over, and the recorded date is kept.
        QTest::newRow("altered package") << "alterada" << true << Installed << false
                                         << QStringList{announce, QStringLiteral("A atualização não foi instalada")};
    }
    void theUpdateOfTheProgram()
    {
        QFETCH(QString, site);
        QFETCH(bool, manual);
        QFETCH(QDate, recorded);
        QFETCH(bool, started);
        QFETCH(QStringList, messages);

        TestDatabase db(QStringLiteral("update"));
        QVERIFY2(db.ok(), qPrintable(db.error()));
        // Sets the recorded date for this row, stored in ISO form as the database expects.
        QVERIFY(db.exec(QStringLiteral("UPDATE atualiza SET Compilacao = '%1'").arg(recorded.toString(Qt::ISODate))));
        InstallationSettings s = InstallationSettings::load();
        // Each row gets its own installation folder, so backups and refusals from earlier rows do
        // not carry over.
        static int run = 0;
        s.installationFolder = m_dir.filePath(QStringLiteral("programa_%1").arg(++run));
        s.updateAddress = m_base + u'/' + site;
        s.updatePublicKey = QString::fromLatin1(m_keys.publicKey);
        s.updateTimeoutSeconds = 30; // a loaded machine answers slowly, never wrongly
        ScriptedDialogs dialogs;
        FixedClock clock{QDateTime(QDate(2015, 11, 6), QTime(8, 0))};
        TDmDados dados(s, dialogs, clock);
        dados.openWith(db.settings());
        TDmDialogos dialogos(dados, dialogs);
        TFrmPrincipal principal(dados, dialogos, dialogs);
        Updater updater(dados, dialogs, principal);
        updater.buildDate = Installed;
        updater.downloadWindow().closeDelayMs = 0;
        QStringList handedOver;
        updater.handOver = [&](const QString &file) {
            handedOver << file;
            return true;
        };
        bool ended = false;
        // Records the end instead of ending the process.
        updater.endProgram = [&] { ended = true; };

        if (manual)
            updater.atualizacoes();
        else
            QCOMPARE(updater.update(), started);
        // Only a manual check that started an update ends the program. The silent path leaves
        // closing to its caller.
        QCOMPARE(ended, manual && started);
        QCOMPARE(dialogs.messages().size(), messages.size());
        for (int i = 0; i < messages.size(); ++i)
            QVERIFY2(dialogs.messages()[i].startsWith(messages[i]), qPrintable(dialogs.messages()[i]));
        QCOMPARE(handedOver.size(), started ? 1 : 0);
        // After the flow, the manual flag is cleared, every top menu is enabled again and the
        // updating panel is hidden, whatever the outcome.
        QVERIFY(!updater.manualCheck);
        for (const QAction *top : principal.menuBar()->actions())
            QVERIFY(top->isEnabled());
        QVERIFY(!principal.updatingPanel()->isVisible());
        const QDate after = db.scalar(QStringLiteral("SELECT Compilacao FROM atualiza")).toDate();
        // The recorded date moves to Release only when an update was started.
        QCOMPARE(after, started ? Release : recorded);
        if (started) {
            // The handed-over file must be exactly the published package.
            QFile package(handedOver.first());
            QVERIFY(package.open(QIODevice::ReadOnly));
            QCOMPARE(package.readAll(), m_package);
            // The database of this machine was copied first.
            QCOMPARE(QDir(s.installationFolder + QStringLiteral("/backup"))
                         .entryList({QStringLiteral("antes da atualização*.sql")})
                         .size(),
                     1);
        }
    }
};

// Runs the slots in the order they are declared, so initTestCase has the server up before any
// check.
QTEST_MAIN(TstUpdateCheck)
#include "tst_update_check.moc"
