#pragma once
// TFrmPagamentoFornecedores, "Pagamento de Fornecedores": bills generated as a monthly series, the
// reminder flag, the payment (booked as money out in the cash book in the same transaction when
// the user asks), the filter of the list and its printout.
#include "finance/printing.h"

#include <QDialog>
#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QTableView;

namespace quelvara {
class DataGridModel;
class DialogService;
class TDmDados;
} // namespace quelvara

namespace quelvara::finance {

class SeriesInputs;

class TFrmPagamentoFornecedores : public QDialog {
    Q_OBJECT
public:
    static constexpr auto Module = "pagamento de fornecedores";
    TFrmPagamentoFornecedores(TDmDados &dados, DialogService &dialogs, QWidget *parent = nullptr);
    ReportOutputs &outputs() { return m_outputs; }
    // The register the cash-book entry of a payment goes to (the choice dialog; tests set it).
    std::function<std::optional<qlonglong>()> chooseRegister;

public Q_SLOTS:
    void gerar();
    void excluir();
    void paga();
    void aviso();
    void imprimir();
    void filtrar();
    void limpar();

protected:
    void showEvent(QShowEvent *event) override;

private:
    qlonglong currentBill() const;
    void reread();
    void showPaid();
    TDmDados &m_dados;
    DialogService &m_dialogs;
    SeriesInputs *m_series;
    QComboBox *m_supplier;
    QLineEdit *m_description;
    QCheckBox *m_reminder;
    QTableView *m_grid;
    DataGridModel *m_model;
    QLabel *m_paid;
    QLineEdit *m_from;
    QLineEdit *m_to;
    QComboBox *m_filterSupplier;
    QCheckBox *m_filterPaid;
    QCheckBox *m_filterUnpaid;
    ReportOutputs m_outputs = ReportOutputs::standard();
};

} // namespace quelvara::finance
