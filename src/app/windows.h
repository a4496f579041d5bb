#pragma once
// Every window of the program, created once at start, guarded by its module, and reached from
// the main menu. The windows are children of the main window, which owns them.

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
namespace finance {
class TFrmCaixas;
class TFrmFinanceiro;
class TFrmOrcamento;
class TFrmPlanoContas;
class TFrmRecibo;
class TFrmServicosGerais;
} // namespace finance

class Windows {
public:
    Windows(TDmDados &dados, TDmDialogos &dialogos, DialogService &dialogs, TFrmPrincipal &principal);

    TFrmLog &log() { return *m_log; }
    TFrmEspecialistas &especialistas() { return *m_especialistas; }
    TFrmNiveis &niveis() { return *m_niveis; }
    TFrmDados &dadosClinica() { return *m_dadosClinica; }
    TFrmConfiguracoes &configuracoes() { return *m_configuracoes; }
    TFrmConfigAdministrativa &configAdministrativa() { return *m_configAdministrativa; }
    finance::TFrmFinanceiro &financeiro() { return *m_financeiro; }
    finance::TFrmRecibo &recibo() { return *m_recibo; }
    finance::TFrmOrcamento &orcamento() { return *m_orcamento; }
    finance::TFrmCaixas &caixas() { return *m_caixas; }
    finance::TFrmServicosGerais &servicosGerais() { return *m_servicosGerais; }
    finance::TFrmPlanoContas &planoContas() { return *m_planoContas; }

private:
    TFrmLog *m_log;
    TFrmEspecialistas *m_especialistas;
    TFrmNiveis *m_niveis;
    TFrmDados *m_dadosClinica;
    TFrmConfiguracoes *m_configuracoes;
    TFrmConfigAdministrativa *m_configAdministrativa;
    finance::TFrmFinanceiro *m_financeiro;
    finance::TFrmRecibo *m_recibo;
    finance::TFrmOrcamento *m_orcamento;
    finance::TFrmCaixas *m_caixas;
    finance::TFrmServicosGerais *m_servicosGerais;
    finance::TFrmPlanoContas *m_planoContas;
};

} // namespace quelvara
