#include "app/program.h"
#include "widgets/dialog_service.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("quelvara"));
    QApplication::setOrganizationName(QStringLiteral("quelvara"));
    quelvara::QtDialogService dialogs;
    return quelvara::runProgram(app, dialogs);
}
