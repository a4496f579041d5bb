#pragma once
// Work that can take long on a large clinic (a campaign, an import), run on a connection and a
// thread of its own while the window stays painted and the status-bar clock keeps ticking: a
// modal "Processando" dialog shows a progress bar and "Cancelar". The work writes in one
// transaction of its own; "Cancelar" interrupts the statement running on the server (KILL QUERY)
// and the transaction is rolled back, so a cancelled work leaves nothing written.
#include "data/connection.h"
#include "data/sql_runner.h"

#include <QString>

#include <atomic>
#include <functional>

class QWidget;

namespace quelvara {

// What the work sees while it runs on its own thread.
class WorkContext {
public:
    WorkContext(SqlRunner runner, const std::atomic<bool> &cancelled, std::function<void(int done, int total)> progress)
        : m_runner(std::move(runner))
        , m_cancelled(cancelled)
        , m_progress(std::move(progress))
    {
    }
    const SqlRunner &runner() const { return m_runner; }
    // True once "Cancelar" was pressed: the work rolls back and stops.
    bool cancelled() const { return m_cancelled.load(); }
    // done of total steps; a total of 0 shows a busy bar.
    void progress(int done, int total) const { m_progress(done, total); }

private:
    SqlRunner m_runner;
    const std::atomic<bool> &m_cancelled;
    std::function<void(int, int)> m_progress;
};

enum class WorkOutcome { Done, Failed, Cancelled };

struct WorkResult {
    WorkOutcome outcome = WorkOutcome::Done;
    QString error; // the server's message when Failed
};

// Runs work on a new connection (settings) on a thread of its own, showing the dialog over
// parent with caption as its text until the work ends. work returns false with error set when
// it failed; it runs its own transaction (WorkContext::runner()) and rolls it back when it fails
// or is cancelled. The dialog's name is "TFrmProcessando", its button "BtCancelar".
WorkResult runInBackground(const ConnectionSettings &settings, QWidget *parent, const QString &caption,
                           const std::function<bool(const WorkContext &, QString &error)> &work);

// One transaction on the context's connection: body, then commit; rolled back when body fails,
// when the commit fails, or when the work was cancelled meanwhile. False with error otherwise.
bool inTransaction(const WorkContext &context, const std::function<bool(QString &error)> &body, QString &error);

} // namespace quelvara
