/*
 * Holds the child-side modes and the parent-side launcher of a process benchmark. The modes
 * measure startup to the login's first paint, login through start of day, and a full scroll of the
 * agenda. They use FirstPaint and timers, and they exit with 2 on a setup failure and 3 on a
 * timeout. runProgram writes a temporary configuration and runs this program in one mode under
 * /usr/bin/time -v, inside xvfb-run when available. It then parses peak memory and the timings
 * printed on stdout.
 */
#include "program_runs.h"

#include "app/program.h"
#include "data/dm_dados.h"
#include "data/installation_settings.h"
#include "system/frm_login.h"
#include "system/frm_principal.h"
#include "widgets/dialog_service.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>

namespace quelvara::bench {

namespace {

template <typename Window>
Window *topLevel()
{
    // Returns the first top-level widget of that type, or null.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *window = qobject_cast<Window *>(w))
            return window;
    return nullptr;
}

// Calls then() once, after window's first paint.
class FirstPaint : public QObject {
public:
    // Parenting the filter to the window deletes it together with the window.
    FirstPaint(QWidget *window, std::function<void()> then)
        : QObject(window)
        , m_then(std::move(then))
    {
        window->installEventFilter(this);
    }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Moving the callback out and nulling m_then makes later paints do nothing. The zero timer
        // runs it after the paint event has been handled.
        if (event->type() == QEvent::Paint && m_then) {
            auto then = std::move(m_then);
            m_then = nullptr;
            QTimer::singleShot(0, this, then);
        }
        // The event is not consumed, so the window still paints.
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_then;
};

} // namespace

int startupOnly(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QtDialogService dialogs;
    Program program(app, dialogs);
    if (!program.start())
        return 2;
    // Deferred until exec has started the event loop; the program quits 300 ms after the login's
    // first paint.
    QTimer::singleShot(0, &app, [] {
        if (TFrmLogin *login = topLevel<TFrmLogin>())
            new FirstPaint(login, [] { QTimer::singleShot(300, qApp, &QApplication::quit); });
    });
    // After 60 s the run gives up with exit code 3.
    QTimer::singleShot(60000, &app, [] { QApplication::exit(3); });
    return program.exec();
}

int loginToUsable(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QtDialogService dialogs;
    Program program(app, dialogs);
    if (!program.start())
        return 2;
    QFile passwordFile(qEnvironmentVariable("QUELVARA_BENCH_PASSWORD_FILE"));
    if (!passwordFile.open(QIODevice::ReadOnly))
        return 2;
    const QString password = QString::fromUtf8(passwordFile.readLine()).trimmed();
    QElapsedTimer clock;
    QTextStream out(stdout);
    // The [&] captures of clock, out and password stay valid because program.exec() runs the loop
    // before this function returns.
    QTimer::singleShot(0, &app, [&] {
        TFrmLogin *login = topLevel<TFrmLogin>();
        TFrmPrincipal *principal = topLevel<TFrmPrincipal>();
        if (!login || !principal) {
            QApplication::exit(2);
            return;
        }
        // The clock starts just before acessar. drawn-ms is then the time to the main window's
        // first paint, and usable-ms the time to startOfDayFinished, both in milliseconds as
        // doubles.
        new FirstPaint(login, [&, login, principal] {
            new FirstPaint(principal, [&] { out << "drawn-ms " << clock.nsecsElapsed() / 1e6 << Qt::endl; });
            QObject::connect(principal, &TFrmPrincipal::startOfDayFinished, qApp, [&] {
                out << "usable-ms " << clock.nsecsElapsed() / 1e6 << Qt::endl;
                QTimer::singleShot(0, qApp, &QApplication::quit);
            });
            login->userBox()->setText(qEnvironmentVariable("QUELVARA_BENCH_LOGIN"));
            login->passwordBox()->setText(password);
            clock.start();
            login->acessar();
        });
    });
    // A box the login raises (the warning that no backup was recorded yet, on a clinic without
    // one) is answered at once, as by a person who reads it later: the run never waits on it.
    QTimer answer;
    // Polls every 20 ms and accepts whatever message box is modal.
    QObject::connect(&answer, &QTimer::timeout, &app, [] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget()))
            box->accept();
    });
    answer.start(20);
    // After five minutes the run gives up with exit code 3.
    QTimer::singleShot(300000, &app, [] { QApplication::exit(3); });
    return program.exec();
}

qlonglong scrollAgenda(TDmDados &dados)
{
    TableObject &agenda = dados.TblAgenda();
    qlonglong rows = 0;
    agenda.first();
    // Counts forward to eof and then backward to bof, so a table of N rows gives 2N, and an empty
    // one 0, which makes scrollOnly return 2.
    for (; !agenda.eof(); agenda.next())
        ++rows;
    for (agenda.last(); !agenda.bof(); agenda.prior())
        ++rows;
    return rows;
}

int scrollOnly(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QtDialogService dialogs;
    Program program(app, dialogs);
    if (!program.start() || !program.dataModule())
        return 2;
    const qlonglong rows = scrollAgenda(*program.dataModule());
    QTextStream(stdout) << "rows passed: " << rows << Qt::endl;
    return rows > 0 ? 0 : 2;
}

ProgramRun runProgram(const ConnectionSettings &connection, const QString &self, const QString &mode, const QString &login,
                      const QString &passwordFile)
{
    ProgramRun run;
    // The directory and everything written into it are removed when run is returned.
    QTemporaryDir work;
    InstallationSettings settings = InstallationSettings::load(work.filePath(QStringLiteral("quelvara.conf")));
    settings.databaseUser = connection.user;
    settings.databasePassword = connection.password;
    settings.databasePort = connection.port;
    settings.databaseName = connection.database;
    settings.installationFolder = work.path();
    QFile server(work.filePath(QStringLiteral("Server.dat")));
    if (!settings.save() || !server.open(QIODevice::WriteOnly)) {
        run.error = QStringLiteral("cannot prepare %1").arg(work.path());
        return run;
    }
    // The host goes on the first line of Server.dat.
    server.write(connection.host.toUtf8() + '\n');
    server.close();
    QDir().mkpath(work.filePath(QStringLiteral("runtime")));
    // Qt expects XDG_RUNTIME_DIR to be accessible only by its owner.
    QFile::setPermissions(work.filePath(QStringLiteral("runtime")),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QUELVARA_CONFIG"), settings.path);
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), work.filePath(QStringLiteral("runtime")));
    env.insert(QStringLiteral("QUELVARA_BENCH_LOGIN"), login);
    env.insert(QStringLiteral("QUELVARA_BENCH_PASSWORD_FILE"), passwordFile);
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("xvfb-run"));
    // Without xvfb-run this runs /usr/bin/time -v self mode. With it, the command becomes xvfb-run
    // -a -s "-screen 0 1366x768x24" /usr/bin/time -v self mode, where -a picks a free display.
    QStringList arguments{QStringLiteral("-v"), self, mode};
    QString program = QStringLiteral("/usr/bin/time");
    if (!xvfb.isEmpty()) {
        run.platform = QStringLiteral("xcb");
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        arguments =
            QStringList{QStringLiteral("-a"), QStringLiteral("-s"), QStringLiteral("-screen 0 1366x768x24"), program} + arguments;
        program = xvfb;
    } else {
        run.platform = QStringLiteral("offscreen");
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    }
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(work.path());
    p.start(program, arguments);
    // Waits up to one hour. A timeout or a nonzero exit, such as the modes' 2 or 3, is reported
    // with the last 300 characters of stderr.
    if (!p.waitForFinished(3600000) || p.exitCode() != 0) {
        run.error = QStringLiteral("%1 ended with %2: %3")
                        .arg(mode)
                        .arg(p.exitCode())
                        .arg(QString::fromUtf8(p.readAllStandardError()).right(300));
        return run;
    }
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    run.output = out;
    const QString err = QString::fromUtf8(p.readAllStandardError());
    // Returns the first capture group as a double, or nullopt when the pattern does not match.
    const auto number = [](const QString &text, const QString &pattern) -> std::optional<double> {
        const auto match = QRegularExpression(pattern).match(text);
        return match.hasMatch() ? std::optional<double>(match.captured(1).toDouble()) : std::nullopt;
    };
    // time -v prints kilobytes on stderr, so 204800 kB gives 200 MB.
    if (const auto kb = number(err, QStringLiteral("Maximum resident set size \\(kbytes\\): (\\d+)")))
        run.peakMb = *kb / 1024.0;
    // Only loginToUsable prints these lines; other modes leave both timings empty.
    run.drawnMs = number(out, QStringLiteral("drawn-ms ([0-9.]+)"));
    run.usableMs = number(out, QStringLiteral("usable-ms ([0-9.]+)"));
    return run;
}

} // namespace quelvara::bench
