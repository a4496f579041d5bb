#include "app/program.h"
#include "widgets/dialog_service.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("quelvara"));
    QApplication::setOrganizationName(QStringLiteral("quelvara"));
    quelvara::installQtTranslations(app); // Qt's own buttons and dialogs in Portuguese
    quelvara::QtDialogService dialogs;
    return quelvara::runProgram(app, dialogs);
}
