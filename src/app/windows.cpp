#include "app/windows.h"

#include "agenda/frm_configuracoes.h"
#include "system/frm_backup.h"
#include "system/frm_config_administrativa.h"
#include "system/frm_dados.h"
#include "system/frm_download.h"
#include "system/frm_especialistas.h"
#include "system/frm_importacao.h"
#include "system/frm_log.h"
#include "system/frm_niveis.h"
#include "system/frm_principal.h"
#include "widgets/access_control.h"
#include "widgets/dm_dialogos.h"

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
    , m_backup(new TFrmBackup(dados, dialogs, &principal))
    , m_importacao(new TFrmImportacao(dados, dialogs, &principal))
    , m_updater(new Updater(dados, dialogs, principal, &principal))
    , m_restore(std::make_unique<RestauraBackup>(dados, dialogs, principal.processingLabel(), &principal,
                                                 [&principal] { principal.close(); }))
{
    guardWindow(m_log, QString::fromUtf8(TFrmLog::Module), dados, dialogos);
    guardWindow(m_especialistas, QString::fromUtf8(TFrmEspecialistas::Module), dados, dialogos);
    guardWindowByLevel(m_niveis, TFrmNiveis::RequiredLevel, dados, dialogos);
    guardWindow(m_dadosClinica, QString::fromUtf8(TFrmDados::Module), dados, dialogos);
    guardWindow(m_configuracoes, QString::fromUtf8(TFrmConfiguracoes::Module), dados, dialogos);
    guardWindow(m_configAdministrativa, QString::fromUtf8(TFrmConfigAdministrativa::Module), dados, dialogos);
    guardWindow(m_importacao, QString::fromUtf8(TFrmImportacao::Module), dados, dialogos);

    registerModal(principal, QStringLiteral("Ajuda/Log de Operações"), *m_log);
    registerModal(principal, QStringLiteral("Configurações/Usuários/Cadastro de Usuários e Especialistas (login)"),
                  *m_especialistas);
    registerModal(principal, QStringLiteral("Configurações/Usuários/Níveis de Acesso (Permissões)"), *m_niveis);
    registerModal(principal, QStringLiteral("Configurações/Dados da Clínica"), *m_dadosClinica);
    registerModal(principal, QStringLiteral("Configurações/Parâmetros/Agenda de Consultas"), *m_configuracoes);
    registerModal(principal, QStringLiteral("Configurações/Parâmetros/Gerais"), *m_configAdministrativa);
    registerModal(principal, QStringLiteral("Ajuda/Importação / Exportação"), *m_importacao);
    principal.setOpener(QStringLiteral("Ajuda/Gerar Backup"), [this] { m_backup->gerarBackup(); });
    principal.setOpener(QStringLiteral("Ajuda/Restaurar Backup"), [this] { m_restore->restaurarBackup(); });

    // The update check: silently from the start-of-day routine and from TmControla, on demand
    // from "Atualizações"; an update that starts ends the program.
    m_updater->endProgram = [&principal] { principal.close(); };
    principal.setOpener(QStringLiteral("Ajuda/Atualizações"), [this] { m_updater->atualizacoes(); });
    principal.silentUpdateCheck = [this] { return m_updater->update(); };
    dialogos.silentUpdateCheck = [this, &principal] {
        if (m_updater->update())
            principal.close();
    };

    // The patient window, created here once like the others, is relabelled too (campos.properties
    // renames its labels and, when it gives "cpf" a value, lifts the CPF mask):
    //     installRelabelling(m_pacientes, Relabelling::forInstallation(dados.settings()));
}

Windows::~Windows() = default;

} // namespace quelvara
