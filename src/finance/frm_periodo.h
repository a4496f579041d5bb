#pragma once
// TFrmFinanceiroPeriodo, "Impressão do Financeiro": a register's movement over a period, entry by
// entry ("Analítico") or summed by description and direction ("Sintético"); TFrmComissoes,
// "Impressão das Comissões": the specialists' commissions over a period.
#include "finance/printing.h"

#include <QDialog>

class QComboBox;
class QLineEdit;
class QRadioButton;

namespace quelvara {
class DialogService;
class TDmDados;
} // namespace quelvara

namespace quelvara::finance {

class LookupEdit;

// Prints on the station's default printer, without a preview.
void printAtOnce(const ReportDocument &document, QWidget *parent);

class TFrmFinanceiroPeriodo : public QDialog {
    Q_OBJECT
public:
    TFrmFinanceiroPeriodo(TDmDados &dados, DialogService &dialogs, QWidget *parent = nullptr);
    ReportOutputs &outputs() { return m_outputs; }
    std::function<void(const ReportDocument &, QWidget *)> printNow = printAtOnce;

public Q_SLOTS:
    void visualizar();
    void imprimir();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void run(bool preview);
    TDmDados &m_dados;
    DialogService &m_dialogs;
    QLineEdit *m_from;
    QLineEdit *m_to;
    QComboBox *m_register;
    QComboBox *m_paymentForm;
    QComboBox *m_specialist;
    LookupEdit *m_patient;
    QComboBox *m_direction;
    QRadioButton *m_analytic;
    QRadioButton *m_synthetic;
    ReportOutputs m_outputs = ReportOutputs::standard();
};

class TFrmComissoes : public QDialog {
    Q_OBJECT
public:
    TFrmComissoes(TDmDados &dados, DialogService &dialogs, QWidget *parent = nullptr);
    ReportOutputs &outputs() { return m_outputs; }
    std::function<void(const ReportDocument &, QWidget *)> printNow = printAtOnce;

public Q_SLOTS:
    void visualizar();
    void imprimir();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void run(bool preview);
    TDmDados &m_dados;
    DialogService &m_dialogs;
    QLineEdit *m_from;
    QLineEdit *m_to;
    QComboBox *m_specialist;
    LookupEdit *m_patient;
    QComboBox *m_register;
    ReportOutputs m_outputs = ReportOutputs::standard();
};

} // namespace quelvara::finance
