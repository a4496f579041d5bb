#include "app/program.h"

#include "app/windows.h"
#include "core/clinic_locale.h"
#include "core/clock.h"
#include "core/dialog_service.h"
#include "core/dm_dados.h"
#include "core/dm_dialogos.h"
#include "core/frm_login.h"
#include "core/frm_principal.h"
#include "core/frm_splash.h"
#include "core/installation_settings.h"
#include "core/login.h"
#include "core/remembered_login.h"
#include "core/secret_box.h"
#include "core/single_instance.h"
#include "core/startup.h"

#include <QApplication>
#include <QDir>
#include <QProcess>
#include <QScreen>

namespace quelvara {

struct Program::Parts {
    SingleInstanceGuard guard;
    InstallationSettings settings = InstallationSettings::load();
    SystemClock clock;
    std::unique_ptr<TDmDados> dados;
    std::unique_ptr<TDmDialogos> dialogos;
    SecretBox secrets;
    std::unique_ptr<RememberedLoginFile> remembered;
    std::unique_ptr<TFrmLogin> login;
    std::unique_ptr<TFrmPrincipal> principal;
    std::unique_ptr<Windows> windows;
};

Program::Program(QApplication &app, QtDialogService &dialogs) : m_app(app), m_dialogs(dialogs), m_parts(std::make_unique<Parts>()) {}

Program::~Program()
{
    // Windows before the data modules they show.
    if (m_parts) {
        m_parts->windows.reset();
        m_parts->principal.reset();
        m_parts->login.reset();
        m_parts->dialogos.reset();
        m_parts->dados.reset();
    }
}

bool Program::start()
{
    Parts &p = *m_parts;
    if (!takeSingleInstanceGuard(p.guard, m_dialogs)) {
        m_exitCode = 0;
        return false;
    }
    auto splash = std::make_unique<TFrmSplash>();
    splash->show();
    applyFormats();

    p.dados = std::make_unique<TDmDados>(p.settings, m_dialogs, p.clock);
    p.dados->dmd([&splash](const QString &status) { splash->setStatus(status); });
    p.dialogos = std::make_unique<TDmDialogos>(*p.dados, m_dialogs);
    p.remembered = std::make_unique<RememberedLoginFile>(RememberedLoginFile::defaultPath(p.settings.installationFolder), p.secrets);
    p.login = std::make_unique<TFrmLogin>(*p.dados, m_dialogs, *p.remembered);
    p.principal = std::make_unique<TFrmPrincipal>(*p.dados, *p.dialogos, m_dialogs);
    p.windows = std::make_unique<Windows>(*p.dados, *p.dialogos, m_dialogs, *p.principal);
    splash.reset();
    if (p.dados->endRequested()) {
        m_exitCode = 1;
        return false;
    }

    TFrmPrincipal &principal = *p.principal;
    QObject::connect(p.login.get(), &TFrmLogin::encerrar, &m_app, &QApplication::quit);
    QObject::connect(p.login.get(), &TFrmLogin::loggedIn, &principal, [this, &principal] {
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
    if (!program.start())
        return program.exitCode();
    return program.exec();
}

} // namespace quelvara
