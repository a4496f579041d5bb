#pragma once
// TFrmFinanceiro, "Financeiro": one cash register's entries for one day, booked, changed and
// deleted here; the day's, previous day's, month's and previous month's balances; the
// commission from an amount ("%") and its split between specialists ("÷"); the day's movement
// report and the receipts of an entry.
#include "finance/cash_book.h"
#include "finance/finance_openers.h"
#include "finance/printing.h"

#include <QDialog>

class QButtonGroup;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QVBoxLayout;

namespace quelvara {
class CurrencyEdit;
class DataGridModel;
class DialogService;
class FieldBinding;
class TDmDados;
} // namespace quelvara

namespace quelvara::finance {

class LookupEdit;

class TFrmFinanceiro : public QDialog {
    Q_OBJECT
public:
    TFrmFinanceiro(TDmDados &dados, DialogService &dialogs, QWidget *parent = nullptr);
    static constexpr auto Module = "financeiro";

    FinanceOpeners &openers() { return m_openers; }
    ReportOutputs &outputs() { return m_outputs; }

    qlonglong chosenRegister() const;
    QDate chosenDate() const;
    // Chooses a register (by code) or a day as the user does: the view and balances follow.
    bool chooseRegister(qlonglong code);
    void chooseDate(const QDate &date);
    // The amount labels: "LbEntradasDia", "LbSaidasDia", "LbTotalDia", "LbAnteriorDia",
    // "LbEntradasMes", "LbSaidasMes", "LbTotalMes", "LbAnteriorMes".
    QString amountText(const QString &labelName) const;

public Q_SLOTS:
    void novo();
    void salvar();
    void editar();
    void cancelar();
    void excluir();
    void atualizar();
    void porcentagem();
    void dividir();
    void imprimirMovimentoDiario();
    void imprimirMovimentoPeriodo();
    void imprimirComissoes();
    void emitirReciboA4();
    void emitirRecibo40Colunas();
    // Calculavalores: the balances of the view.
    void calculaValores();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The window's parts, built in reading order.
    QGroupBox *registerBox();
    QGroupBox *dayBox();
    QGroupBox *dataBox();
    QGroupBox *entriesBox();
    QVBoxLayout *printButtons();
    QGroupBox *summaryBox(const QString &title, const QString &suffix);
    void applyView();
    bool checkTyped();
    void completeAccount();
    std::optional<EntryReceipt> currentEntryReceipt();

    TDmDados &m_dados;
    DialogService &m_dialogs;
    CashBook m_cashBook;
    FinanceOpeners m_openers;
    ReportOutputs m_outputs = ReportOutputs::standard();
    FieldBinding *m_binding;
    QComboBox *m_register;
    QDateEdit *m_date;
    QLineEdit *m_description;
    CurrencyEdit *m_value;
    QButtonGroup *m_direction;
    QComboBox *m_specialist;
    LookupEdit *m_patient;
    CurrencyEdit *m_commission;
    QComboBox *m_paymentForm;
    QTableView *m_grid;
    DataGridModel *m_model;
    bool m_showing = false;
};

} // namespace quelvara::finance
