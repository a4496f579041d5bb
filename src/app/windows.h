#pragma once
// Every window of the program, created once at start, guarded by its module, and reached from
// the main menu. The windows are children of the main window, which owns them.

#include <memory>

namespace quelvara {

class AgendaBook;
class DialogService;
class TDmDados;
class TDmDialogos;
class TFrmAgendaDiaria;
class TFrmAgendaSemanal;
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
    TFrmAgendaDiaria &agendaDiaria() { return *m_agendaDiaria; }
    TFrmAgendaSemanal &agendaSemanal() { return *m_agendaSemanal; }

private:
    TFrmLog *m_log;
    TFrmEspecialistas *m_especialistas;
    TFrmNiveis *m_niveis;
    TFrmDados *m_dadosClinica;
    TFrmConfiguracoes *m_configuracoes;
    TFrmConfigAdministrativa *m_configAdministrativa;
    // The appointment book's rules and the hooks of the agenda table, shared by both agenda windows.
    std::unique_ptr<AgendaBook> m_agendaBook;
    TFrmAgendaDiaria *m_agendaDiaria;
    TFrmAgendaSemanal *m_agendaSemanal;
};

} // namespace quelvara
