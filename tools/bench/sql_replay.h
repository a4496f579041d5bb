#pragma once
// The bare SQL of an operation: the statements the program sent, run again straight through the
// MariaDB client library (prepared where the program bound values), every row fetched.
#include "data/connection.h"

#include <QList>
#include <QString>
#include <QVariantList>

struct st_mysql;

namespace quelvara::bench {

struct Statement {
    QString sql;
    QVariantList binds;
};

class SqlReplay {
public:
    explicit SqlReplay(ConnectionSettings settings)
        : m_settings(std::move(settings))
    {
    }
    ~SqlReplay();

    // Opens (or reopens) the client connection; false with error() on failure.
    bool connect();
    void disconnect();
    // Runs the statements in order; false with error() at the first failure.
    bool run(const QList<Statement> &statements);
    QString error() const { return m_error; }
    QString serverVersion();

private:
    bool runPlain(const QByteArray &sql);
    bool runPrepared(const QByteArray &sql, const QVariantList &binds);

    ConnectionSettings m_settings;
    st_mysql *m_mysql = nullptr;
    QString m_error;
};

} // namespace quelvara::bench
