#pragma once
// Runs one statement with bound values on the data module's connection. When the server has
// dropped the connection (restarted overnight, a network hiccup), the connection is opened
// again once and the statement repeated — but only when repeating cannot do anything twice: the
// server never received it (the connection was found gone before it was sent, or it failed
// while being prepared), or it only reads. A write whose connection broke while the server was
// running it has an unknown outcome: it is reported (lastFailure() == OutcomeUnknown), never
// sent again, and the caller learns what happened by reading the row again. Nothing is repeated
// inside a transaction, whose work a new connection would not carry on.
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariantList>
#include <functional>
#include <memory>
#include <optional>

namespace quelvara {

class SqlRunner {
public:
    explicit SqlRunner(std::function<QSqlDatabase()> connection)
        : m_connection(std::move(connection))
        , m_shared(std::make_shared<Shared>())
    {
    }

    // Why the last statement (or transaction step) failed.
    enum class Failure {
        None,
        Statement,      // the server refused it (syntax, a constraint, a lock timeout, ...)
        Unreachable,    // no connection could be opened: the server does not answer
        OutcomeUnknown, // the connection broke while the server had the statement
    };

    // The executed query, or nothing with the server's message in error.
    std::optional<QSqlQuery> run(const QString &sql, const QVariantList &binds = {}, QString *error = nullptr,
                                 bool forwardOnly = true) const;
    QSqlDatabase database() const { return m_connection(); }
    Failure lastFailure() const { return m_shared->failure; }

    // One transaction on the connection (copies of this runner share it), opened and closed only
    // through a Transaction guard (data/transaction.h). A statement that fails inside it with a
    // deadlock or a broken connection has lost the whole transaction: the commit then fails too.
    bool inTransaction() const { return m_shared->inTransaction; }
    // After a commit whose outcome is unknown: waits until the server has finished with the
    // broken connection (its transaction is then committed or rolled back for good), so that
    // reading the rows again tells what happened. False when that cannot be learned.
    bool settle(QString *error = nullptr) const;

    // Counts the times the connection was opened again: results read before a new connection
    // belong to the old one and must not be used.
    quint64 generation() const { return m_shared->generation; }

    // Sees every statement before it runs (copies of this runner share it): the benchmark
    // records what an operation sends, to time the same statements without the program.
    using Observer = std::function<void(const QString &sql, const QVariantList &binds)>;
    void setObserver(Observer observer) const { m_shared->observer = std::move(observer); }

    // The server's number of the last failure (1213 a deadlock, 1205 a lock wait timeout), 0
    // after a success.
    int lastErrorCode() const { return m_shared->lastErrorCode; }

private:
    friend class Transaction;
    bool beginTransaction(QString *error = nullptr) const;
    bool commit(QString *error = nullptr) const;
    void rollback() const;

    struct Shared {
        bool inTransaction = false;
        bool transactionLost = false;
        QString transactionLostError;
        Failure failure = Failure::None;
        quint64 generation = 0;
        bool broken = false;         // a connection error was seen: open a new one before the next statement
        qint64 connectionId = 0;     // the server's number of the current connection, once asked
        qint64 lostConnectionId = 0; // the connection of the last transaction whose outcome is unknown
        Observer observer;
        int lastErrorCode = 0;
    };
    bool reopen(QSqlDatabase &db) const;
    bool ready(QSqlDatabase &db, QString *error) const;
    void noteFailure(const QSqlError &failure, bool repeatable) const;
    std::function<QSqlDatabase()> m_connection;
    std::shared_ptr<Shared> m_shared;
};

// True for the client's errors of a connection that is gone or cannot be made.
bool isConnectionError(int nativeErrorCode);

} // namespace quelvara
