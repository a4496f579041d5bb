#pragma once
// TFrmEmails, "E-mails": one HTML message, composed in the window, sent to every selected patient
// with an e-mail address, one message and one connection at a time, with its progress and the
// outcome of each message in the progress window.
#include "mailing/mail_merge_window.h"
#include "mailing/mail_run.h"

#include <memory>

class QTextEdit;

namespace quelvara {

class TFrmProgresso;

class TFrmEmails : public MailMergeWindow {
    Q_OBJECT
public:
    TFrmEmails(TDmDados &dados, DialogService &dialogs, QWidget *parent = nullptr);
    ~TFrmEmails() override;
    static constexpr auto Module = "e-mail";

    QTextEdit *editor() const { return m_editor; }
    TFrmProgresso *progress() const { return m_progress; }
    bool sending() const { return m_sending; }
    MailRun *run() const { return m_run.get(); }

    // How a message reaches the server: sendMail, unless a test puts its own in.
    using Transport = std::function<SendResult(const SmtpSettings &, const MailMessage &, const QDateTime &)>;
    Transport transport;
    // The clinic's mail key (InstallationSettings::mailKeyPath()) and the station's extra
    // certificate authorities.
    QString mailKeyPath;
    QString caFile;

public Q_SLOTS:
    void fonte();
    void iniciarEnvio();
    void reject() override;

Q_SIGNALS:
    // The run ended (the list was exhausted or "Cancelar" stopped it).
    void runFinished();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    QTextEdit *m_editor;
    TFrmProgresso *m_progress;
    std::unique_ptr<MailRun> m_run;
    bool m_sending = false;
};

} // namespace quelvara
