#pragma once
// TFrmLogin: the login window, the program's main window until a user logs in.
#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace quelvara {

class DialogService;
class TDmDados;

class TFrmLogin : public QDialog {
    Q_OBJECT
public:
    TFrmLogin(TDmDados &dados, DialogService &dialogs, QWidget *parent = nullptr);

    QLineEdit *userBox() const { return m_user; }
    QLineEdit *passwordBox() const { return m_password; }
    QCheckBox *rememberBox() const { return m_remember; }

public Q_SLOTS:
    void acessar();

Q_SIGNALS:
    // A login succeeded for especialistas.Codigo = code.
    void loggedIn(qlonglong code);

private:
    TDmDados &m_dados;
    DialogService &m_dialogs;
    QLineEdit *m_user;
    QLineEdit *m_password;
    QCheckBox *m_remember;
    QPushButton *m_acessar;
    QPushButton *m_encerrar;
};

} // namespace quelvara
