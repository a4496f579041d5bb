#pragma once
// What a menu item or button says while the window it opens is still to come.
#include "widgets/dialog_service.h"

namespace quelvara {

inline constexpr auto NotYetAvailableText = "Este recurso ainda não está disponível nesta versão.";

inline void showNotYetAvailable(DialogService &dialogs)
{
    dialogs.information(QString::fromUtf8(ApplicationTitle), QString::fromUtf8(NotYetAvailableText));
}

} // namespace quelvara
