#pragma once
// The first steps of the program, before any window: the single-copy guard and its message.
namespace quelvara {

class DialogService;
class SingleInstanceGuard;

// Takes the guard; when another copy runs on this desktop, shows "Atenção o programa já está
// aberto!." (caption "Atenção", information icon) and returns false: this copy must end at once.
bool takeSingleInstanceGuard(SingleInstanceGuard &guard, DialogService &dialogs);

} // namespace quelvara
