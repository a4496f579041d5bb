/*
 * Sends the run's message to one recipient at a time. next() copies the message with the
 * recipient's trimmed address and the clock's time, then queues the Sender call onto the worker
 * that lives on m_thread. The worker queues done() back onto the run's own thread, which reports
 * the result and schedules next() through a zero-delay timer. The worker lambda reads no member of
 * the run: it works only on captured copies.
 */
#include "mailing/mail_run.h"

#include "domain/clock.h"

#include <QTimer>

#include <cmath>

namespace quelvara {

MailRun::MailRun(Sender sender, const Clock &clock, MailMessage message, QList<Recipient> recipients, QObject *parent)
    : QObject(parent)
    , m_sender(std::move(sender))
    , m_clock(clock)
    , m_message(std::move(message))
    , m_recipients(std::move(recipients))
    , m_worker(new QObject)
{
    m_thread.setObjectName(QStringLiteral("envio de e-mails"));
    // Because the worker lives on m_thread, the queued invokeMethod in next() runs the Sender
    // there and not on the caller's thread.
    m_worker->moveToThread(&m_thread);
    m_thread.start();
}

MailRun::~MailRun()
{
    m_cancelled = true;
    m_thread.quit();
    // wait() blocks until a Sender call in progress returns, so the worker is not deleted while it
    // is still in use.
    m_thread.wait();
    delete m_worker;
}

int MailRun::percent(int counter, int total)
{
    if (total <= 0)
        return 0;
    // Example: 1 of 8 gives 12.5, which rounds to 12; 3 of 8 gives 37.5, which rounds to 38.
    return int(std::nearbyint(counter * (100.0 / total))); // the default rounding: halves to even
}

void MailRun::start()
{
    m_counter = 0;
    m_cancelled = false;
    next();
}

void MailRun::next()
{
    // m_counter counts the messages begun. An empty list finishes at once, with no messageStarted.
    if (m_cancelled || m_counter >= total()) {
        m_running = false;
        Q_EMIT finished();
        return;
    }
    m_running = true;
    ++m_counter;
    Q_EMIT messageStarted(m_counter, total(), percent(m_counter, total()));
    MailMessage message = m_message;
    // The counter was raised first, so the recipient's index is counter - 1.
    message.toAddress = m_recipients[m_counter - 1].email.trimmed();
    const QDateTime when = m_clock.now();
    QMetaObject::invokeMethod(
        m_worker,
        [this, sender = m_sender, message, when] {
            // This runs on m_thread. The result is copied into the lambda that is queued back to
            // the run.
            const SendResult result = sender(message, when);
            QMetaObject::invokeMethod(
                this, [this, result] { done(result); }, Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
}

void MailRun::done(const SendResult &result)
{
    Q_EMIT messageFinished(m_recipients[m_counter - 1].name, result.ok, result.error);
    // Back to the event loop before the next message: a "Cancelar" waiting there is seen first.
    QTimer::singleShot(0, this, &MailRun::next);
}

} // namespace quelvara
