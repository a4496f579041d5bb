/*
 * A login dialog that fills its user and password boxes from the remembered-login file when shown.
 * "Acessar", or Enter in either box, first saves or removes that file according to the check box,
 * then authenticates against the data module. Each failure outcome shows its message, or nothing,
 * and keeps the dialog open. On acceptance it clears the password, begins the session, accepts the
 * dialog and then emits loggedIn; "Encerrar" only forwards its click as the encerrar signal.
 */
#include "system/frm_login.h"

#include "data/dm_dados.h"
#include "system/login.h"
#include "system/remembered_login.h"
#include "widgets/dialog_service.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace quelvara {

TFrmLogin::TFrmLogin(TDmDados &dados, DialogService &dialogs, RememberedLoginFile &remembered, QWidget *parent)
    : QDialog(parent)
    , m_dados(dados)
    , m_dialogs(dialogs)
    , m_remembered(remembered)
    , m_user(new QLineEdit(this))
    , m_password(new QLineEdit(this))
    , m_remember(new QCheckBox(QStringLiteral("Salvar Usuário e Senha"), this))
{
    setObjectName(QStringLiteral("TFrmLogin"));
    setWindowTitle(QStringLiteral("Quelvara Pro - Login"));
    m_user->setObjectName(QStringLiteral("EdUsuario"));
    m_password->setObjectName(QStringLiteral("EdSenha"));
    m_password->setEchoMode(QLineEdit::Password);
    m_password->setStyleSheet(QStringLiteral("lineedit-password-character: 35;"));
    auto *acessarButton = new QPushButton(QStringLiteral("Acessar"), this);
    auto *encerrarButton = new QPushButton(QStringLiteral("Encerrar"), this);
    acessarButton->setObjectName(QStringLiteral("BtAcessar"));
    encerrarButton->setObjectName(QStringLiteral("BtEncerrar"));
    // Neither button is auto-default, so Enter in a box does not also press a button;
    // returnPressed alone calls acessar.
    acessarButton->setAutoDefault(false);
    encerrarButton->setAutoDefault(false);

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Usuário"), m_user);
    form->addRow(QStringLiteral("Senha"), m_password);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(acessarButton);
    buttons->addWidget(encerrarButton);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(m_remember);
    layout->addLayout(buttons);
    setMinimumWidth(340);
    adjustSize();
    // Centred on the primary screen's available area; the move is skipped when there is no primary
    // screen.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    connect(acessarButton, &QPushButton::clicked, this, &TFrmLogin::acessar);
    connect(m_user, &QLineEdit::returnPressed, this, &TFrmLogin::acessar);
    connect(m_password, &QLineEdit::returnPressed, this, &TFrmLogin::acessar);
    connect(encerrarButton, &QPushButton::clicked, this, &TFrmLogin::encerrar);
}

void TFrmLogin::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    m_user->setFocus();
    // When the file exists, the check box is ticked even if read() yields nothing; the boxes are
    // filled only from an entry that was read.
    if (m_remembered.exists()) {
        const auto remembered = m_remembered.read();
        m_remember->setChecked(true);
        if (remembered) {
            m_user->setText(remembered->login);
            m_password->setText(remembered->password);
        }
    }
}

void TFrmLogin::acessar()
{
    // The remember choice is applied before the empty check, so it is saved or removed even when a
    // box is empty and no login is tried.
    if (m_remember->isChecked())
        m_remembered.write({m_user->text(), m_password->text()});
    else
        m_remembered.remove();
    if (m_user->text().isEmpty() || m_password->text().isEmpty())
        return;
    const LoginResult result = authenticate(m_dados, m_user->text(), m_password->text(), m_dados.settings().scrambler);
    switch (result.outcome) {
    // Incomplete returns with no message and leaves both boxes as typed.
    case LoginOutcome::Incomplete:
        return;
    case LoginOutcome::UnknownUser:
        m_dialogs.message(QStringLiteral("usuário inexistente"));
        return;
    case LoginOutcome::ServerDown:
    case LoginOutcome::DatabaseError:
        m_dialogs.message(loginFailureText(result));
        return;
    case LoginOutcome::WrongPassword:
        m_dialogs.message(QStringLiteral("senha não corresponde"));
        // Only a wrong password clears the password box; the other failures keep both boxes.
        m_password->clear();
        return;
    case LoginOutcome::Accepted:
        break;
    }
    m_password->clear();
    beginSession(m_dados, m_dialogs, result.session);
    accept();
    // Emitted after accept(), so listeners see the dialog already closed with an accepted result.
    Q_EMIT loggedIn();
}

} // namespace quelvara
