#pragma once
// TFrmCfgCarnes, "Instruções de Pagamento - Carnê": the payment instructions printed on every
// booklet coupon (the one row of carne_cfg), and TFrmRelCarnes, "Relatório Parcelas": the
// instalments of every treatment by due date and payment state, with their totals.
#include "finance/printing.h"

#include <QDialog>

class QLineEdit;
class QRadioButton;
class QTextEdit;

namespace quelvara {
class DialogService;
class TDmDados;
} // namespace quelvara

namespace quelvara::finance {

class TFrmCfgCarnes : public QDialog {
    Q_OBJECT
public:
    TFrmCfgCarnes(TDmDados &dados, DialogService &dialogs, QWidget *parent = nullptr);
    // The booklet's own module guards its instructions.
    static constexpr auto Module = "parcelamento/carnês";
    QTextEdit *editor() const { return m_editor; }

public Q_SLOTS:
    void salvar();

protected:
    void showEvent(QShowEvent *event) override;

private:
    TDmDados &m_dados;
    DialogService &m_dialogs;
    QTextEdit *m_editor;
};

class TFrmRelCarnes : public QDialog {
    Q_OBJECT
public:
    TFrmRelCarnes(TDmDados &dados, DialogService &dialogs, QWidget *parent = nullptr);
    static constexpr auto Module = "parcelamento/carnês";
    ReportOutputs &outputs() { return m_outputs; }
    enum class State { Todos, Pago, NaoPago };
    void setQuery(const QString &from, const QString &to, State state);

public Q_SLOTS:
    void gerarRelatorio();
    void limpar();

protected:
    void hideEvent(QHideEvent *event) override;

private:
    TDmDados &m_dados;
    DialogService &m_dialogs;
    ReportOutputs m_outputs = ReportOutputs::standard();
    QLineEdit *m_from;
    QLineEdit *m_to;
    QRadioButton *m_all;
    QRadioButton *m_paid;
    QRadioButton *m_open;
};

} // namespace quelvara::finance
