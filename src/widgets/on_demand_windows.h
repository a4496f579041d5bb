#pragma once
// On-demand windows: the few small windows that are not created once at start but for one use —
// created, relabelled with campos.properties every time they become active, shown modally by
// the caller, destroyed when the caller is done with them.
//
//   const Relabelling relabelling = Relabelling::forInstallation(m_dados.settings());
//   auto resultado = createOnDemand<TFrmResultado>(relabelling, m_dados, m_dialogs, this);
//   resultado->exec();
//   // destroyed here, when resultado goes out of scope
//
// or in one step: execOnDemand<TFrmResultado>(relabelling, m_dados, m_dialogs, this).
// A guarded window is guarded as usual before it is shown (guardWindow on the pointer).
#include "widgets/relabelling.h"

#include <memory>
#include <utility>

namespace quelvara {

// The window, constructed with args, with the relabelling as its activation handler. Letting the
// pointer go destroys it (and a parent given among args no longer holds it).
template <typename Window, typename... Args>
std::unique_ptr<Window> createOnDemand(const Relabelling &relabelling, Args &&...args)
{
    auto window = std::make_unique<Window>(std::forward<Args>(args)...);
    installRelabelling(window.get(), relabelling);
    return window;
}

// Creates the window, shows it modally and destroys it; the result of its exec().
template <typename Window, typename... Args>
int execOnDemand(const Relabelling &relabelling, Args &&...args)
{
    return createOnDemand<Window>(relabelling, std::forward<Args>(args)...)->exec();
}

} // namespace quelvara
