/*
 * Hands a file to the desktop's default program and turns failure codes into Portuguese messages.
 * Before handing the file over, it checks the folder, the file and its read access, in that order.
 */
#include "patients/shell_open.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QUrl>

namespace quelvara {

int openWithDefaultProgram(const QString &path)
{
    const QFileInfo file(path);
    // The folder is checked first, so a path whose folder is missing reports 3, not 2.
    if (!file.absoluteDir().exists())
        return 3;
    if (!file.exists())
        return 2;
    if (!file.isReadable())
        return 5;
    // Any refusal from the desktop service reports 31, since openUrl gives no finer reason.
    return QDesktopServices::openUrl(QUrl::fromLocalFile(file.absoluteFilePath())) ? 0 : 31;
}

QString openFailureMessage(int code)
{
    // Built once and shared by every call.
    static const QHash<int, QString> messages{
        {2, QStringLiteral("o arquivo indicado não foi encontrado.")},
        {3, QStringLiteral("a pasta indicada não foi encontrada.")},
        {5, QStringLiteral("o sistema não permitiu abrir o arquivo indicado.")},
        {8, QStringLiteral("não há memória suficiente para abrir o arquivo.")},
        {11, QStringLiteral("o programa indicado é inválido.")},
        {26, QStringLiteral("o arquivo está em uso por outro programa.")},
        {27, QStringLiteral("o tipo deste arquivo não está associado corretamente a um programa.")},
        {28, QStringLiteral("o programa do arquivo não respondeu a tempo.")},
        {29, QStringLiteral("o programa do arquivo não conseguiu abri-lo.")},
        {30, QStringLiteral("o programa do arquivo está ocupado; tente de novo.")},
        {31, QStringLiteral("não há programa instalado para abrir este tipo de arquivo.")},
        {32, QStringLiteral("falta uma biblioteca do programa que abre este arquivo.")},
    };
    // An unknown code, 0 included, gives an empty string.
    return messages.value(code);
}

} // namespace quelvara
