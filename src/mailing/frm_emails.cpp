/*
 * Builds the e-mail mail-merge window and runs a send. The constructor lays out the inherited
 * filter box, a rich-text editor and three buttons. iniciarEnvio turns the current selection into
 * a recipient list, reads the account, gets the password, asks for a subject and hands everything
 * to a MailRun. The run's signals drive the progress window and the m_sending flag, which
 * closeEvent and reject check so the window cannot be closed or dismissed while messages are going
 * out.
 */
#include "mailing/frm_emails.h"

#include "data/dm_dados.h"
#include "data/installation_settings.h"
#include "mailing/frm_progresso.h"
#include "mailing/html_editing.h"
#include "mailing/mail_account.h"
#include "widgets/dialog_service.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

namespace quelvara {

TFrmEmails::TFrmEmails(TDmDados &dados, DialogService &dialogs, QWidget *parent)
    : MailMergeWindow(dados, dialogs, SelectionBase::WithEmail, emailColumns(), parent)
    , transport(sendMail)
    , mailKeyPath(InstallationSettings::mailKeyPath())
    , caFile(dados.settings().mailCaFile)
    , m_progress(new TFrmProgresso(dialogs, this))
{
    setObjectName(QStringLiteral("TFrmEmails"));
    setWindowTitle(QStringLiteral("E-mails"));
    auto *label = new QLabel(QStringLiteral("Conteúdo do e-mail"), this);
    m_editor = new QTextEdit(this);
    m_editor->setObjectName(QStringLiteral("EdEmail"));
    m_editor->setAcceptRichText(true);
    m_editor->setTabChangesFocus(true);
    m_editor->setMinimumSize(769, 249);
    label->setBuddy(m_editor);

    auto *buttons = new QHBoxLayout;
    QPushButton *fonte = newButton(QStringLiteral("Fonte"), QStringLiteral("BtFonte"));
    QPushButton *campanha = newButton(QStringLiteral("Criar campanha"), QStringLiteral("BtCriarCampanha"));
    QPushButton *enviar = newButton(QStringLiteral("Iniciar Envio"), QStringLiteral("BtIniciarEnvio"));
    for (QPushButton *b : {fonte, campanha, enviar})
        buttons->addWidget(b);
    buttons->addStretch();
    connect(fonte, &QPushButton::clicked, this, &TFrmEmails::fonte);
    connect(campanha, &QPushButton::clicked, this, &TFrmEmails::createCampaign);
    connect(enviar, &QPushButton::clicked, this, &TFrmEmails::iniciarEnvio);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(filterBox());
    layout->addWidget(label);
    layout->addWidget(m_editor, 1);
    layout->addLayout(buttons);
}

TFrmEmails::~TFrmEmails() = default;

void TFrmEmails::showEvent(QShowEvent *event)
{
    MailMergeWindow::showEvent(event);
    // A leftover m_sending is dropped when the window is shown again, but only if there is no run
    // or the last one has stopped.
    if (!m_run || !m_run->isRunning())
        m_sending = false;
}

void TFrmEmails::closeEvent(QCloseEvent *event)
{
    if (m_sending) {
        // Ignoring the event keeps the window open during a send; reject does the same for Escape.
        event->ignore();
        return;
    }
    MailMergeWindow::closeEvent(event);
}

void TFrmEmails::reject()
{
    if (!m_sending)
        MailMergeWindow::reject();
}

void TFrmEmails::fonte()
{
    const QTextCharFormat current = m_editor->currentCharFormat();
    const std::optional<QFont> font = m_dialogs.font(current.font());
    if (!font)
        return;
    // A format with no foreground brush carries no colour, so black is offered as the starting
    // colour. Cancelling the colour dialog keeps that colour, while cancelling the font dialog
    // abandons the whole change.
    const QColor colour = current.foreground().style() == Qt::NoBrush ? QColor(Qt::black) : current.foreground().color();
    execCommands(m_editor, fontCommands(*font, m_dialogs.color(colour).value_or(colour)));
}

void TFrmEmails::iniciarEnvio()
{
    // Nothing starts while a run is active or when select reports failure; the recipients are then
    // read row by row from SqlCartas.
    if (m_sending || !select(SelectionOrder::ByName))
        return;
    QueryObject &selected = m_dados.SqlCartas();
    QList<Recipient> recipients;
    for (selected.first(); !selected.eof(); selected.next())
        recipients.append(
            {selected.value(QStringLiteral("Nome")).toString(), selected.value(QStringLiteral("Email")).toString()});
    // The progress window is cleared before the empty check, so even an empty selection wipes the
    // previous run's lines.
    m_progress->reset();
    if (recipients.isEmpty())
        return; // nobody to write to: nothing is asked, sent or shown

    QString error;
    const std::optional<MailAccount> account = readMailAccount(m_dados.runner(), &error);
    if (!account) {
        m_dialogs.message(QStringLiteral("não consegui ler as configurações de e-mail: %1").arg(error));
        return;
    }
    SmtpSettings smtp = account->smtp;
    // The station's own certificate file replaces whatever the stored account carries.
    smtp.caFile = caFile;
    if (smtp.authenticate) {
        // The stored password is first unsealed with the clinic's key. When that yields nothing,
        // the user is asked, and the answer is used only for this send. Cancelling the prompt
        // stops without sending.
        std::optional<QString> password = MailPasswordBox(mailKeyPath).open(account->passwordStored);
        if (!password)
            password = m_dialogs.input(QStringLiteral("e-mail"),
                                       QStringLiteral("a senha da conta de e-mail foi guardada em outra estação. "
                                                      "informe a senha para este envio:"),
                                       {}, true);
        if (!password)
            return;
        smtp.password = *password;
    }

    MailMessage message;
    message.fromAddress = smtp.user;
    message.fromName = account->senderName;
    // Cancelling the subject prompt does not stop the send: the message goes out with an empty
    // subject.
    message.subject =
        m_dialogs.input(QStringLiteral("e-mail"), QStringLiteral("informe o assunto do e-mail")).value_or(QString());
    message.html = emailHtmlDocument(bodyHtml(*m_editor->document()));

    // The transport and the settings are captured by value, so changing transport afterwards does
    // not affect a run already built.
    const Transport send = transport;
    // Assigning m_run destroys any previous MailRun along with its connections.
    m_run = std::make_unique<MailRun>([send, smtp](const MailMessage &m, const QDateTime &when) { return send(smtp, m, when); },
                                      m_dados.clock(), message, recipients);
    // m_sending turns true only when the first message starts, not at start(), and the progress
    // window appears at that same moment.
    connect(m_run.get(), &MailRun::messageStarted, this, [this](int counter, int total, int percent) {
        m_sending = true;
        m_progress->show();
        m_progress->raise();
        m_progress->showProgress(counter, total, percent);
    });
    connect(m_run.get(), &MailRun::messageFinished, this, [this](const QString &name, bool sent, const QString &why) {
        if (sent)
            m_progress->addLine(QStringLiteral("e-mail enviado com sucesso para ") + name);
        else
            m_progress->addLine(QStringLiteral("envio de e-mail falhou: ") + name, why);
    });
    connect(m_run.get(), &MailRun::finished, this, [this] {
        m_sending = false;
        Q_EMIT runFinished();
    });
    // The progress window lives across runs, so its cancel button is wired to each new run's
    // cancel slot.
    connect(m_progress, &TFrmProgresso::cancelRequested, m_run.get(), &MailRun::cancel, Qt::UniqueConnection);
    m_run->start();
}

} // namespace quelvara
