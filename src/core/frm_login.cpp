/*
 * Checks a user name and password against `especialistas` and, on a match, emits loggedIn with
 * that row's code. The Acessar button and Enter in either box lead to acessar, while Encerrar
 * quits the whole application. The password box is emptied after a wrong password and after a
 * successful login.
 */
#include "core/frm_login.h"

#include "core/dialog_service.h"
#include "core/dm_dados.h"
#include "core/password_hash.h"

#include <QApplication>
#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QVBoxLayout>

namespace quelvara {

TFrmLogin::TFrmLogin(TDmDados &dados, DialogService &dialogs, QWidget *parent)
    : QDialog(parent)
    , m_dados(dados)
    , m_dialogs(dialogs)
    , m_user(new QLineEdit(this))
    , m_password(new QLineEdit(this))
    , m_remember(new QCheckBox(QStringLiteral("Salvar Usuário e Senha"), this))
    , m_acessar(new QPushButton(QStringLiteral("Acessar"), this))
    , m_encerrar(new QPushButton(QStringLiteral("Encerrar"), this))
{
    setObjectName(QStringLiteral("TFrmLogin"));
    setWindowTitle(QStringLiteral("Quelvara Pro - Login"));
    m_user->setObjectName(QStringLiteral("EdUsuario"));
    m_password->setObjectName(QStringLiteral("EdSenha"));
    m_password->setEchoMode(QLineEdit::Password);
    m_password->setStyleSheet(QStringLiteral("lineedit-password-character: 35;"));
    // As the default button, Acessar is pressed by Enter in the dialog, as the returnPressed
    // connections below also do from either box.
    m_acessar->setDefault(true);

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Usuário"), m_user);
    form->addRow(QStringLiteral("Senha"), m_password);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_acessar);
    buttons->addWidget(m_encerrar);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(m_remember);
    layout->addLayout(buttons);
    setMinimumWidth(340);

    connect(m_acessar, &QPushButton::clicked, this, &TFrmLogin::acessar);
    connect(m_user, &QLineEdit::returnPressed, this, &TFrmLogin::acessar);
    connect(m_password, &QLineEdit::returnPressed, this, &TFrmLogin::acessar);
    connect(m_encerrar, &QPushButton::clicked, qApp, &QApplication::quit);
    m_user->setFocus();
}

void TFrmLogin::acessar()
{
    // When either box is empty, nothing is queried and no message is shown.
    if (m_user->text().isEmpty() || m_password->text().isEmpty())
        return;
    QSqlQuery q(m_dados.database());
    // When several rows share the user name, the first by Nome is the one checked.
    q.prepare(QStringLiteral("SELECT `Codigo`, `Senha` FROM `especialistas` WHERE `Usuario` = ? ORDER BY `Nome` LIMIT 1"));
    q.addBindValue(m_user->text());
    // A failed query and an unknown user both give the same message.
    if (!q.exec() || !q.next()) {
        m_dialogs.message(QStringLiteral("usuário inexistente"));
        return;
    }
    // The typed password is checked against the stored `Senha` value through verifyPasswordHash,
    // not compared as text.
    if (!verifyPasswordHash(q.value(1).toString(), m_password->text())) {
        m_dialogs.message(QStringLiteral("senha não corresponde"));
        m_password->clear();
        return;
    }
    // The password is cleared before the signal, so it does not stay in the box once the login has
    // gone through.
    m_password->clear();
    Q_EMIT loggedIn(q.value(0).toLongLong());
}

} // namespace quelvara
