#pragma once
// TFrmReceber, "Contas a Receber": receivables generated as a monthly series, edited in the grid
// after "Novo" or "Editar", marked received, filtered and printed; the "Paciente/Nome" boxes
// complete a typed name from the patients.
#include "finance/printing.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QTableView;

namespace quelvara {
class DialogService;
class TDmDados;
} // namespace quelvara

namespace quelvara::finance {

class EditingRowGridModel;
class SeriesInputs;

class TFrmReceber : public QDialog {
    Q_OBJECT
public:
    static constexpr auto Module = "contas a receber";
    TFrmReceber(TDmDados &dados, DialogService &dialogs, QWidget *parent = nullptr);
    ReportOutputs &outputs() { return m_outputs; }
    QString paidText() const;

public Q_SLOTS:
    void gerar();
    void pagoReceber();
    void filtrar();
    void limpar();
    void imprimir();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void complete(QLineEdit *box);
    void showPaid();
    TDmDados &m_dados;
    DialogService &m_dialogs;
    QTableView *m_grid;
    EditingRowGridModel *m_model;
    QLabel *m_paid;
    SeriesInputs *m_series;
    QLineEdit *m_description;
    QLineEdit *m_name;
    QComboBox *m_kind;
    QComboBox *m_specialist;
    QLineEdit *m_from;
    QLineEdit *m_to;
    QLineEdit *m_filterName;
    QCheckBox *m_filterPaid;
    QCheckBox *m_filterUnpaid;
    QComboBox *m_filterKind;
    QComboBox *m_filterSpecialist;
    ReportOutputs m_outputs = ReportOutputs::standard();
};

} // namespace quelvara::finance
