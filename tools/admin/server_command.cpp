// quelvara-admin server start|stop|status [--datadir DIR] [--port N] [--buffer-pool-mb N]
#include "admin_context.h"

#include "private_server.h"

namespace quelvara::admin {

// Starts, stops or reports the private database server kept in the --datadir folder (the default
// folder otherwise), on the connection's port. An optional --buffer-pool-mb value is checked and
// saved into the settings before the action runs, so even with status or an unknown action the
// value is stored, and later starts read it from the settings. Status returns Problems when no
// server runs.
int serverCommand(AdminContext &context, const QString &action)
{
    const QString folder = context.takeOption(QStringLiteral("--datadir"), PrivateServer::defaultDataFolder());
    PrivateServer server(folder, context.connection.port);
    const QString bufferPool = context.takeOption(QStringLiteral("--buffer-pool-mb"), QString());
    if (!bufferPool.isEmpty()) {
        // Kept in the settings file: every later start uses it (0 goes back to the machine's share).
        bool number = false;
        const int megabytes = bufferPool.toInt(&number);
        // Negative or non-numeric values are refused; 0 is accepted.
        if (!number || megabytes < 0) {
            context.err << "quelvara-admin: --buffer-pool-mb needs a number of megabytes (0: a quarter of the memory)"
                        << Qt::endl;
            return UsageOrConnection;
        }
        context.settings.serverBufferPoolMegabytes = megabytes;
        // When saving fails, the run stops with Failed and the requested action never runs.
        if (!context.settings.save()) {
            context.err << "quelvara-admin: cannot write " << context.settings.path << Qt::endl;
            return Failed;
        }
    }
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
        // A pid of 0 counts as false here, so it falls through to "not running".
        if (const qint64 pid = server.runningPid()) {
            context.out << QStringLiteral("running: pid %1, port %2, folder %3").arg(pid).arg(server.port()).arg(folder)
                        << Qt::endl;
            return Ok;
        }
        context.out << QStringLiteral("not running (folder %1)").arg(folder) << Qt::endl;
        // A stopped server returns Problems rather than Failed.
        return Problems;
    }
    // Any other action, including an empty one, ends here.
    context.err << "quelvara-admin: server needs start, stop or status" << Qt::endl;
    return UsageOrConnection;
}

} // namespace quelvara::admin
