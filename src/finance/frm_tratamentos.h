#pragma once
// TFrmTratamentos, "Controle de Tratamentos": the services one specialist carries out for one
// patient, their prices and discount, each line marked done (with the procedure voucher the
// patient signs), the treatment printed, and the way to its instalments and booklets.
#include "finance/printing.h"
#include "finance/treatments.h"

#include <QDialog>

class QComboBox;
class QGroupBox;
class QLabel;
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
class TFrmCarnes;

class TFrmTratamentos : public QDialog {
    Q_OBJECT
public:
    TFrmTratamentos(TDmDados &dados, DialogService &dialogs, QWidget *parent = nullptr);
    static constexpr auto Module = "tratamentos";

    ReportOutputs &outputs() { return m_outputs; }
    TFrmCarnes *carnes() const { return m_carnes; }

    // Makes the treatment with that code current (a budget's approval, the patient window).
    bool showTreatment(qlonglong code);
    // The patient's first treatment in start-date order, as the "Paciente" search list does.
    bool showPatient(qlonglong patient);
    // The patient window's "Tratamentos" and "Carnês": this window, or the instalment window, on
    // the patient's first treatment. A patient with no treatment is told so and nothing opens
    // (never another patient's treatment).
    enum class PatientOpening { Treatment, Booklets };
    void execOnPatient(qlonglong patient, PatientOpening what);
    static QString noTreatmentMessage(); // "este paciente não possui tratamento cadastrado."
    void chooseService(qlonglong code);
    bool chooseLine(qlonglong lineCode);
    qlonglong currentLine() const;
    // "Sim" or "Não": the current line's label.
    QString lineDoneText() const;

public Q_SLOTS:
    void novo();
    void salvar();
    void editar();
    void cancelar();
    void excluir();
    void imprimir();
    void atualizar();
    void adicionarServico();
    void removerServico();
    void finalizarServico();
    void controleDePagamentos();
    void carrega();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    // The window's parts, built in reading order.
    QWidget *dataPanel(QList<QWidget *> &gated);
    QGroupBox *aboutBox(QWidget *parent, QList<QWidget *> &gated);
    QGroupBox *servicesBox(QWidget *parent);
    QGroupBox *searchBox();
    bool checkTyped();
    bool saveIfEditing();
    void refreshLineLabel();

    TDmDados &m_dados;
    DialogService &m_dialogs;
    Treatments m_treatments;
    ReportOutputs m_outputs = ReportOutputs::standard();
    FieldBinding *m_binding;
    QList<QLineEdit *> m_dates;
    CurrencyEdit *m_discount;
    QComboBox *m_specialist;
    QLineEdit *m_serviceCode;
    LookupEdit *m_serviceList;
    QTableView *m_lines;
    QLabel *m_lineDone;
    TFrmCarnes *m_carnes;
};

} // namespace quelvara::finance
