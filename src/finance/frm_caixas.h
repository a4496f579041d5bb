#pragma once
// TFrmCaixas, "Manutenção dos Caixas": the cash registers. Deleting a register deletes its
// entries with it, in one transaction, after a warning and a question.
#include <QDialog>

class QLineEdit;
class QPushButton;
class QTableView;

namespace quelvara {
class DialogService;
class FieldBinding;
class TDmDados;
} // namespace quelvara

namespace quelvara::finance {

class TFrmCaixas : public QDialog {
    Q_OBJECT
public:
    TFrmCaixas(TDmDados &dados, DialogService &dialogs, QWidget *parent = nullptr);

    bool chooseRegister(qlonglong code);

public Q_SLOTS:
    void alterar();
    void novo();
    void salvar();
    void cancelar();
    void excluir();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void editing(bool on);

    TDmDados &m_dados;
    DialogService &m_dialogs;
    FieldBinding *m_binding;
    QTableView *m_list;
    QLineEdit *m_name;
    QPushButton *m_save;
    QPushButton *m_cancel;
};

} // namespace quelvara::finance
