/*
 * Runs a long work on a thread and a database connection of its own while a modal dialog with a
 * progress bar and a cancel button keeps the interface thread in its event loop. The worker opens
 * its connection and records the server's connection id in a RunningConnection. A cancel click
 * from the interface thread uses that id to interrupt the running statement. The work gets a
 * WorkContext holding the runner, the shared cancel flag and a progress callback, and
 * inTransaction wraps one body of it in a transaction that is rolled back on failure or cancel.
 * The dialog is shown again until the worker sets its end flag, and the thread is joined before
 * the result is returned.
 */
#include "widgets/background_work.h"

#include "data/transaction.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QMutex>
#include <QProgressBar>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QThread>
#include <QVBoxLayout>

#include <memory>

namespace quelvara {

namespace {

// This text replaces whatever error the interrupted statement left when inTransaction finds the
// context cancelled.
constexpr auto CancelledText = "operação cancelada";

// The connection a work runs on, known to the interface thread so that "Cancelar" can interrupt
// the statement it is running.
class RunningConnection {
public:
    // Called from the worker thread: with the id after connecting, and with 0 once the work
    // returns, so a cancel click after that interrupts nothing.
    void set(qlonglong id)
    {
        QMutexLocker lock(&m_mutex);
        m_id = id;
    }
    // Interrupts the statement running on the work's connection, from a short connection of
    // the interface thread (the work's own is busy).
    void interrupt(const ConnectionSettings &settings)
    {
        // The lock is held through the whole interrupt, so a set(0) from the worker waits until
        // the kill has been sent.
        QMutexLocker lock(&m_mutex);
        // The id is 0 before it was read, when reading it failed, and after the work returned;
        // there is then nothing to interrupt.
        if (m_id <= 0)
            return;
        const ConnectionName name(QStringLiteral("cancelar"));
        // If this connection cannot be opened, the statement runs on, and only the cancel flag
        // stops the work, when the work checks it.
        if (!openConnection(name.name(), settings).ok())
            return;
        QSqlQuery kill(QSqlDatabase::database(name.name(), false));
        // KILL QUERY ends the statement the worker's connection is running but leaves that
        // connection open.
        kill.exec(QStringLiteral("KILL QUERY %1").arg(m_id));
    }

private:
    QMutex m_mutex;
    qlonglong m_id = 0;
};

} // namespace

bool inTransaction(const WorkContext &context, const std::function<bool(QString &error)> &body, QString &error)
{
    // When the transaction cannot be opened, body never runs and false is returned with whatever
    // the Transaction left in error.
    Transaction transaction(context.runner(), &error);
    if (!transaction.isOpen())
        return false;
    // Commit is tried only when body succeeded and no cancel came in meanwhile; every other path
    // falls through to the rollback.
    if (body(error) && !context.cancelled() && transaction.commit(&error))
        return true;
    transaction.rollback();
    if (context.cancelled())
        error = QString::fromUtf8(CancelledText);
    return false;
}

WorkResult runInBackground(const ConnectionSettings &settings, QWidget *parent, const QString &caption,
                           const std::function<bool(const WorkContext &, QString &error)> &work)
{
    QDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("TFrmProcessando"));
    dialog.setWindowTitle(QStringLiteral("Processando"));
    dialog.setModal(true);
    auto *text = new QLabel(caption, &dialog);
    text->setWordWrap(true);
    auto *bar = new QProgressBar(&dialog);
    bar->setObjectName(QStringLiteral("PbProgresso"));
    bar->setRange(0, 0); // busy until the work says how far it is
    bar->setMinimumWidth(320);
    auto *cancel = new QPushButton(QStringLiteral("Cancelar"), &dialog);
    cancel->setObjectName(QStringLiteral("BtCancelar"));
    cancel->setAutoDefault(false);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cancel);
    auto *layout = new QVBoxLayout(&dialog);
    layout->addWidget(text);
    layout->addWidget(bar);
    layout->addLayout(buttons);

    // Shared with the worker: cancelled is set on the interface thread and read through
    // WorkContext; ended is set by the worker as its last step and decides whether the dialog is
    // shown again.
    std::atomic<bool> cancelled = false;
    std::atomic<bool> ended = false;
    RunningConnection running;
    WorkResult result;
    // Called on the worker thread, it touches the bar only through a queued call on the interface
    // thread. For example, progress(150, 100) shows 100 of 100, and progress(5, 0) shows a busy
    // bar.
    const auto progress = [bar](int done, int total) {
        QMetaObject::invokeMethod(
            bar,
            [bar, done, total] {
                bar->setRange(0, qMax(0, total));
                bar->setValue(total > 0 ? qBound(0, done, total) : 0);
            },
            Qt::QueuedConnection);
    };
    // The lambda captures locals by reference; they outlive it because this function joins the
    // thread before returning.
    std::unique_ptr<QThread> thread(QThread::create([&] {
        const ConnectionName name(QStringLiteral("trabalho"));
        const ConnectResult opened = openConnection(name.name(), settings);
        if (!opened.ok()) {
            result = {WorkOutcome::Failed, opened.message};
            ended = true;
            return;
        }
        const SqlRunner runner([n = name.name()] { return QSqlDatabase::database(n, false); });
        // Without an id (the query failed or gave no row), the id stays 0 and Cancelar only raises
        // the flag.
        if (auto id = runner.run(QStringLiteral("SELECT CONNECTION_ID()")); id && id->next())
            running.set(id->value(0).toLongLong());
        QString error;
        const bool ok = work(WorkContext(runner, cancelled, progress), error);
        // The id is cleared as soon as the work returns, so from then on a cancel click sends no
        // KILL.
        running.set(0);
        if (ok)
            result = {WorkOutcome::Done, {}};
        else if (cancelled.load())
            result = {WorkOutcome::Cancelled, {}};
        else
            result = {WorkOutcome::Failed, error};
        ended = true;
    }));
    // Queued because finished is emitted on the worker thread; accept ends the current exec.
    QObject::connect(thread.get(), &QThread::finished, &dialog, &QDialog::accept, Qt::QueuedConnection);
    QObject::connect(cancel, &QPushButton::clicked, &dialog, [&] {
        // The flag goes up before the interrupt and the button is disabled, so the kill is sent
        // once per run.
        cancelled = true;
        cancel->setEnabled(false);
        text->setText(QStringLiteral("Cancelando..."));
        running.interrupt(settings);
    });
    // Esc and the window's close button cancel too; the dialog stays until the work has ended.
    QObject::connect(&dialog, &QDialog::rejected, &dialog, [&] {
        // A rejection after the work ended, or after a cancel, does nothing more; otherwise it
        // runs the button's own handler.
        if (!ended.load() && !cancelled.load())
            cancel->click();
    });
    thread->start();
    // ended is set before the thread emits finished, so the accept that signal queues ends the
    // last exec.
    do
        dialog.exec();
    while (!ended.load());
    // Joins the thread before the locals it refers to go out of scope.
    thread->wait();
    return result;
}

} // namespace quelvara
