#pragma once
// The clinical windows that other windows open on a patient or a contract, as on-demand windows
// (created for one use, relabelled with campos.properties, guarded like their menu entries): for
// the program to hand to the patient window and the budget window.
#include <QtGlobal>

#include <functional>

class QWidget;

namespace quelvara {

class DialogService;
class TDmDados;
class TDmDialogos;

// The patient's clinical record, with the exams narrowed to the patient while it is open.
void showClinicalRecord(TDmDados &dados, TDmDialogos &dialogos, DialogService &dialogs, qlonglong patient, QWidget *parent,
                        const std::function<void(qlonglong patient)> &openChart = {});

// The contract window on the contract with that code (made from an approved budget).
void showContract(TDmDados &dados, TDmDialogos &dialogos, DialogService &dialogs, qlonglong contract, QWidget *parent);

} // namespace quelvara
