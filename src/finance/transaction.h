#pragma once
// One transaction on the data module's connection for the money rules that change several rows:
// rolled back when it goes out of scope without commit().
#include "data/dm_dados.h"

namespace quelvara::finance {

class Transaction {
public:
    Transaction(TDmDados &dados, QString *error)
        : m_dados(dados)
        , m_open(dados.runner().beginTransaction(error))
    {
    }
    ~Transaction() { rollback(); }
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

    bool isOpen() const { return m_open; }
    bool commit(QString *error)
    {
        m_open = false;
        return m_dados.runner().commit(error);
    }
    void rollback()
    {
        if (m_open)
            m_dados.runner().rollback();
        m_open = false;
    }

private:
    TDmDados &m_dados;
    bool m_open;
};

} // namespace quelvara::finance
