#pragma once
// TFrmOrcamento, "Orçamento": a patient's budget — services of the price list with quantities,
// discount, down payment and instalments — kept in step with its lines, printed, and approved
// into a treatment and, on request, a contract.
#include "finance/budget.h"
#include "finance/finance_openers.h"
#include "finance/printing.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QHBoxLayout;
class QLineEdit;
class QTableView;

namespace quelvara {
class CurrencyEdit;
class DialogService;
class FieldBinding;
class TDmDados;
} // namespace quelvara

namespace quelvara::finance {

class LookupEdit;

class TFrmOrcamento : public QDialog {
    Q_OBJECT
public:
    TFrmOrcamento(TDmDados &dados, DialogService &dialogs, QWidget *parent = nullptr);
    static constexpr auto Module = "orçamento";

    FinanceOpeners &openers() { return m_openers; }
    ReportOutputs &outputs() { return m_outputs; }
    // The service chosen in "Serviço" (0: none).
    void chooseService(qlonglong code);
    // Makes the item list's row with this line code current (as a click in the grid does).
    bool chooseLine(qlonglong itemCode);

public Q_SLOTS:
    void novo();
    void salvar();
    void editar();
    void cancelar();
    void excluir();
    void imprimir();
    void atualizar();
    void adicionarServico();
    void remover();
    void alterarValor();
    void alterarQuantidade();
    void aprovar();
    // calcula
    void calcula();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    // The window's parts, built in reading order.
    QGroupBox *dataBox(QList<QWidget *> &gated);
    QGroupBox *valuesBox(QWidget *parent, QList<QWidget *> &gated);
    QGroupBox *servicesBox(QWidget *parent);
    QHBoxLayout *approvalRow(QWidget *parent);
    QGroupBox *searchBox();
    bool checkTyped();
    qlonglong currentLine() const;

    TDmDados &m_dados;
    DialogService &m_dialogs;
    Budget m_budget;
    FinanceOpeners m_openers;
    ReportOutputs m_outputs = ReportOutputs::standard();
    FieldBinding *m_binding;
    QList<CurrencyEdit *> m_amounts;
    QList<QLineEdit *> m_dates;
    QComboBox *m_specialist;
    LookupEdit *m_serviceList;
    QLineEdit *m_serviceCode;
    QTableView *m_lines;
    LookupEdit *m_searchPatient;
    QLineEdit *m_searchCode;
};

} // namespace quelvara::finance
