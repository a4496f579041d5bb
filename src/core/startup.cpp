/*
 * Takes the single-instance guard, or tells the person the program is already open and returns
 * false.
 */
#include "core/startup.h"

#include "core/dialog_service.h"
#include "core/single_instance.h"

namespace quelvara {

bool takeSingleInstanceGuard(SingleInstanceGuard &guard, DialogService &dialogs)
{
    if (guard.tryAcquire())
        return true;
    dialogs.information(QStringLiteral("Atenção"), QStringLiteral("Atenção o programa já está aberto!."));
    return false;
}

} // namespace quelvara
