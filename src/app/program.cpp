#include "app/program.h"

#include "core/clock.h"
#include "core/dialog_service.h"
#include "core/dm_dados.h"
#include "core/clinic_locale.h"
#include "core/frm_login.h"
#include "core/frm_splash.h"
#include "core/installation_settings.h"
#include "core/single_instance.h"
#include "core/startup.h"

#include <QApplication>

namespace quelvara {

int runProgram(QApplication &app, DialogService &dialogs)
{
    SingleInstanceGuard guard;
    if (!takeSingleInstanceGuard(guard, dialogs))
        return 0;

    auto splash = std::make_unique<TFrmSplash>();
    splash->show();
    applyFormats();
    app.setApplicationDisplayName(QString());

    const InstallationSettings settings = InstallationSettings::load();
    SystemClock clock;
    TDmDados dados(settings, dialogs, clock);
    dados.dmd([&splash](const QString &status) { splash->setStatus(status); });

    TFrmLogin login(dados, dialogs);

    splash.reset();
    if (dados.endRequested())
        return 1;
    login.show();
    return app.exec();
}

} // namespace quelvara
