#include "app/windows.h"

#include "agenda/frm_configuracoes.h"
#include "finance/frm_caixas.h"
#include "finance/frm_financeiro.h"
#include "finance/frm_orcamento.h"
#include "finance/frm_plano_contas.h"
#include "finance/frm_recibo.h"
#include "finance/frm_servicos_gerais.h"
#include "system/frm_config_administrativa.h"
#include "system/frm_dados.h"
#include "system/frm_especialistas.h"
#include "system/frm_log.h"
#include "system/frm_niveis.h"
#include "system/frm_principal.h"
#include "widgets/access_control.h"

#include <QDialog>

namespace quelvara {

namespace {
// Shows a window modally from the main menu; it returns to the menu when closed.
template <typename Window>
void registerModal(TFrmPrincipal &principal, const QString &path, Window &window)
{
    principal.setOpener(path, [&window] { window.exec(); });
}
} // namespace

Windows::Windows(TDmDados &dados, TDmDialogos &dialogos, DialogService &dialogs, TFrmPrincipal &principal)
    : m_log(new TFrmLog(dados, dialogs, &principal))
    , m_especialistas(new TFrmEspecialistas(dados, dialogs, &principal))
    , m_niveis(new TFrmNiveis(dados, &principal))
    , m_dadosClinica(new TFrmDados(dados, dialogs, &principal))
    , m_configuracoes(new TFrmConfiguracoes(dados, dialogs, &principal))
    , m_configAdministrativa(new TFrmConfigAdministrativa(dados, dialogs, &principal))
    , m_financeiro(new finance::TFrmFinanceiro(dados, dialogs, &principal))
    , m_recibo(new finance::TFrmRecibo(dados, dialogs, &principal))
    , m_orcamento(new finance::TFrmOrcamento(dados, dialogs, &principal))
    , m_caixas(new finance::TFrmCaixas(dados, dialogs, &principal))
    , m_servicosGerais(new finance::TFrmServicosGerais(dados, dialogs, &principal))
    , m_planoContas(new finance::TFrmPlanoContas(dados, dialogs, &principal))
{
    guardWindow(m_log, QString::fromUtf8(TFrmLog::Module), dados, dialogos);
    guardWindow(m_especialistas, QString::fromUtf8(TFrmEspecialistas::Module), dados, dialogos);
    guardWindowByLevel(m_niveis, TFrmNiveis::RequiredLevel, dados, dialogos);
    guardWindow(m_dadosClinica, QString::fromUtf8(TFrmDados::Module), dados, dialogos);
    guardWindow(m_configuracoes, QString::fromUtf8(TFrmConfiguracoes::Module), dados, dialogos);
    guardWindow(m_configAdministrativa, QString::fromUtf8(TFrmConfigAdministrativa::Module), dados, dialogos);
    guardWindow(m_financeiro, QString::fromUtf8(finance::TFrmFinanceiro::Module), dados, dialogos);
    guardWindow(m_recibo, QString::fromUtf8(finance::TFrmRecibo::Module), dados, dialogos);
    guardWindow(m_orcamento, QString::fromUtf8(finance::TFrmOrcamento::Module), dados, dialogos);
    guardWindow(m_servicosGerais, QString::fromUtf8(finance::TFrmServicosGerais::Module), dados, dialogos);
    guardWindow(m_planoContas, QString::fromUtf8(finance::TFrmPlanoContas::Module), dados, dialogos);

    registerModal(principal, QStringLiteral("Ajuda/Log de Operações"), *m_log);
    registerModal(principal, QStringLiteral("Configurações/Usuários/Cadastro de Usuários e Especialistas (login)"),
                  *m_especialistas);
    registerModal(principal, QStringLiteral("Configurações/Usuários/Níveis de Acesso (Permissões)"), *m_niveis);
    registerModal(principal, QStringLiteral("Configurações/Dados da Clínica"), *m_dadosClinica);
    registerModal(principal, QStringLiteral("Configurações/Parâmetros/Agenda de Consultas"), *m_configuracoes);
    registerModal(principal, QStringLiteral("Configurações/Parâmetros/Gerais"), *m_configAdministrativa);
    registerModal(principal, QStringLiteral("Arquivo/Financeiro"), *m_financeiro);
    registerModal(principal, QStringLiteral("Arquivo/Recibo"), *m_recibo);
    registerModal(principal, QStringLiteral("Arquivo/Orçamentos"), *m_orcamento);
    registerModal(principal, QStringLiteral("Configurações/Tabelas/Caixas"), *m_caixas);
    registerModal(principal, QStringLiteral("Configurações/Tabelas/Serviços"), *m_servicosGerais);
    // The chart of accounts (plano de contas) has no item of its own in the main menu: the
    // description of the cash book is completed from it.

    // The patient window, created here once like the others, is relabelled too (campos.properties
    // renames its labels and, when it gives "cpf" a value, lifts the CPF mask):
    //     installRelabelling(m_pacientes, Relabelling::forInstallation(dados.settings()));
}

} // namespace quelvara
