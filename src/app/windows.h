#pragma once
// Every window of the program, created once at start, guarded by its module, and reached from
// the main menu.
#include <memory>

namespace quelvara {

class DialogService;
class TDmDados;
class TDmDialogos;
class TFrmConfigAdministrativa;
class TFrmConfiguracoes;
class TFrmDados;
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
    TFrmDados &dadosClinica() { return *m_dadosClinica; }
    TFrmConfiguracoes &configuracoes() { return *m_configuracoes; }
    TFrmConfigAdministrativa &configAdministrativa() { return *m_configAdministrativa; }

private:
    std::unique_ptr<TFrmLog> m_log;
    std::unique_ptr<TFrmEspecialistas> m_especialistas;
    std::unique_ptr<TFrmNiveis> m_niveis;
    std::unique_ptr<TFrmDados> m_dadosClinica;
    std::unique_ptr<TFrmConfiguracoes> m_configuracoes;
    std::unique_ptr<TFrmConfigAdministrativa> m_configAdministrativa;
};

} // namespace quelvara
