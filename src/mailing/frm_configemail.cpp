/*
 * Edits the e-mail settings row of TblConfigEmail through a field binding, with the password
 * handled apart from the binding. The password is never shown, and a typed one is sealed with the
 * key file at mailKeyPath before it is stored. showEvent reloads the row and shows whether a
 * password is stored; hideEvent throws away unsaved edits. salvar puts the row into edit mode,
 * seals any new or unsealed password, posts, and reports the result. The table must be in edit
 * mode before a value is set.
 */
#include "mailing/frm_configemail.h"

#include "data/dm_dados.h"
#include "data/installation_settings.h"
#include "mailing/appointment_reminders.h"
#include "mailing/mail_account.h"
#include "widgets/dialog_service.h"
#include "widgets/field_binding.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace quelvara {

namespace {

constexpr int LongestPassword = 100; // sealed, it still fits configemail.Senha ...
constexpr int SenhaWidth = 200;      // ... unless its letters take several bytes each

} // namespace

TFrmConfigemail::TFrmConfigemail(TDmDados &dados, DialogService &dialogs, QWidget *parent)
    : QDialog(parent)
    , mailKeyPath(InstallationSettings::mailKeyPath())
    , m_dados(dados)
    , m_dialogs(dialogs)
    , m_binding(new FieldBinding(dados.TblConfigEmail(), this))
{
    setObjectName(QStringLiteral("TFrmConfigemail"));
    setWindowTitle(QStringLiteral("Configurações de e-mail"));

    auto *server = new QGroupBox(QStringLiteral("Servidor"), this);
    auto *form = new QFormLayout(server);
    m_host = new QLineEdit(server);
    m_host->setObjectName(QStringLiteral("EdHost"));
    m_binding->bind(m_host, QStringLiteral("Host"));
    m_porta = new QLineEdit(server);
    m_porta->setObjectName(QStringLiteral("EdPorta"));
    // The port accepts only whole numbers from 0 to 65535.
    m_porta->setValidator(new QIntValidator(0, 65535, m_porta));
    m_porta->setMaximumWidth(80);
    m_binding->bind(m_porta, QStringLiteral("Porta"));
    m_usuario = new QLineEdit(server);
    m_usuario->setObjectName(QStringLiteral("EdUsuario"));
    m_binding->bind(m_usuario, QStringLiteral("Usuario"));
    // The stored password is never shown: the box stays empty, and a password typed into it
    // replaces the stored one when the settings are saved.
    m_senha = new QLineEdit(server);
    m_senha->setObjectName(QStringLiteral("EdSenha"));
    m_senha->setEchoMode(QLineEdit::Password);
    m_senha->setStyleSheet(QStringLiteral("lineedit-password-character: 42;")); // "*"
    m_senha->setMaxLength(LongestPassword);
    // The password box is not bound, so typing in it has to put the row into edit mode itself.
    connect(m_senha, &QLineEdit::textEdited, this, [this] { m_dados.TblConfigEmail().edit(); });
    m_ssl = new QCheckBox(QStringLiteral("Utilizar SSL"), server);
    m_ssl->setObjectName(QStringLiteral("CkSsl"));
    m_binding->bind(m_ssl, QStringLiteral("Ssl"));
    m_autenticacao = new QCheckBox(QStringLiteral("Meu servidor requer autenticação"), server);
    m_autenticacao->setObjectName(QStringLiteral("CkAutenticacao"));
    m_binding->bind(m_autenticacao, QStringLiteral("Autenticacao"));
    form->addRow(QStringLiteral("Servidor de e-mail (SMTP)"), m_host);
    form->addRow(QStringLiteral("Porta"), m_porta);
    form->addRow(QStringLiteral("Usuário"), m_usuario);
    form->addRow(QStringLiteral("Senha"), m_senha);
    form->addRow(m_ssl);
    form->addRow(m_autenticacao);

    auto *reminders = new QGroupBox(QStringLiteral("Lembrete de consultas"), this);
    m_lembrete =
        new QCheckBox(QStringLiteral("Enviar a cada paciente com e-mail um lembrete da consulta do dia seguinte"), reminders);
    m_lembrete->setObjectName(QStringLiteral("CkLembrete"));
    m_binding->bind(m_lembrete, QStringLiteral("Lembrete"));
    m_assunto = new QLineEdit(reminders);
    m_assunto->setObjectName(QStringLiteral("EdLembreteAssunto"));
    m_assunto->setMaxLength(255);
    // The grey text shows the subject used when the box is left blank, as the hint says.
    m_assunto->setPlaceholderText(defaultReminderSubject());
    m_binding->bind(m_assunto, QStringLiteral("LembreteAssunto"));
    m_texto = new QPlainTextEdit(reminders);
    m_texto->setObjectName(QStringLiteral("EdLembreteTexto"));
    m_texto->setPlaceholderText(defaultReminderText());
    m_texto->setTabChangesFocus(true);
    m_texto->setMinimumHeight(110);
    m_binding->bind(m_texto, QStringLiteral("LembreteTexto"));
    auto *hint = new QLabel(QStringLiteral("Campos do texto: {paciente}, {data}, {hora}, {especialista}, {clinica}. "
                                           "Deixados em branco, valem o assunto e o texto mostrados em cinza."),
                            reminders);
    hint->setWordWrap(true);
    auto *reminderForm = new QFormLayout(reminders);
    reminderForm->addRow(m_lembrete);
    reminderForm->addRow(QStringLiteral("Assunto"), m_assunto);
    reminderForm->addRow(QStringLiteral("Mensagem"), m_texto);
    reminderForm->addRow(hint);

    m_alterar = new QPushButton(QStringLiteral("Alterar"), this);
    m_alterar->setObjectName(QStringLiteral("BtAlterar"));
    m_salvar = new QPushButton(QStringLiteral("Salvar"), this);
    m_salvar->setObjectName(QStringLiteral("BtSalvar"));
    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : {m_alterar, m_salvar}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    buttons->addStretch();
    connect(m_alterar, &QPushButton::clicked, this, &TFrmConfigemail::alterar);
    connect(m_salvar, &QPushButton::clicked, this, &TFrmConfigemail::salvar);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(server);
    layout->addWidget(reminders);
    layout->addLayout(buttons);
    resize(640, 560);
}

void TFrmConfigemail::showPasswordState()
{
    m_senha->clear();
    const QString stored = m_dados.TblConfigEmail().value(QStringLiteral("Senha")).toString();
    // An empty stored value shows no hint. One that opens with this station's key shows "(senha
    // guardada)", and anything else shows that it was sealed with another station's key.
    if (stored.isEmpty())
        m_senha->setPlaceholderText({});
    else if (MailPasswordBox(mailKeyPath).open(stored))
        m_senha->setPlaceholderText(QStringLiteral("(senha guardada)"));
    else
        m_senha->setPlaceholderText(QStringLiteral("(senha guardada com a chave de outra estação)"));
}

void TFrmConfigemail::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    TableObject &settings = m_dados.TblConfigEmail();
    // The row is reloaded on every showing, and the first row is made current when none is, so the
    // binding has a row to show.
    settings.refresh();
    if (!settings.hasCurrentRow())
        settings.first();
    m_binding->refresh();
    showPasswordState();
}

void TFrmConfigemail::hideEvent(QHideEvent *event)
{
    TableObject &settings = m_dados.TblConfigEmail();
    // Closing the window discards edits that were not saved.
    if (settings.isEditing())
        settings.cancel();
    m_senha->clear();
    QDialog::hideEvent(event);
}

void TFrmConfigemail::alterar()
{
    m_dados.TblConfigEmail().edit();
}

void TFrmConfigemail::salvar()
{
    TableObject &settings = m_dados.TblConfigEmail();
    // If the row cannot enter edit mode, the save stops without a message.
    if (!settings.isEditing() && !settings.edit())
        return;
    const MailPasswordBox box(mailKeyPath);
    // Checked before sealing, because sealing may create the key file. Only a key this save
    // created leads to the closing notice.
    const bool keyExisted = QFileInfo::exists(mailKeyPath);
    // A new password, or one an earlier installation kept in the clear, is stored sealed.
    const QString stored = settings.value(QStringLiteral("Senha")).toString();
    const QString typed = m_senha->text();
    // A typed password is always used. With the box empty, a sealed stored value is kept as it is,
    // while a stored value in the clear is sealed now. With nothing typed and nothing stored,
    // clear is empty and the "Senha" column is left untouched.
    const QString clear = !typed.isEmpty() ? typed : (MailPasswordBox::isSealed(stored) ? QString() : stored);
    if (!clear.isEmpty()) {
        const std::optional<QString> sealed = box.seal(clear);
        if (!sealed) {
            m_dialogs.message(QStringLiteral("não consegui criar a chave de e-mail %1").arg(mailKeyPath));
            return;
        }
        if (sealed->size() > SenhaWidth) { // the save would fail without a word and the password be lost
            m_dialogs.message(QStringLiteral("a senha é longa demais para ser guardada. use uma senha mais curta."));
            return;
        }
        settings.setValue(QStringLiteral("Senha"), *sealed);
    }
    if (!settings.post()) {
        settings.cancel(); // a failed save leaves the row as it was
        // After cancelling, the binding is refreshed so the boxes show the stored values again.
        m_binding->refresh();
        return;
    }
    m_senha->clear();
    showPasswordState();
    m_dialogs.notice(QStringLiteral("Registro Salvo"));
    // The notice about copying the key file appears only when this save sealed a password and
    // created the key file.
    if (!clear.isEmpty() && !keyExisted)
        m_dialogs.information(QStringLiteral("Configurações de e-mail"),
                              QStringLiteral("a senha foi guardada cifrada com a chave de e-mail desta estação (%1). "
                                             "copie este arquivo para as outras estações que enviam e-mails.")
                                  .arg(mailKeyPath));
}

} // namespace quelvara
