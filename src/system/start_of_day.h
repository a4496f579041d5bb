#pragma once
// The start-of-day routine's rules, apart from the main window: the cash-book tidy, the
// automatic management of active and pending patients, and unique patient names.
#include <QDate>
#include <QString>

#include "system/patient_upkeep.h"

namespace quelvara {

class DialogService;
class TDmDados;

class StartOfDay {
public:
    StartOfDay(TDmDados &dados, DialogService &dialogs);

    // "delete from financeiro where caixa is null or caixa = 0".
    void tidyCashBook();
    // configuracoes.ManipulaInativos = 1.
    bool managementOn();
    // What the patient steps need, read now on the data module (settings, dates, user, the
    // audit log's rule for TblPacientes): PatientUpkeep runs them on any connection.
    PatientUpkeepPlan patientPlan();
    // Shows the database's message of failed patient steps (the routine then stops there).
    void report(const PatientUpkeepResult &result);

    // Every patient inactive, then active again those with an appointment in the last
    // config.Inativos days or registered in the last 30 days; pending those with an instalment
    // due config.Pendentes days ago or earlier (paid or not). Only the patients whose flags
    // change are written, each with one audit line per changed flag. One transaction: a failure
    // shows the database's message and leaves every patient as it was. False on failure.
    bool managePatients();
    // One patient per repeated name (the last in name order) gets " - cpf:" and its CPF added,
    // with its audit line. A failure stops it silently.
    void makeNamesUnique();
    // The background picture named in configuracoes.Papel.
    QString wallpaperPath();

private:
    TDmDados &m_dados;
    DialogService &m_dialogs;
};

} // namespace quelvara
