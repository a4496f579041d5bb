/*
 * Takes the single-copy guard at start and tells the person when another copy already holds it.
 */
#include "system/startup.h"

#include "system/single_instance.h"
#include "widgets/dialog_service.h"

namespace quelvara {

bool takeSingleInstanceGuard(SingleInstanceGuard &guard, DialogService &dialogs)
{
    if (guard.tryAcquire())
        return true;
    dialogs.information(QStringLiteral("Atenção"), QStringLiteral("Atenção o programa já está aberto!."));
    return false;
}

} // namespace quelvara
