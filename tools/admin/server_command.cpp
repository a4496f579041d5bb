// quelvara-admin server start|stop|status [--datadir DIR] [--port N]
#include "admin_context.h"

#include "private_server.h"

namespace quelvara::admin {

int serverCommand(AdminContext &context, const QString &action)
{
    const QString folder = context.takeOption(QStringLiteral("--datadir"), PrivateServer::defaultDataFolder());
    PrivateServer server(folder, context.connection.port);
    if (action == QLatin1String("start")) {
        const PrivateServer::Result result = server.start(context.settings);
        (result.ok ? context.out : context.err) << result.message << Qt::endl;
        return result.ok ? Ok : Failed;
    }
    if (action == QLatin1String("stop")) {
        const PrivateServer::Result result = server.stop();
        (result.ok ? context.out : context.err) << result.message << Qt::endl;
        return result.ok ? Ok : Failed;
    }
    if (action == QLatin1String("status")) {
        if (const qint64 pid = server.runningPid()) {
            context.out << QStringLiteral("running: pid %1, port %2, folder %3").arg(pid).arg(server.port()).arg(folder)
                        << Qt::endl;
            return Ok;
        }
        context.out << QStringLiteral("not running (folder %1)").arg(folder) << Qt::endl;
        return Problems;
    }
    context.err << "quelvara-admin: server needs start, stop or status" << Qt::endl;
    return UsageOrConnection;
}

} // namespace quelvara::admin
