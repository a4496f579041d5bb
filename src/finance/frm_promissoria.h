#pragma once
// TFrmPromissoria, "Nota Promissória": promissory notes with their amount and due date in words,
// series made from one note (by a fixed day of the month or an interval of days), a filter and
// the deletion of every note it shows, and the printed notes.
#include "finance/printing.h"
#include "finance/promissory_notes.h"

#include <QDialog>

class QButtonGroup;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QTextEdit;

namespace quelvara {
class CurrencyEdit;
class DialogService;
class FieldBinding;
class TDmDados;
} // namespace quelvara

namespace quelvara::finance {

class LookupEdit;

class TFrmPromissoria : public QDialog {
    Q_OBJECT
public:
    TFrmPromissoria(TDmDados &dados, DialogService &dialogs, QWidget *parent = nullptr);
    static constexpr auto Module = "nota promissória";

    ReportOutputs &outputs() { return m_outputs; }
    // The filter boxes: "Pago" ("", "Sim", "Não"), "Vencimento inicial", "Vencimento final".
    void setFilterInputs(const QString &paid, const QString &from, const QString &to);
    QString paidText() const;
    LookupEdit *payeePatient() const { return m_patient; }

public Q_SLOTS:
    void novo();
    void salvar();
    void editar();
    void cancelar();
    void excluir();
    void imprimir();
    void atualizar();
    void filtrar();
    void limpar();
    void excluirTodas();
    void gerarSerie();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    // The window's parts, built in reading order.
    QGroupBox *dataBox(QList<QWidget *> &gated);
    QGroupBox *payeeBox(QWidget *parent, QList<QWidget *> &gated);
    QGroupBox *searchBox();
    QGroupBox *filterBox(QWidget *parent);
    bool checkTyped();
    void refreshPayee();
    Filter currentFilter() const;

    TDmDados &m_dados;
    DialogService &m_dialogs;
    PromissoryNotes m_notes;
    ReportOutputs m_outputs = ReportOutputs::standard();
    FieldBinding *m_binding;
    CurrencyEdit *m_value;
    QList<QLineEdit *> m_dates;
    QLineEdit *m_document;
    QRadioButton *m_cpf;
    QButtonGroup *m_payeeKind;
    LookupEdit *m_patient;
    QTextEdit *m_description;
    QLabel *m_paid;
    QComboBox *m_filterPaid;
    QLineEdit *m_filterFrom;
    QLineEdit *m_filterTo;
};

} // namespace quelvara::finance
