#include "app/windows.h"

#include "agenda/frm_configuracoes.h"
#include "data/dm_dados.h"
#include "patients/frm_convenios.h"
#include "patients/frm_pacientes.h"
#include "system/frm_config_administrativa.h"
#include "system/frm_dados.h"
#include "system/frm_especialistas.h"
#include "system/frm_log.h"
#include "system/frm_niveis.h"
#include "system/frm_principal.h"
#include "widgets/access_control.h"
#include "widgets/relabelling.h"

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
    , m_pacientes(new TFrmPacientes(dados, dialogos, dialogs, &principal))
    , m_convenios(new TFrmConvenios(dados, dialogs, &principal))
{
    guardWindow(m_log, QString::fromUtf8(TFrmLog::Module), dados, dialogos);
    guardWindow(m_especialistas, QString::fromUtf8(TFrmEspecialistas::Module), dados, dialogos);
    guardWindowByLevel(m_niveis, TFrmNiveis::RequiredLevel, dados, dialogos);
    guardWindow(m_dadosClinica, QString::fromUtf8(TFrmDados::Module), dados, dialogos);
    guardWindow(m_configuracoes, QString::fromUtf8(TFrmConfiguracoes::Module), dados, dialogos);
    guardWindow(m_configAdministrativa, QString::fromUtf8(TFrmConfigAdministrativa::Module), dados, dialogos);
    guardWindow(m_pacientes, QString::fromUtf8(TFrmPacientes::Module), dados, dialogos);
    guardWindow(m_convenios, QString::fromUtf8(TFrmConvenios::Module), dados, dialogos);

    registerModal(principal, QStringLiteral("Ajuda/Log de Operações"), *m_log);
    registerModal(principal, QStringLiteral("Configurações/Usuários/Cadastro de Usuários e Especialistas (login)"),
                  *m_especialistas);
    registerModal(principal, QStringLiteral("Configurações/Usuários/Níveis de Acesso (Permissões)"), *m_niveis);
    registerModal(principal, QStringLiteral("Configurações/Dados da Clínica"), *m_dadosClinica);
    registerModal(principal, QStringLiteral("Configurações/Parâmetros/Agenda de Consultas"), *m_configuracoes);
    registerModal(principal, QStringLiteral("Configurações/Parâmetros/Gerais"), *m_configAdministrativa);

    principal.setOpener(QStringLiteral("Arquivo/Pacientes/Ativos"), [this] { m_pacientes->ativos(); });
    principal.setOpener(QStringLiteral("Arquivo/Pacientes/Inativos"), [this] { m_pacientes->inativos(); });
    principal.setOpener(QStringLiteral("Arquivo/Pacientes/Pendentes"), [this] { m_pacientes->pendentes(); });
    registerModal(principal, QStringLiteral("Configurações/Tabelas/Convênios"), *m_convenios);

    // The patient window, created once like the others, is relabelled too: campos.properties renames
    // its labels and, when it gives "cpf" a value, lifts the CPF mask. Its buttons to the clinical
    // record, sessions, barcode card, prescriptions, certificates and camera open their windows
    // through m_pacientes->openers() as those windows come.
    installRelabelling(m_pacientes, Relabelling::forInstallation(dados.settings()));
}

} // namespace quelvara
