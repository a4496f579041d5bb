#pragma once
// The one way to open a transaction on a connection: a guard that rolls the transaction back when
// it goes out of scope without commit(). Inside it, table objects' saves join the transaction
// instead of committing on their own, and nothing is repeated on a new connection.
//
//     Transaction transaction(dados.runner(), &error);
//     if (!transaction.isOpen())
//         return false;
//     ... statements, saves ...
//     return transaction.commit(&error); // otherwise the destructor rolls back
//
// A commit that fails with runner.lastFailure() == SqlRunner::Failure::OutcomeUnknown lost its
// answer with the connection: runner.settle() and then reading the rows tells what happened.
#include "data/sql_runner.h"

#include <QString>

namespace quelvara {

class Transaction {
public:
    explicit Transaction(const SqlRunner &runner, QString *error = nullptr);
    ~Transaction() { rollback(); }
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

    // False when the transaction could not be started (error tells why).
    bool isOpen() const { return m_open; }
    // Commits; false (and nothing stays open) when the server did not confirm it.
    bool commit(QString *error = nullptr);
    // Undoes the work now (the destructor does it otherwise); nothing when already closed.
    void rollback();

private:
    SqlRunner m_runner;
    bool m_open;
};

} // namespace quelvara
