#include "app/windows.h"

#include "agenda/agenda_book.h"
#include "agenda/frm_agenda_diaria.h"
#include "agenda/frm_agenda_semanal.h"
#include "agenda/frm_configuracoes.h"
#include "system/frm_config_administrativa.h"
#include "system/frm_dados.h"
#include "system/frm_especialistas.h"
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
    , m_agendaBook(std::make_unique<AgendaBook>(dados, dialogs))
    , m_agendaDiaria(new TFrmAgendaDiaria(*m_agendaBook, dialogos, &principal))
    , m_agendaSemanal(new TFrmAgendaSemanal(*m_agendaBook, dialogos, &principal))
{
    guardWindow(m_log, QString::fromUtf8(TFrmLog::Module), dados, dialogos);
    guardWindow(m_especialistas, QString::fromUtf8(TFrmEspecialistas::Module), dados, dialogos);
    guardWindowByLevel(m_niveis, TFrmNiveis::RequiredLevel, dados, dialogos);
    guardWindow(m_dadosClinica, QString::fromUtf8(TFrmDados::Module), dados, dialogos);
    guardWindow(m_configuracoes, QString::fromUtf8(TFrmConfiguracoes::Module), dados, dialogos);
    guardWindow(m_configAdministrativa, QString::fromUtf8(TFrmConfigAdministrativa::Module), dados, dialogos);
    guardWindow(m_agendaDiaria, QString::fromUtf8(TFrmAgendaDiaria::Module), dados, dialogos);
    guardWindow(m_agendaSemanal, QString::fromUtf8(TFrmAgendaSemanal::Module), dados, dialogos);

    registerModal(principal, QStringLiteral("Ajuda/Log de Operações"), *m_log);
    registerModal(principal, QStringLiteral("Configurações/Usuários/Cadastro de Usuários e Especialistas (login)"),
                  *m_especialistas);
    registerModal(principal, QStringLiteral("Configurações/Usuários/Níveis de Acesso (Permissões)"), *m_niveis);
    registerModal(principal, QStringLiteral("Configurações/Dados da Clínica"), *m_dadosClinica);
    registerModal(principal, QStringLiteral("Configurações/Parâmetros/Agenda de Consultas"), *m_configuracoes);
    registerModal(principal, QStringLiteral("Configurações/Parâmetros/Gerais"), *m_configAdministrativa);

    // The agenda windows open from their timers, started by the menu (and F3): the menu closes
    // first, then the window comes.
    principal.setOpener(QStringLiteral("Arquivo/Agenda de Consultas/Diária"), [&dialogos] { dialogos.AbreAgenda.start(); });
    principal.setOpener(QStringLiteral("Arquivo/Agenda de Consultas/Semanal"), [&dialogos] { dialogos.AbreAgendaSemanal.start(); });
    QObject::connect(&dialogos.AbreAgenda, &QTimer::timeout, m_agendaDiaria, [this, &dialogos] {
        dialogos.AbreAgenda.stop();
        m_agendaDiaria->exec();
    });
    QObject::connect(&dialogos.AbreAgendaSemanal, &QTimer::timeout, m_agendaSemanal, [this, &dialogos] {
        dialogos.AbreAgendaSemanal.stop();
        m_agendaSemanal->exec();
    });
    for (AgendaWindow *agenda : std::initializer_list<AgendaWindow *>{m_agendaDiaria, m_agendaSemanal})
        agenda->setSettingsOpener([this] { m_configuracoes->exec(); });

    // The patient window, created here once like the others, is relabelled too (campos.properties
    // renames its labels and, when it gives "cpf" a value, lifts the CPF mask):
    //     installRelabelling(m_pacientes, Relabelling::forInstallation(dados.settings()));
}

Windows::~Windows() = default;

} // namespace quelvara
