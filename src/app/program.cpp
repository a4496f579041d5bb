/*
 * Builds the program's parts in a fixed order and joins the login window to the main window. start
 * takes the single-instance guard and shows a splash while the data module starts. It then builds
 * the dialogs module, the login window, the main window and the menu's windows, all on top of the
 * data module. exec shows the login window and runs the message loop. Parts holds every piece, so
 * each lives as long as Program.
 */
#include "app/program.h"

#include "app/windows.h"
#include "data/dm_dados.h"
#include "data/installation_settings.h"
#include "domain/clinic_locale.h"
#include "domain/clock.h"
#include "security/secret_box.h"
#include "system/frm_login.h"
#include "system/frm_principal.h"
#include "system/frm_splash.h"
#include "system/login.h"
#include "system/remembered_login.h"
#include "system/single_instance.h"
#include "system/startup.h"
#include "widgets/dialog_service.h"
#include "widgets/dm_dialogos.h"

#include <QApplication>
#include <QDir>
#include <QProcess>
#include <QScreen>

namespace quelvara {

// The fields from dados down stay empty until start fills them in order. The settings, clock and
// secret box are ready as soon as Parts is built.
struct Program::Parts {
    SingleInstanceGuard guard;
    InstallationSettings settings = InstallationSettings::load();
    SystemClock clock;
    std::unique_ptr<TDmDados> dados;
    std::unique_ptr<TDmDialogos> dialogos;
    SecretBox secrets{InstallationSettings::secretKeyPath()};
    std::unique_ptr<RememberedLoginFile> remembered;
    std::unique_ptr<TFrmLogin> login;
    std::unique_ptr<TFrmPrincipal> principal;
    std::unique_ptr<Windows> windows;
};

Program::Program(QApplication &app, QtDialogService &dialogs)
    : m_app(app)
    , m_dialogs(dialogs)
    , m_parts(std::make_unique<Parts>())
{
}

// The parts go in the reverse order of their declaration: the windows before the data modules
// they show.
Program::~Program() = default;

TDmDados *Program::dataModule() const
{
    return m_parts->dados.get();
}

bool Program::start()
{
    Parts &p = *m_parts;
    // A copy that finds another one running ends with status 0, before any splash or data module
    // is made.
    if (!takeSingleInstanceGuard(p.guard, m_dialogs)) {
        m_exitCode = 0;
        return false;
    }
    auto splash = std::make_unique<TFrmSplash>();
    splash->show();
    applyFormats();

    p.dados = std::make_unique<TDmDados>(p.settings, m_dialogs, p.clock);
    // dmd starts the data module and reports each step on the splash through the callback. The
    // splash is released only after every part that could report to it is built.
    p.dados->dmd([&splash](const QString &status) { splash->setStatus(status); });
    p.dialogos = std::make_unique<TDmDialogos>(*p.dados, m_dialogs);
    p.remembered =
        std::make_unique<RememberedLoginFile>(RememberedLoginFile::defaultPath(p.settings.installationFolder), p.secrets);
    p.login = std::make_unique<TFrmLogin>(*p.dados, m_dialogs, *p.remembered);
    p.principal = std::make_unique<TFrmPrincipal>(*p.dados, *p.dialogos, m_dialogs);
    p.windows = std::make_unique<Windows>(*p.dados, *p.dialogos, m_dialogs, *p.principal);
    splash.reset();
    // The data module may ask to end while it starts. That copy ends with status 1, after all the
    // parts are built and the splash is gone.
    if (p.dados->endRequested()) {
        m_exitCode = 1;
        return false;
    }

    TFrmPrincipal &principal = *p.principal;
    QObject::connect(p.login.get(), &TFrmLogin::encerrar, &m_app, &QApplication::quit);
    QObject::connect(p.login.get(), &TFrmLogin::loggedIn, &principal, [this, &principal] {
        // From login on, dialogs are parented to the main window, and the reminder timer starts
        // only now.
        m_dialogs.setParent(&principal);
        principal.setWindowTitle(mainWindowCaption());
        m_parts->dialogos->TmLembrete.start();
        if (const QScreen *screen = principal.screen())
            principal.setGeometry(screen->availableGeometry()); // also without a window manager
        principal.showMaximized();
    });
    QObject::connect(&principal, &TFrmPrincipal::logoffRequested, &m_app, [this] {
        // The next copy starts at the login window; this one frees the guard for it first.
        m_parts->guard.release();
        QProcess::startDetached(QCoreApplication::applicationFilePath(), {}, QDir::currentPath());
    });
    return true;
}

int Program::exec()
{
    m_parts->login->show();
    return m_app.exec();
}

int runProgram(QApplication &app, QtDialogService &dialogs)
{
    Program program(app, dialogs);
    // A refused start returns its exit code without ever entering the message loop.
    if (!program.start())
        return program.exitCode();
    return program.exec();
}

} // namespace quelvara
