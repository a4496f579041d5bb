/*
 * Reads the settings and config tables of the data module and turns them into a PatientUpkeepPlan.
 * It hands each plan to a new PatientUpkeep on the data module's runner. Only the flag step's
 * failures reach the user, through report.
 */
#include "system/start_of_day.h"

#include "data/dm_dados.h"
#include "domain/clock.h"
#include "widgets/dialog_service.h"

namespace quelvara {

StartOfDay::StartOfDay(TDmDados &dados, DialogService &dialogs)
    : m_dados(dados)
    , m_dialogs(dialogs)
{
}

void StartOfDay::tidyCashBook()
{
    // Runs on the data module's own runner, outside PatientUpkeep's lock and transactions.
    m_dados.runner().run(QStringLiteral("delete from financeiro where caixa is null or caixa = 0"));
}

bool StartOfDay::managementOn()
{
    TableObject &settings = m_dados.TblConfiguracoes();
    // A failed refresh counts as management off, so the flag step is skipped rather than run on
    // stale settings.
    return settings.refresh() && settings.value(QStringLiteral("ManipulaInativos")).toInt() == 1;
}

QString StartOfDay::wallpaperPath()
{
    TableObject &settings = m_dados.TblConfiguracoes();
    return settings.refresh() ? settings.text(QStringLiteral("Papel")) : QString();
}

PatientUpkeepPlan StartOfDay::patientPlan()
{
    PatientUpkeepPlan plan;
    plan.manage = managementOn();
    TableObject &config = m_dados.TblConfig();
    config.refresh(); // as set now, also by another station
    const QDate today = m_dados.clock().today();
    // Inativos 90 moves the boundary 90 days back; a missing or non-numeric value converts to 0
    // and leaves the boundary at today.
    plan.recentAppointments = today.addDays(-config.value(QStringLiteral("Inativos")).toInt());
    plan.recentlyRegistered = today.addDays(-30);
    plan.overdue = today.addDays(-config.value(QStringLiteral("Pendentes")).toInt());
    plan.user = m_dados.session().CurrentUserName;
    plan.auditLines = AuditLog::insertLinesSelect(m_dados.TblPacientes()).value_or(QString());
    plan.clock = &m_dados.clock();
    return plan;
}

void StartOfDay::report(const PatientUpkeepResult &result)
{
    if (!result.ok)
        m_dialogs.error(QString::fromUtf8(ApplicationTitle), result.error);
}

bool StartOfDay::managePatients()
{
    // Each call builds a fresh plan, so settings changed between steps are picked up.
    const PatientUpkeepResult result = PatientUpkeep(m_dados.runner()).manage(patientPlan());
    report(result);
    return result.ok;
}

void StartOfDay::makeNamesUnique()
{
    // The result is dropped, so a failure of the names step shows no message.
    PatientUpkeep(m_dados.runner()).makeNamesUnique(patientPlan());
}

} // namespace quelvara
