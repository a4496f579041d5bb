#pragma once
// Every window of the program, created once at start, guarded by its module, and reached from
// the main menu.
#include <memory>

namespace quelvara {

class DialogService;
class TDmDados;
class TDmDialogos;
class TFrmEspecialistas;
class TFrmLog;
class TFrmNiveis;
class TFrmPrincipal;

class Windows {
public:
    Windows(TDmDados &dados, TDmDialogos &dialogos, DialogService &dialogs, TFrmPrincipal &principal);
    ~Windows();

    TFrmLog &log() { return *m_log; }
    TFrmEspecialistas &especialistas() { return *m_especialistas; }
    TFrmNiveis &niveis() { return *m_niveis; }

private:
    std::unique_ptr<TFrmLog> m_log;
    std::unique_ptr<TFrmEspecialistas> m_especialistas;
    std::unique_ptr<TFrmNiveis> m_niveis;
};

} // namespace quelvara
