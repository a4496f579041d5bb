/*
 * Opens the clinical record and contract windows as on-demand windows. Each is created relabelled
 * for the installation, guarded under its module's name and run modally.
 */
#include "clinical/clinical_windows.h"

#include "clinical/frm_contrato.h"
#include "clinical/frm_prontuario.h"
#include "data/dm_dados.h"
#include "widgets/access_control.h"
#include "widgets/on_demand_windows.h"

namespace quelvara {

void showClinicalRecord(TDmDados &dados, TDmDialogos &dialogos, DialogService &dialogs, qlonglong patient, QWidget *parent,
                        const std::function<void(qlonglong patient)> &openChart)
{
    TableObject &exams = dados.TblExames();
    // The exams are narrowed before the window is created, so it opens on this patient's exams
    // only.
    exams.setFilter(Filter::equals(QStringLiteral("Paciente"), patient));
    {
        auto window =
            createOnDemand<TFrmProntuario>(Relabelling::forInstallation(dados.settings()), dados, dialogs, patient, parent);
        guardWindow(window.get(), QString::fromUtf8(TFrmProntuario::Module), dados, dialogos);
        window->openChart = openChart;
        window->exec();
    }
    // The filter is cleared however the window was closed, so other users of the exams table see
    // every row again.
    exams.clearFilter();
}

void showContract(TDmDados &dados, TDmDialogos &dialogos, DialogService &dialogs, qlonglong contract, QWidget *parent)
{
    auto window = createOnDemand<TFrmContrato>(Relabelling::forInstallation(dados.settings()), dados, dialogs, parent);
    guardWindow(window.get(), QString::fromUtf8(TFrmContrato::Module), dados, dialogos);
    window->execOnContract(contract);
}

} // namespace quelvara
