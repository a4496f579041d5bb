#pragma once
// TFrmFornecedores, "Cadastro de Fornecedores": the suppliers, their data and category, a search by
// name or code and the printed record; TFrmCategoriasFornecedores, "Categorias de Fornecedores".
#include "finance/printing.h"

#include <QDialog>

class QComboBox;
class QLineEdit;

namespace quelvara {
class DialogService;
class FieldBinding;
class TDmDados;
} // namespace quelvara

namespace quelvara::finance {

class TFrmFornecedores : public QDialog {
    Q_OBJECT
public:
    static constexpr auto Module = "cadastro de fornecedores";
    TFrmFornecedores(TDmDados &dados, DialogService &dialogs, QWidget *parent = nullptr);
    ReportOutputs &outputs() { return m_outputs; }
    // "Imprimir": the current supplier's record.
    void imprimir();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void fillLists();
    TDmDados &m_dados;
    DialogService &m_dialogs;
    FieldBinding *m_binding;
    QComboBox *m_category;
    QComboBox *m_search;
    QLineEdit *m_code;
    ReportOutputs m_outputs = ReportOutputs::standard();
};

class TFrmCategoriasFornecedores : public QDialog {
    Q_OBJECT
public:
    static constexpr auto Module = "cadastro de fornecedores";
    TFrmCategoriasFornecedores(TDmDados &dados, DialogService &dialogs, QWidget *parent = nullptr);

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    TDmDados &m_dados;
};

} // namespace quelvara::finance
