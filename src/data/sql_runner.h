#pragma once
// Runs one statement with bound values on the data module's connection. When the server has
// dropped the connection (restarted overnight, a network hiccup), the connection is opened
// again once and the statement repeated, so a station left open keeps working — except inside
// a transaction, whose work a new connection would not carry on.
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

    // The executed query, or nothing with the server's message in error.
    std::optional<QSqlQuery> run(const QString &sql, const QVariantList &binds = {}, QString *error = nullptr,
                                 bool forwardOnly = true) const;
    QSqlDatabase database() const { return m_connection(); }

    // One transaction on the connection (copies of this runner share it).
    bool beginTransaction(QString *error = nullptr) const;
    bool commit(QString *error = nullptr) const;
    void rollback() const;
    bool inTransaction() const { return m_shared->inTransaction; }

    // Sees every statement before it runs (copies of this runner share it): the benchmark
    // records what an operation sends, to time the same statements without the program.
    using Observer = std::function<void(const QString &sql, const QVariantList &binds)>;
    void setObserver(Observer observer) const { m_shared->observer = std::move(observer); }

private:
    struct Shared {
        bool inTransaction = false;
        Observer observer;
    };
    std::function<QSqlDatabase()> m_connection;
    std::shared_ptr<Shared> m_shared;
};

} // namespace quelvara
