#include "admin_context.h"

#include <QFile>
#include <QSqlDatabase>

#include <cstdio>
#include <iostream>
#include <string>
#include <termios.h>
#include <unistd.h>

namespace quelvara::admin {

QString AdminContext::takeOption(const QString &name, const QString &fallback)
{
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        if (arguments[i] == name && i + 1 < arguments.size()) {
            const QString value = arguments[i + 1];
            arguments.remove(i, 2);
            return value;
        }
        if (arguments[i].startsWith(name + QLatin1Char('='))) {
            const QString value = arguments[i].mid(name.size() + 1);
            arguments.remove(i);
            return value;
        }
    }
    return fallback;
}

bool AdminContext::takeFlag(const QString &name)
{
    return arguments.removeAll(name) > 0;
}

bool AdminContext::connect(bool withDatabase)
{
    const ConnectResult result = openConnection(QStringLiteral("admin"), connection, withDatabase);
    if (!result.ok()) {
        err << "quelvara-admin: " << result.message << Qt::endl;
        return false;
    }
    return true;
}

std::optional<QString> readPasswordFile(const QString &path, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("cannot read the password file %1").arg(path);
        return std::nullopt;
    }
    QByteArray line = file.readLine();
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    return QString::fromUtf8(line);
}

std::optional<QString> askSecret(const QString &prompt)
{
    if (!::isatty(STDIN_FILENO))
        return std::nullopt;
    std::fputs(prompt.toLocal8Bit().constData(), stderr);
    std::fflush(stderr);
    termios previous{};
    ::tcgetattr(STDIN_FILENO, &previous);
    termios silent = previous;
    silent.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    ::tcsetattr(STDIN_FILENO, TCSANOW, &silent);
    std::string line;
    std::getline(std::cin, line);
    ::tcsetattr(STDIN_FILENO, TCSANOW, &previous);
    std::fputs("\n", stderr);
    if (!std::cin)
        return std::nullopt;
    return QString::fromStdString(line);
}

} // namespace quelvara::admin
