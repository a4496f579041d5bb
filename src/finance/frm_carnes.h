#pragma once
// TFrmCarnes, "Parcelamento / Carnês": the instalments of one treatment — a monthly series made
// by "Gerar", deleted or paid one by one, printed as a booklet — and the payment of any
// treatment's instalment by the barcode of its coupon.
#include "finance/instalments.h"
#include "finance/printing.h"

#include <QDialog>
#include <functional>
#include <optional>

class QGroupBox;
class QLabel;
class QLineEdit;
class QTableView;

namespace quelvara {
class CurrencyEdit;
class DialogService;
class TDmDados;
} // namespace quelvara

namespace quelvara::finance {

class TFrmCarnes : public QDialog {
    Q_OBJECT
public:
    TFrmCarnes(TDmDados &dados, DialogService &dialogs, QWidget *parent = nullptr);
    static constexpr auto Module = "parcelamento/carnês";

    ReportOutputs &outputs() { return m_outputs; }
    // The cash-register choice shown for a payment (the "Selecione o Caixa" dialog).
    std::function<std::optional<qlonglong>()> &registerChoice() { return m_registerChoice; }

    // Makes the treatment current and shows its instalments (as choosing it in the list does).
    void chooseTreatment(qlonglong code);
    qlonglong chosenTreatment() const { return m_treatment; }
    bool chooseInstalment(qlonglong code);
    qlonglong currentInstalment() const;
    // "Sim" or "Não": the current instalment's label.
    QString paidText() const;
    // The series inputs as typed: "Dia venc.", "Início em (mês/ano)", "Nº Parcelas".
    void setSeriesInputs(int dueDay, const QString &startMonthYear, const QString &count);
    CurrencyEdit *valueBox() const { return m_value; }
    CurrencyEdit *instalmentValueBox() const { return m_instalmentValue; }
    QLineEdit *barcodeBox() const { return m_barcode; }
    QGroupBox *barcodeGroup() const { return m_barcodeGroup; }
    void setBookletRange(const QString &from, const QString &to);

public Q_SLOTS:
    void gerar();
    void excluir();
    void pago();
    void imprimirCarne();
    void mostrarCodigoDeBarras();
    void cancelarCodigoDeBarras();
    void pagarPorCodigoDeBarras();
    void calculaParcela();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void showInstalments();
    void refreshPaidLabel();
    void pay(qlonglong instalment);

    TDmDados &m_dados;
    DialogService &m_dialogs;
    Instalments m_instalments;
    ReportOutputs m_outputs = ReportOutputs::standard();
    std::function<std::optional<qlonglong>()> m_registerChoice;
    qlonglong m_treatment = 0;
    QLineEdit *m_treatmentCode;
    QLabel *m_treatmentPatient;
    CurrencyEdit *m_value;
    CurrencyEdit *m_count;
    CurrencyEdit *m_instalmentValue;
    CurrencyEdit *m_dueDay;
    QLineEdit *m_start;
    QTableView *m_grid;
    QLabel *m_paid;
    QLineEdit *m_from;
    QLineEdit *m_to;
    QList<QWidget *> m_groups;
    QGroupBox *m_barcodeGroup;
    QLineEdit *m_barcode;
};

} // namespace quelvara::finance
