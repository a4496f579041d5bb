#pragma once
// TFrmRecibo, "Emissão de Recibo": numbered receipts — who paid, what for, how much, when,
// optionally for which patient and issued by which specialist — printed on A4 with the amount
// in words.
#include "finance/finance_reports.h"
#include "finance/printing.h"

#include <QDialog>

class QComboBox;
class QGroupBox;
class QLineEdit;

namespace quelvara {
class CurrencyEdit;
class DialogService;
class FieldBinding;
class TDmDados;
} // namespace quelvara

namespace quelvara::finance {

class TFrmRecibo : public QDialog {
    Q_OBJECT
public:
    TFrmRecibo(TDmDados &dados, DialogService &dialogs, QWidget *parent = nullptr);
    static constexpr auto Module = "recibo";

    ReportOutputs &outputs() { return m_outputs; }
    // The current receipt as it prints (the amount in words in brackets, the issuer block only
    // when a specialist is chosen); shows extenso's message for an amount out of its range.
    ReceiptPrint printData();

public Q_SLOTS:
    void novo();
    void salvar();
    void editar();
    void cancelar();
    void excluir();
    void imprimir();
    void atualizar();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    // The window's parts, built in reading order.
    QGroupBox *dataBox();
    QGroupBox *searchBox();
    bool checkTyped();

    TDmDados &m_dados;
    DialogService &m_dialogs;
    ReportOutputs m_outputs = ReportOutputs::standard();
    FieldBinding *m_binding;
    CurrencyEdit *m_value;
    QLineEdit *m_date;
    QComboBox *m_specialist;
};

} // namespace quelvara::finance
