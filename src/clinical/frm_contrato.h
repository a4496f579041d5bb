#pragma once
// TFrmContrato, "Contrato": treatment contracts between the clinic and a patient (with a guardian
// for minors), their period and money terms and their clauses, imported whole from a contract
// template; printed with the parties' data. Also opened by a budget's approval on the contract
// made from it.
#include "reports/report_layout.h"

#include <QDialog>
#include <QVariantMap>
#include <functional>

class QGroupBox;
class QLineEdit;
class QPushButton;

namespace quelvara {

class CodeChooser;
class DialogService;
class FieldBinding;
class PatientChooser;
class RecordToolbar;
class RichTextBox;
class TableObject;
class TDmDados;

class TFrmContrato : public QDialog {
    Q_OBJECT
public:
    TFrmContrato(TDmDados &dados, DialogService &dialogs, QWidget *parent = nullptr);
    static constexpr auto Module = "contrato";

    // Shows the window modally on the contract with that code (a budget's new contract).
    int execOnContract(qlonglong contract);

    // How the report is shown; tests put their own in.
    std::function<void(const ReportLayout &)> preview;

    QLineEdit *edit(const QString &field) const;
    PatientChooser *patientBox() const { return m_patient; }
    CodeChooser *specialistBox() const { return m_specialist; }
    RichTextBox *clausesBox() const { return m_clauses; }
    CodeChooser *templateBox() const { return m_template; }
    PatientChooser *patientSearch() const { return m_patientSearch; }
    QLineEdit *codeSearch() const { return m_codeSearch; }
    RecordToolbar *toolbar() const { return m_toolbar; }
    QPushButton *button(const QString &objectName) const;
    // The current contract's columns as they are shown (unsaved changes included).
    QVariantMap currentValues();

public Q_SLOTS:
    // Total and instalment from value, discount and down payment (only while editing).
    void recalcular();
    void importar();
    void fonte();
    void imprimir();
    void pesquisarPaciente(qlonglong patient);
    void pesquisarCodigo(const QString &text);

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    // The window's parts, built in reading order; the first three add their fields to the tab
    // order.
    QGroupBox *dataGroup(QList<QWidget *> &order);
    QGroupBox *minorsGroup(QList<QWidget *> &order);
    QGroupBox *termsGroup(QList<QWidget *> &order);
    QGroupBox *clausesGroup();
    QGroupBox *searchGroup();
    RecordToolbar *buttonRow(TableObject &contracts);

    TDmDados &m_dados;
    DialogService &m_dialogs;
    FieldBinding *m_binding;
    PatientChooser *m_patient;
    CodeChooser *m_specialist;
    RichTextBox *m_clauses;
    CodeChooser *m_template;
    PatientChooser *m_patientSearch;
    QLineEdit *m_codeSearch;
    RecordToolbar *m_toolbar;
};

} // namespace quelvara
