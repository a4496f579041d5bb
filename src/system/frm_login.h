#pragma once
// TFrmLogin, "Quelvara Pro - Login": the program's main window until a user logs in.
#include "data/session.h"

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace quelvara {

class DialogService;
class RememberedLoginFile;
class TDmDados;

class TFrmLogin : public QDialog {
    Q_OBJECT
public:
    TFrmLogin(TDmDados &dados, DialogService &dialogs, RememberedLoginFile &remembered, QWidget *parent = nullptr);

    QLineEdit *userBox() const { return m_user; }
    QLineEdit *passwordBox() const { return m_password; }
    QCheckBox *rememberBox() const { return m_remember; }

public Q_SLOTS:
    void acessar();

Q_SIGNALS:
    // A login succeeded: the current-user state is set and the session begun.
    void loggedIn();
    // "Encerrar": the program ends without asking.
    void encerrar();

protected:
    void showEvent(QShowEvent *event) override;

private:
    TDmDados &m_dados;
    DialogService &m_dialogs;
    RememberedLoginFile &m_remembered;
    QLineEdit *m_user;
    QLineEdit *m_password;
    QCheckBox *m_remember;
};

} // namespace quelvara
