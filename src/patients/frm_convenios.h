#pragma once
// TFrmConvenios, "Convênios": the health-insurance plans the clinic works with, and for each plan
// its procedures with the value the plan pays ("Índices e Valores").
#include "reports/report_layout.h"

#include <QDialog>
#include <functional>

class QComboBox;
class QGroupBox;
class QLineEdit;
class QTableView;

namespace quelvara {

class DialogService;
class FieldBinding;
class RecordToolbar;
class TDmDados;

class TFrmConvenios : public QDialog {
    Q_OBJECT
public:
    TFrmConvenios(TDmDados &dados, DialogService &dialogs, QWidget *parent = nullptr);
    static constexpr auto Module = "cadastro de convênios";

    // Shows the printed plan list; the default is the print preview.
    std::function<void(const ReportLayout &)> preview;

    RecordToolbar *toolbar() const { return m_toolbar; }
    RecordToolbar *procedureToolbar() const { return m_procedures; }
    QLineEdit *edit(const QString &field) const;
    QComboBox *chooser() const { return m_chooser; }
    QTableView *procedureGrid() const { return m_grid; }

public Q_SLOTS:
    // Shows the procedures of the current plan.
    void refreshProcedures();
    void imprimir();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void reject() override;

private:
    // The window's parts, built in reading order.
    RecordToolbar *buttonRow();
    QGroupBox *dataBox();
    QGroupBox *searchBox();
    QGroupBox *indicesBox();
    void loadChooser();
    // A plan being entered is saved before its procedures are touched; false when it stays unsaved.
    bool planSaved();
    bool savePlan();
    // A procedure being edited saved (a new one in the plan whose list it was typed into); false
    // when it stays unsaved.
    bool saveProcedure();

    TDmDados &m_dados;
    DialogService &m_dialogs;
    FieldBinding *m_binding;
    RecordToolbar *m_toolbar;
    RecordToolbar *m_procedures;
    QComboBox *m_chooser;
    QTableView *m_grid;
    qlonglong m_procedurePlan = 0; // the plan whose procedures the grid shows
};

} // namespace quelvara
