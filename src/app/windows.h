#pragma once
// Every window of the program, created once at start, guarded by its module, and reached from
// the main menu. The windows are children of the main window, which owns them.

namespace quelvara {

class DialogService;
class TDmDados;
class TDmDialogos;
class TFrmConfigAdministrativa;
class TFrmConvenios;
class TFrmConfiguracoes;
class TFrmDados;
class TFrmEspecialistas;
class TFrmLog;
class TFrmNiveis;
class TFrmPacientes;
class TFrmPrincipal;

class Windows {
public:
    Windows(TDmDados &dados, TDmDialogos &dialogos, DialogService &dialogs, TFrmPrincipal &principal);

    TFrmLog &log() { return *m_log; }
    TFrmEspecialistas &especialistas() { return *m_especialistas; }
    TFrmNiveis &niveis() { return *m_niveis; }
    TFrmDados &dadosClinica() { return *m_dadosClinica; }
    TFrmConfiguracoes &configuracoes() { return *m_configuracoes; }
    TFrmConfigAdministrativa &configAdministrativa() { return *m_configAdministrativa; }
    TFrmPacientes &pacientes() { return *m_pacientes; }
    TFrmConvenios &convenios() { return *m_convenios; }

private:
    TFrmLog *m_log;
    TFrmEspecialistas *m_especialistas;
    TFrmNiveis *m_niveis;
    TFrmDados *m_dadosClinica;
    TFrmConfiguracoes *m_configuracoes;
    TFrmConfigAdministrativa *m_configAdministrativa;
    TFrmPacientes *m_pacientes;
    TFrmConvenios *m_convenios;
};

} // namespace quelvara
