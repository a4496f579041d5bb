#pragma once
// The stock of materials: TFrmMateriais, "Cadastro de Materiais" (the register); TFrmEstoque,
// "Controle de Estoque" (withdrawals, one transaction with the material locked); TFrmRelEstoque,
// "Estoque" (the withdrawals of a period); TFrmBaixa, "Materiais em Baixa" (below the minimum).
#include "finance/printing.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;

namespace quelvara {
class CurrencyEdit;
class DialogService;
class FieldBinding;
class TDmDados;
} // namespace quelvara

namespace quelvara::finance {

// The suppliers by name as (code, name) items of a list, with an empty first item.
void fillSuppliers(TDmDados &dados, QComboBox *list);

class TFrmMateriais : public QDialog {
    Q_OBJECT
public:
    static constexpr auto Module = "materiais";
    TFrmMateriais(TDmDados &dados, DialogService &dialogs, QWidget *parent = nullptr);

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void fillLists();
    TDmDados &m_dados;
    FieldBinding *m_binding;
    QComboBox *m_supplier;
    QComboBox *m_search;
};

class TFrmEstoque : public QDialog {
    Q_OBJECT
public:
    static constexpr auto Module = "retiradas";
    TFrmEstoque(TDmDados &dados, DialogService &dialogs, QWidget *parent = nullptr);

public Q_SLOTS:
    void retirar();

protected:
    void showEvent(QShowEvent *event) override;

private:
    TDmDados &m_dados;
    DialogService &m_dialogs;
    QComboBox *m_material;
    CurrencyEdit *m_quantity;
    QComboBox *m_responsible;
    QLineEdit *m_date;
};

class TFrmRelEstoque : public QDialog {
    Q_OBJECT
public:
    static constexpr auto Module = "relatório estoque";
    TFrmRelEstoque(TDmDados &dados, DialogService &dialogs, QWidget *parent = nullptr);
    ReportOutputs &outputs() { return m_outputs; }

public Q_SLOTS:
    void ok();

private:
    TDmDados &m_dados;
    DialogService &m_dialogs;
    QLineEdit *m_from;
    QLineEdit *m_to;
    ReportOutputs m_outputs = ReportOutputs::standard();
};

class TFrmBaixa : public QDialog {
    Q_OBJECT
public:
    static constexpr auto Module = "relatório estoque";
    TFrmBaixa(TDmDados &dados, DialogService &dialogs, QWidget *parent = nullptr);
    ReportOutputs &outputs() { return m_outputs; }

public Q_SLOTS:
    void ok();

protected:
    void showEvent(QShowEvent *event) override;

private:
    TDmDados &m_dados;
    DialogService &m_dialogs;
    QComboBox *m_supplier;
    QCheckBox *m_belowOnly;
    ReportOutputs m_outputs = ReportOutputs::standard();
};

} // namespace quelvara::finance
