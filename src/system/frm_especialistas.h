#pragma once
// TFrmEspecialistas, "Cadastro de Usuário e Especialistas": users and specialists, their access
// level and fixed agenda. The password is changed only with "Trocar Senha".
#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;

namespace quelvara {

class DialogService;
class FieldBinding;
class RecordToolbar;
class TDmDados;

class TFrmEspecialistas : public QDialog {
    Q_OBJECT
public:
    TFrmEspecialistas(TDmDados &dados, DialogService &dialogs, QWidget *parent = nullptr);
    static constexpr auto Module = "usuários e especialistas";

    RecordToolbar *toolbar() const { return m_toolbar; }
    QLineEdit *edit(const QString &field) const;
    QCheckBox *check(const QString &field) const;
    QComboBox *levelBox() const { return m_level; }

public Q_SLOTS:
    void trocarSenha();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    TDmDados &m_dados;
    DialogService &m_dialogs;
    FieldBinding *m_binding;
    RecordToolbar *m_toolbar;
    QComboBox *m_level;
};

} // namespace quelvara
