// quelvara-admin setup: makes this station ready to open the program. Server.dat is created
// (naming this machine) when there is none; when it names this machine and no server answers,
// the private database server is started; then the clinic database is created on first use.
#include "admin_context.h"

#include "data/server_file.h"
#include "private_server.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace quelvara::admin {

int setupCommand(AdminContext &context)
{
    const QString folder = context.takeOption(QStringLiteral("--datadir"), PrivateServer::defaultDataFolder());
    const QString installation = context.settings.installationFolder;
    if (!QDir().mkpath(installation)) {
        context.err << "quelvara-admin: cannot create the installation folder " << installation << Qt::endl;
        return Failed;
    }
    QString serverFile = locateServerFile(installation);
    if (!QFileInfo::exists(serverFile)) {
        serverFile = QDir(installation).absoluteFilePath(QString::fromLatin1(ServerFileName));
        QFile file(serverFile);
        if (!file.open(QIODevice::WriteOnly) || file.write("localhost\n") < 0) {
            context.err << "quelvara-admin: cannot write " << serverFile << Qt::endl;
            return Failed;
        }
        context.out << "created " << serverFile << " (this machine is the database server)" << Qt::endl;
        if (context.serverFileUsed.isEmpty())
            context.connection.host = QStringLiteral("localhost");
    }
    context.out << "Server.dat: " << serverFile << " names " << context.connection.host << Qt::endl;

    if (isThisMachine(context.connection.host) && !PrivateServer::answers(context.connection.port, 1000)) {
        PrivateServer server(folder, context.connection.port);
        const PrivateServer::Result started = server.start(context.settings);
        (started.ok ? context.out : context.err) << started.message << Qt::endl;
        if (!started.ok)
            return Failed;
        // A new private server has just written its account into the settings.
        context.connection.password = context.settings.databasePassword;
        context.connection.port = context.settings.databasePort;
    }
    return databaseCommand(context, QStringLiteral("create"));
}

} // namespace quelvara::admin
