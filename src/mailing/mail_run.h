#pragma once
// A sending run of the e-mail window: the same message to each recipient in turn, one SMTP
// conversation per message on a thread of its own, so the windows stay responsive while a server
// takes its time. Between two messages the run goes back to the event loop: a "Cancelar" pressed
// meanwhile stops it after the message in progress.
#include "mailing/mail_message.h"
#include "mailing/smtp_sender.h"

#include <QList>
#include <QObject>
#include <QThread>
#include <functional>

namespace quelvara {

class Clock;

struct Recipient {
    QString name;
    QString email;
};

class MailRun : public QObject {
    Q_OBJECT
public:
    // Sends one message; called on the run's own thread.
    using Sender = std::function<SendResult(const MailMessage &message, const QDateTime &when)>;

    MailRun(Sender sender, const Clock &clock, MailMessage message, QList<Recipient> recipients, QObject *parent = nullptr);
    // Waits for the message in progress, if any, and sends no other.
    ~MailRun() override;

    void start();
    // The run stops after the message in progress.
    void cancel() { m_cancelled = true; }
    bool isRunning() const { return m_running; }
    int counter() const { return m_counter; }
    int total() const { return int(m_recipients.size()); }

    // The progress bar's position after `counter` of `total` messages begun: counter × (100 / total),
    // rounded to the nearest whole number, halves to even.
    static int percent(int counter, int total);

Q_SIGNALS:
    // A message is about to be sent: the counter (from 1), the total and the bar's position.
    void messageStarted(int counter, int total, int percent);
    // A message went out, or failed (error says why).
    void messageFinished(const QString &name, bool sent, const QString &error);
    void finished();

private:
    void next();
    void done(const SendResult &result);

    Sender m_sender;
    const Clock &m_clock;
    MailMessage m_message;
    QList<Recipient> m_recipients;
    QThread m_thread;
    QObject *m_worker; // lives on m_thread
    int m_counter = 0;
    bool m_running = false;
    bool m_cancelled = false;
};

} // namespace quelvara
