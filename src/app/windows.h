#pragma once
#include <memory>

// Every window of the program, created once at start, guarded by its module, and reached from
// the main menu. The windows are children of the main window, which owns them.

namespace quelvara {

class DialogService;
class TDmDados;
class TDmDialogos;
class RestauraBackup;
class TFrmBackup;
class TFrmConfigAdministrativa;
class TFrmImportacao;
class Updater;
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
    TFrmBackup &backup() { return *m_backup; }
    TFrmImportacao &importacao() { return *m_importacao; }
    Updater &updater() { return *m_updater; }

private:
    TFrmLog *m_log;
    TFrmEspecialistas *m_especialistas;
    TFrmNiveis *m_niveis;
    TFrmDados *m_dadosClinica;
    TFrmConfiguracoes *m_configuracoes;
    TFrmConfigAdministrativa *m_configAdministrativa;
    TFrmBackup *m_backup;
    TFrmImportacao *m_importacao;
    Updater *m_updater;
    std::unique_ptr<RestauraBackup> m_restore;
};

} // namespace quelvara
