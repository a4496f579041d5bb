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

int runProgram(QApplication &app, QtDialogService &dialogs)
{
    SingleInstanceGuard guard;
    if (!takeSingleInstanceGuard(guard, dialogs))
        return 0;

    auto splash = std::make_unique<TFrmSplash>();
    splash->show();
    applyFormats();

    const InstallationSettings settings = InstallationSettings::load();
    SystemClock clock;
    TDmDados dados(settings, dialogs, clock);
    dados.dmd([&splash](const QString &status) { splash->setStatus(status); });
    TDmDialogos dialogos(dados, dialogs);

    SecretBox secrets;
    RememberedLoginFile remembered(RememberedLoginFile::defaultPath(settings.installationFolder), secrets);
    TFrmLogin login(dados, dialogs, remembered);
    TFrmPrincipal principal(dados, dialogos, dialogs);
    Windows windows(dados, dialogos, dialogs, principal);

    splash.reset();
    if (dados.endRequested())
        return 1;

    QObject::connect(&login, &TFrmLogin::encerrar, &app, &QApplication::quit);
    QObject::connect(&login, &TFrmLogin::loggedIn, &principal, [&] {
        dialogs.setParent(&principal);
        principal.setWindowTitle(mainWindowCaption());
        dialogos.TmLembrete.start();
        if (const QScreen *screen = principal.screen())
            principal.setGeometry(screen->availableGeometry()); // also without a window manager
        principal.showMaximized();
    });
    QObject::connect(&principal, &TFrmPrincipal::logoffRequested, &app, [&guard] {
        // The next copy starts at the login window; this one frees the guard for it first.
        guard.release();
        QProcess::startDetached(QCoreApplication::applicationFilePath(), {}, QDir::currentPath());
    });
    login.show();
    return app.exec();
}

} // namespace quelvara
