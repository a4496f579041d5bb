#include "app/program.h"
#include "security/owner_only.h"
#include "widgets/dialog_service.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    quelvara::createOwnerOnlyFiles(); // the program writes patients' data: none of it for other accounts
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("quelvara"));
    QApplication::setOrganizationName(QStringLiteral("quelvara"));
    quelvara::installQtTranslations(app); // Qt's own buttons and dialogs in Portuguese
    quelvara::QtDialogService dialogs;
    return quelvara::runProgram(app, dialogs);
}
