#include "app/windows.h"

#include "agenda/agenda_book.h"
#include "agenda/commitments.h"
#include "agenda/frm_agenda_diaria.h"
#include "agenda/frm_agenda_semanal.h"
#include "agenda/frm_agenda_telefonica.h"
#include "agenda/frm_compromissos.h"
#include "agenda/frm_configuracoes.h"
#include "agenda/frm_imprimir_agenda.h"
#include "agenda/frm_sessoes.h"
#include "chart/frm_odontograma.h"
#include "clinical/clinical_windows.h"
#include "clinical/frm_atestado.h"
#include "clinical/frm_bulario.h"
#include "clinical/frm_cid.h"
#include "clinical/frm_comparecimento.h"
#include "clinical/frm_contrato.h"
#include "clinical/frm_modelos.h"
#include "clinical/frm_receita.h"
#include "clinical/frm_relatorio_prontuario.h"
#include "clinical/frm_resultados_modelos.h"
#include "data/dm_dados.h"
#include "domain/clock.h"
#include "finance/due_accounts_window.h"
#include "finance/frm_caixas.h"
#include "finance/frm_carne_config.h"
#include "finance/frm_carnes.h"
#include "finance/frm_estoque.h"
#include "finance/frm_financeiro.h"
#include "finance/frm_fornecedores.h"
#include "finance/frm_orcamento.h"
#include "finance/frm_pagamento_fornecedores.h"
#include "finance/frm_periodo.h"
#include "finance/frm_plano_contas.h"
#include "finance/frm_promissoria.h"
#include "finance/frm_receber.h"
#include "finance/frm_recibo.h"
#include "finance/frm_servicos.h"
#include "finance/frm_servicos_gerais.h"
#include "finance/frm_tratamentos.h"
#include "mailing/appointment_reminders.h"
#include "mailing/frm_aniversariantes.h"
#include "mailing/frm_cartas.h"
#include "mailing/frm_configemail.h"
#include "mailing/frm_emails.h"
#include "mailing/frm_envelopes.h"
#include "mailing/frm_graficos.h"
#include "mailing/frm_imprimir_pacientes.h"
#include "patients/frm_convenios.h"
#include "patients/frm_pacientes.h"
#include "patients/patient_record_windows.h"
#include "system/backup_reminder.h"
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
#include "widgets/on_demand_windows.h"
#include "widgets/relabelling.h"

#include <QDialog>
#include <QPointer>
#include <QTimer>

namespace quelvara {

using E = MenuEntry;

Windows::Windows(TDmDados &dados, TDmDialogos &dialogos, DialogService &dialogs, TFrmPrincipal &principal)
    : m_dados(dados)
    , m_dialogos(dialogos)
    , m_principal(principal)
{
    // One line per window: its menu entry, who may open it, and the window itself.
    add(E::LogDeOperacoes, byModule(TFrmLog::Module), new TFrmLog(dados, dialogs, &principal));
    add(E::CadastroDeUsuarios, byModule(TFrmEspecialistas::Module), new TFrmEspecialistas(dados, dialogs, &principal));
    add(E::NiveisDeAcesso, byLevel(TFrmNiveis::RequiredLevel), new TFrmNiveis(dados, &principal));
    add(E::DadosDaClinica, byModule(TFrmDados::Module), new TFrmDados(dados, dialogs, &principal));
    auto *configuracoes = add(E::ParametrosAgendaDeConsultas, byModule(TFrmConfiguracoes::Module),
                              new TFrmConfiguracoes(dados, dialogs, &principal));
    add(E::ParametrosGerais, byModule(TFrmConfigAdministrativa::Module),
        new TFrmConfigAdministrativa(dados, dialogs, &principal));
    add(E::RelatorioPacientes, unguarded(), new TFrmImprimirPacientes(dados, dialogs, &principal));
    add(E::Aniversariantes, byModule(TFrmAniversariantes::Module), new TFrmAniversariantes(dados, dialogs, &principal));
    add(E::MalaDiretaCartas, byModule(TFrmCartas::Module), new TFrmCartas(dados, dialogs, &principal));
    add(E::MalaDiretaEmail, byModule(TFrmEmails::Module), new TFrmEmails(dados, dialogs, &principal));
    add(E::MalaDiretaEnvelopes, byModule(TFrmEnvelopes::Module), new TFrmEnvelopes(dados, dialogs, &principal));
    add(E::Graficos, byModule(TFrmGraficos::Module), new TFrmGraficos(dados, dialogs, &principal));
    add(E::ParametrosEmail, byModule(TFrmConfigemail::Module), new TFrmConfigemail(dados, dialogs, &principal));

    add(E::Compromissos, byModule(TFrmCompromissos::Module), new TFrmCompromissos(dados, dialogs, &principal));
    add(E::AgendaTelefonica, unguarded(), new TFrmAgendaTelefonica(dados, dialogs, &principal));
    auto *imprimirAgenda = add(E::RelatorioAgendaDeConsultas, unguarded(), new TFrmImprimirAgenda(dados, dialogs, &principal));
    // Money. The windows a budget's approval and the cash book open (treatments, contracts, the
    // period and commission reports) are set in their openers as they come; until then those
    // say that the feature is not yet available.
    auto *financeiro =
        add(E::Financeiro, byModule(finance::TFrmFinanceiro::Module), new finance::TFrmFinanceiro(dados, dialogs, &principal));
    // The period report (also "Relatório" > "Financeiro") and the commissions, from the cash book.
    auto *periodo = add(E::RelatorioFinanceiro, unguarded(), new finance::TFrmFinanceiroPeriodo(dados, dialogs, &principal));
    auto *comissoes = new finance::TFrmComissoes(dados, dialogs, &principal);
    financeiro->openers().periodReport = [periodo] { periodo->exec(); };
    financeiro->openers().commissionReport = [comissoes] { comissoes->exec(); };
    // Receivables, suppliers and their bills, and the stock of materials; the due-date notice
    // (TmContas, once after the start of the day) lists the due receivables and bills.
    add(E::ContasAReceber, byModule(finance::TFrmReceber::Module), new finance::TFrmReceber(dados, dialogs, &principal));
    add(E::FornecedoresCadastro, byModule(finance::TFrmFornecedores::Module),
        new finance::TFrmFornecedores(dados, dialogs, &principal));
    add(E::TabelaCategoriasFornecedores, byModule(finance::TFrmCategoriasFornecedores::Module),
        new finance::TFrmCategoriasFornecedores(dados, dialogs, &principal));
    add(E::FornecedoresPagamentos, byModule(finance::TFrmPagamentoFornecedores::Module),
        new finance::TFrmPagamentoFornecedores(dados, dialogs, &principal));
    add(E::EstoqueMateriais, byModule(finance::TFrmMateriais::Module), new finance::TFrmMateriais(dados, dialogs, &principal));
    add(E::EstoqueRetiradas, byModule(finance::TFrmEstoque::Module), new finance::TFrmEstoque(dados, dialogs, &principal));
    add(E::RelatorioEstoqueRetiradas, byModule(finance::TFrmRelEstoque::Module),
        new finance::TFrmRelEstoque(dados, dialogs, &principal));
    add(E::RelatorioMateriaisEmBaixa, byModule(finance::TFrmBaixa::Module), new finance::TFrmBaixa(dados, dialogs, &principal));
    auto *dueNotice = new finance::DueAccountsWindow(&principal);
    auto *dueAlert = new finance::DueAccountsAlert(dados, *dueNotice, &principal);
    dialogos.dueAccountsAlert = [dueAlert] { dueAlert->start(); };
    add(E::Recibo, byModule(finance::TFrmRecibo::Module), new finance::TFrmRecibo(dados, dialogs, &principal));
    auto *orcamentos =
        add(E::Orcamentos, byModule(finance::TFrmOrcamento::Module), new finance::TFrmOrcamento(dados, dialogs, &principal));
    // The contract a budget's approval makes opens in its own contract window.
    orcamentos->openers().contract = [&dados, &dialogos, &dialogs, orcamentos](qlonglong contract) {
        showContract(dados, dialogos, dialogs, contract, orcamentos);
    };
    // Treatments, with their instalment window; a budget's approval opens the treatment it made.
    auto *tratamentos =
        add(E::Tratamentos, byModule(finance::TFrmTratamentos::Module), new finance::TFrmTratamentos(dados, dialogs, &principal));
    applyGuard(tratamentos->carnes(), byModule(finance::TFrmCarnes::Module));
    orcamentos->openers().treatment = [tratamentos](qlonglong treatment) {
        tratamentos->showTreatment(treatment);
        tratamentos->exec();
    };
    add(E::NotasPromissorias, byModule(finance::TFrmPromissoria::Module),
        new finance::TFrmPromissoria(dados, dialogs, &principal));
    add(E::RelatorioParcelas, byModule(finance::TFrmRelCarnes::Module), new finance::TFrmRelCarnes(dados, dialogs, &principal));
    add(E::ParametrosCarne, byModule(finance::TFrmCfgCarnes::Module), new finance::TFrmCfgCarnes(dados, dialogs, &principal));
    add(E::TabelaCaixas, unguarded(), new finance::TFrmCaixas(dados, dialogs, &principal));
    add(E::TabelaServicos, byModule(finance::TFrmServicosGerais::Module),
        new finance::TFrmServicosGerais(dados, dialogs, &principal));
    // The dental chart's services: kept from the menu, and from the chart (see the patient window below).
    add(E::TabelaServicosOdontograma, byModule(finance::TFrmServicos::Module),
        new finance::TFrmServicos(dados, dialogs, &principal));
    add(E::TabelaPlanoDeContas, byModule(finance::TFrmPlanoContas::Module),
        new finance::TFrmPlanoContas(dados, dialogs, &principal));

    add(E::ImportacaoExportacao, byModule(TFrmImportacao::Module), new TFrmImportacao(dados, dialogs, &principal));

    // Reminders of tomorrow's appointments by e-mail, when the clinic has switched them on.
    new AppointmentReminders(dados, &principal);

    // The commitments' reminder, every minute from login (TmLembrete).
    QPointer<CommitmentReminder> lembrete = new CommitmentReminder(dados, dialogs, &principal);
    dialogos.reminderCheck = [lembrete] {
        if (lembrete)
            lembrete->check();
    };

    // Backup and restore: the backup runs in its console while the program goes on; a restore
    // that succeeds ends the program.
    m_backup = new TFrmBackup(dados, dialogs, &principal);
    m_restore = std::make_unique<RestauraBackup>(dados, dialogs, principal.processingLabel(), &principal,
                                                 [&principal] { principal.close(); });
    principal.setOpener(E::GerarBackup, [this] { m_backup->gerarBackup(); });
    principal.setOpener(E::RestaurarBackup, [this] { m_restore->restaurarBackup(); });
    // At login, the last backup's outcome for those allowed to make backups.
    QObject::connect(&principal, &TFrmPrincipal::startOfDayFinished, &principal,
                     [&dados, &dialogs] { BackupReminder(dados, dialogs).atLogin(); });

    // The update check: silently from the start-of-day routine and from TmControla, on demand
    // from "Atualizações"; an update that starts ends the program.
    m_updater = new Updater(dados, dialogs, principal, &principal);
    m_updater->endProgram = [&principal] { principal.close(); };
    principal.setOpener(E::Atualizacoes, [this] { m_updater->atualizacoes(); });
    principal.silentUpdateCheck = [this] { return m_updater->update(); };
    dialogos.silentUpdateCheck = [this, &principal] {
        if (m_updater->update())
            principal.close();
    };

    // The clinic's documents: prescriptions (with the drug reference), certificates and disease
    // codes, attendance declarations, contracts and their templates, the clinical record's report
    // and the exam result templates.
    auto *receitas = add(E::Receitas, byModule(TFrmReceita::Module), new TFrmReceita(dados, dialogs, &principal));
    auto *bulario = add(E::Bulario, unguarded(), new TFrmBulario(dados.settings(), &principal));
    receitas->openDrugReference = [bulario] { bulario->exec(); };
    auto *atestados = add(E::Atestados, byModule(TFrmAtestado::Module), new TFrmAtestado(dados, dialogs, &principal));
    add(E::DeclaracaoDeComparecimento, unguarded(), new TFrmComparecimento(dados, dialogs, &principal));
    add(E::Contratos, byModule(TFrmContrato::Module), new TFrmContrato(dados, dialogs, &principal));
    add(E::Prontuarios, byModule(TFrmRelatorioProntuario::Module), new TFrmRelatorioProntuario(dados, dialogs, &principal));
    add(E::TabelaCid, byModule(TFrmCid::Module), new TFrmCid(dados, dialogs, &principal));
    add(E::ModelosContratos, byModule(TFrmModelos::Module), new TFrmModelos(dados, dialogs, &principal));
    add(E::ModelosResultadosDeExames, unguarded(), new TFrmResultadosModelos(dados, dialogs, &principal));

    add(E::TabelaConvenios, byModule(TFrmConvenios::Module), new TFrmConvenios(dados, dialogs, &principal));

    // The patient window: each of its three entries chooses its list first; the window gives the
    // patients back unfiltered when it closes. It is relabelled too: campos.properties renames its
    // labels and, when it gives "cpf" a value, lifts the CPF mask. Its buttons to the clinical
    // record, sessions, barcode card, prescriptions, certificates and camera open their windows
    // through pacientes->openers() as those windows come.
    auto *pacientes = new TFrmPacientes(dados, dialogos, dialogs, &principal);
    applyGuard(pacientes, byModule(TFrmPacientes::Module));
    open(E::PacientesAtivos, pacientes, [pacientes] { pacientes->chooseList(PatientList::Active); });
    open(E::PacientesInativos, pacientes, [pacientes] { pacientes->chooseList(PatientList::Inactive); });
    open(E::PacientesPendentes, pacientes, [pacientes] { pacientes->chooseList(PatientList::Pending); });
    installRelabelling(pacientes, Relabelling::forInstallation(dados.settings()));
    auto *records = new PatientRecordWindows(dados, dialogs, &principal);
    // The chart's "Lista de Serviços": made for each use over the chart, relabelled, guarded.
    records->chart()->openServiceList = [this, &dados, &dialogs, records] {
        const auto list = createOnDemand<finance::TFrmServicos>(Relabelling::forInstallation(dados.settings()), dados, dialogs,
                                                                records->chart());
        applyGuard(list.get(), byModule(finance::TFrmServicos::Module));
        list->exec();
    };
    pacientes->openers().codigoBarras = [records](qlonglong patient) { records->codigoBarras(patient); };
    pacientes->openers().webcam = [records](qlonglong patient) { records->webcam(patient); };
    pacientes->openers().prontuario = [&dados, &dialogos, &dialogs, pacientes, records](qlonglong patient) {
        showClinicalRecord(dados, dialogos, dialogs, patient, pacientes, [records](qlonglong p) { records->odontograma(p); });
    };
    pacientes->openers().receita = [receitas](qlonglong patient) { receitas->execOnPatient(patient); };
    pacientes->openers().atestado = [atestados](qlonglong patient) { atestados->execOnPatient(patient); };
    pacientes->openers().tratamentos = [tratamentos](qlonglong patient) {
        tratamentos->execOnPatient(patient, finance::TFrmTratamentos::PatientOpening::Treatment);
    };
    pacientes->openers().carnes = [tratamentos](qlonglong patient) {
        tratamentos->execOnPatient(patient, finance::TFrmTratamentos::PatientOpening::Booklets);
    };
    pacientes->openers().sessoes = [&dados, &dialogs, pacientes](qlonglong patient) {
        abrirSessoes(dados, dialogs, patient, pacientes);
    };

    // The agenda windows come from their timers, as soon as the menu that chose them (or F3) is done.
    m_agendaBook = std::make_unique<AgendaBook>(dados, dialogs);
    auto *diaria = addByTimer(E::AgendaDiaria, byModule(TFrmAgendaDiaria::Module),
                              new TFrmAgendaDiaria(*m_agendaBook, dialogos, &principal), dialogos.AbreAgenda);
    auto *semanal = addByTimer(E::AgendaSemanal, byModule(TFrmAgendaSemanal::Module),
                               new TFrmAgendaSemanal(*m_agendaBook, dialogos, &principal), dialogos.AbreAgendaSemanal);
    for (AgendaWindow *agenda : std::initializer_list<AgendaWindow *>{diaria, semanal}) {
        agenda->setSettingsOpener([configuracoes] { configuracoes->exec(); });
        agenda->setPatientWindowOpener([pacientes](const QString &name) { pacientes->execOnPatient(name); });
        agenda->setPeriodPrintWindow(imprimirAgenda);
    }

    for (MenuEntry entry : notYetAvailable())
        principal.setNotYetAvailable(entry);
    // Every entry opens something: a window above, the main window's own action, or the notice.
    for (MenuEntry entry : principal.unwiredEntries())
        principal.wiringError(QStringLiteral("\"%1\" has no window and is not listed as not yet available").arg(menuPath(entry)));
}

Windows::~Windows() = default;

const QList<MenuEntry> &Windows::actions()
{
    static const QList<MenuEntry> entries{E::GerarBackup, E::RestaurarBackup, E::Atualizacoes};
    return entries;
}

const QList<MenuEntry> &Windows::notYetAvailable()
{
    // Adding a window above takes its entry off this list (an entry on both is refused at start).
    static const QList<MenuEntry> entries{
        // Every entry has its window now; an entry added to the menu before its window goes here.
    };
    return entries;
}

void Windows::open(MenuEntry entry, QDialog *window, std::function<void()> prepare)
{
    m_windows.insert(entry, window);
    m_principal.setOpener(entry, [window, prepare = std::move(prepare)] {
        if (prepare)
            prepare();
        window->exec(); // modal: back to the menu when it closes
    });
}

void Windows::openByTimer(MenuEntry entry, QDialog *window, QTimer &timer)
{
    m_windows.insert(entry, window);
    m_principal.setOpener(entry, [&timer] { timer.start(); });
    QObject::connect(&timer, &QTimer::timeout, window, [window, &timer] {
        timer.stop();
        window->exec();
    });
}

void Windows::applyGuard(QDialog *window, const Guard &guard)
{
    if (!guard.module.isEmpty())
        guardWindow(window, guard.module, m_dados, m_dialogos);
    else if (guard.level > 0)
        guardWindowByLevel(window, guard.level, m_dados, m_dialogos);
}

} // namespace quelvara
