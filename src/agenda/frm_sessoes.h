#pragma once
// TFrmSessoes, "Sessões": the treatment sessions of one patient — a numbered list of dates, edited
// in place — with the generation of a series at a fixed interval of days and the deletion of one
// session. Opened from the patient window for its current patient.
#include <QDialog>

class QLabel;
class QPushButton;
class QTableView;

namespace quelvara {

class DataGridModel;
class DialogService;
class TDmDados;

class TFrmSessoes : public QDialog {
    Q_OBJECT
public:
    TFrmSessoes(TDmDados &dados, DialogService &dialogs, QWidget *parent = nullptr);

    // Shows the patient's sessions modally (the sessions table restricted to the patient while
    // the window is open, given back its earlier restriction after).
    int openFor(qlonglong paciente);

    QTableView *grid() const { return m_grid; }
    QLabel *finalizadaLabel() const { return m_finalizada; }
    QPushButton *gerarButton() const { return m_gerar; }
    QPushButton *excluirButton() const { return m_excluir; }

public Q_SLOTS:
    // "Gerar Sessões"
    void gerarSessoes();
    // "Excluir"
    void excluir();

private:
    // "Sim" or "Não" for the session of a row of the grid.
    void mostraFinalizada(int row);

    TDmDados &m_dados;
    DialogService &m_dialogs;
    QTableView *m_grid;
    DataGridModel *m_model;
    QLabel *m_finalizada;
    QPushButton *m_gerar;
    QPushButton *m_excluir;
    qlonglong m_paciente = 0;
};

// The patient window's "Sessões": the sessions window, created for this one use and relabelled
// with campos.properties while shown.
void abrirSessoes(TDmDados &dados, DialogService &dialogs, qlonglong paciente, QWidget *parent);

} // namespace quelvara
