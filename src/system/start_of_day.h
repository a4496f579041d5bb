#pragma once
// The start-of-day routine's rules, apart from the main window: the cash-book tidy, the
// automatic management of active and pending patients, and unique patient names.
#include <QDate>
#include <QString>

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
    // Every patient inactive, then active again those with an appointment in the last
    // config.Inativos days or registered in the last 30 days; pending those with an instalment
    // due config.Pendentes days ago or earlier (paid or not). One transaction: a failure shows
    // the database's message and leaves every patient as it was. Each patient changed gets its
    // audit line, as a save through the patients table would write. False on failure.
    bool managePatients();
    // One patient per repeated name (the last in name order) gets " - cpf:" and its CPF added,
    // saved through the patients table. Stops silently at the first failure.
    void makeNamesUnique();
    // The background picture named in configuracoes.Papel.
    QString wallpaperPath();

private:
    TDmDados &m_dados;
    DialogService &m_dialogs;
};

} // namespace quelvara
