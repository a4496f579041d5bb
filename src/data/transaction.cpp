/*
 * Tracks whether the runner's transaction is open, so commit or rollback reaches the runner at
 * most once, and a failed begin never does.
 */
#include "data/transaction.h"

namespace quelvara {

Transaction::Transaction(const SqlRunner &runner, QString *error)
    : m_runner(runner)
    , m_open(m_runner.beginTransaction(error))
{
}

bool Transaction::commit(QString *error)
{
    if (!m_open)
        return false;
    m_open = false;
    return m_runner.commit(error);
}

void Transaction::rollback()
{
    if (m_open)
        m_runner.rollback();
    m_open = false;
}

} // namespace quelvara
