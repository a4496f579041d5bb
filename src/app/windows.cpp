#include "app/windows.h"

#include "core/access_control.h"
#include "core/frm_config_administrativa.h"
#include "core/frm_configuracoes.h"
#include "core/frm_dados.h"
#include "core/frm_especialistas.h"
#include "core/frm_log.h"
#include "core/frm_niveis.h"
#include "core/frm_principal.h"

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
    : m_log(std::make_unique<TFrmLog>(dados, dialogs, &principal))
    , m_especialistas(std::make_unique<TFrmEspecialistas>(dados, dialogs, &principal))
    , m_niveis(std::make_unique<TFrmNiveis>(dados, &principal))
    , m_dadosClinica(std::make_unique<TFrmDados>(dados, dialogs, &principal))
    , m_configuracoes(std::make_unique<TFrmConfiguracoes>(dados, dialogs, &principal))
    , m_configAdministrativa(std::make_unique<TFrmConfigAdministrativa>(dados, dialogs, &principal))
{
    guardWindow(m_log.get(), QString::fromUtf8(TFrmLog::Module), dados, dialogos);
    guardWindow(m_especialistas.get(), QString::fromUtf8(TFrmEspecialistas::Module), dados, dialogos);
    guardWindowByLevel(m_niveis.get(), TFrmNiveis::RequiredLevel, dados, dialogos);
    guardWindow(m_dadosClinica.get(), QString::fromUtf8(TFrmDados::Module), dados, dialogos);
    guardWindow(m_configuracoes.get(), QString::fromUtf8(TFrmConfiguracoes::Module), dados, dialogos);
    guardWindow(m_configAdministrativa.get(), QString::fromUtf8(TFrmConfigAdministrativa::Module), dados, dialogos);

    registerModal(principal, QStringLiteral("Ajuda/Log de Operações"), *m_log);
    registerModal(principal, QStringLiteral("Configurações/Usuários/Cadastro de Usuários e Especialistas (login)"), *m_especialistas);
    registerModal(principal, QStringLiteral("Configurações/Usuários/Níveis de Acesso (Permissões)"), *m_niveis);
    registerModal(principal, QStringLiteral("Configurações/Dados da Clínica"), *m_dadosClinica);
    registerModal(principal, QStringLiteral("Configurações/Parâmetros/Agenda de Consultas"), *m_configuracoes);
    registerModal(principal, QStringLiteral("Configurações/Parâmetros/Gerais"), *m_configAdministrativa);

    // The patient window, created here once like the others, is relabelled too (campos.properties
    // renames its labels and, when it gives "cpf" a value, lifts the CPF mask):
    //     installRelabelling(m_pacientes.get(), Relabelling::forInstallation(dados.settings()));
}

Windows::~Windows() = default;

} // namespace quelvara
