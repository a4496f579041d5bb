#include "data/sql_runner.h"

#include <QSqlError>

namespace quelvara {

namespace {
bool connectionLost(const QSqlError &error)
{
    const int code = error.nativeErrorCode().toInt();
    return code == 2006 || code == 2013 || code == 2003 || code == 2055;
}

bool attempt(QSqlQuery &q, const QString &sql, const QVariantList &binds)
{
    if (binds.isEmpty())
        return q.exec(sql);
    if (!q.prepare(sql))
        return false;
    for (const QVariant &v : binds)
        q.addBindValue(v);
    return q.exec();
}
} // namespace

std::optional<QSqlQuery> SqlRunner::run(const QString &sql, const QVariantList &binds, QString *error, bool forwardOnly) const
{
    if (m_shared->observer)
        m_shared->observer(sql, binds);
    QSqlDatabase db = m_connection();
    if (!db.isOpen() && !db.open()) {
        if (error)
            *error = db.lastError().text();
        return std::nullopt;
    }
    for (int tryNumber = 0; tryNumber < 2; ++tryNumber) {
        QSqlQuery q(db);
        q.setForwardOnly(forwardOnly);
        if (attempt(q, sql, binds)) {
            m_shared->lastErrorCode = 0;
            return q;
        }
        const QSqlError failure = q.lastError();
        m_shared->lastErrorCode = failure.nativeErrorCode().toInt();
        if (tryNumber == 0 && !m_shared->inTransaction && connectionLost(failure)) {
            db.close();
            if (db.open())
                continue;
        }
        if (error)
            *error = failure.text();
        return std::nullopt;
    }
    return std::nullopt;
}

bool SqlRunner::beginTransaction(QString *error) const
{
    if (m_shared->observer)
        m_shared->observer(QStringLiteral("START TRANSACTION"), {});
    QSqlDatabase db = m_connection();
    if ((!db.isOpen() && !db.open()) || !db.transaction()) {
        if (error)
            *error = db.lastError().text();
        return false;
    }
    m_shared->inTransaction = true;
    return true;
}

bool SqlRunner::commit(QString *error) const
{
    if (m_shared->observer)
        m_shared->observer(QStringLiteral("COMMIT"), {});
    QSqlDatabase db = m_connection();
    m_shared->inTransaction = false;
    if (db.commit())
        return true;
    m_shared->lastErrorCode = db.lastError().nativeErrorCode().toInt();
    if (error)
        *error = db.lastError().text();
    db.rollback();
    return false;
}

void SqlRunner::rollback() const
{
    if (m_shared->observer)
        m_shared->observer(QStringLiteral("ROLLBACK"), {});
    m_shared->inTransaction = false;
    m_connection().rollback();
}

} // namespace quelvara
