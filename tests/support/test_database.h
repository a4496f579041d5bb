#pragma once
// A database of its own for one test, on the test server that the test command starts
// ($QUELVARA_CONFIG names its settings file: port, account, password). Dropped at the end.
#include "data/connection.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace quelvara::test {

// The test server's connection settings (no database chosen).
ConnectionSettings testServer();

class TestDatabase {
public:
    enum class Contents { ClinicSchema, Empty };

    // Creates database "qvt_<purpose>_<pid>_<n>" with the clinic's tables (or none).
    explicit TestDatabase(const QString &purpose, Contents contents = Contents::ClinicSchema);
    ~TestDatabase();
    TestDatabase(const TestDatabase &) = delete;
    TestDatabase &operator=(const TestDatabase &) = delete;

    bool ok() const { return m_error.isEmpty(); }
    QString error() const { return m_error; }
    QString name() const { return m_settings.database; }
    ConnectionSettings settings() const { return m_settings; }

    // An open connection to this database under connectionName (opened on first use).
    QSqlDatabase connection(const QString &connectionName = QStringLiteral("test"));
    // Runs one statement; fails the test (returns false) with the server's message.
    bool exec(const QString &sql);
    // The single value of a query ("SELECT COUNT(*) ...").
    QVariant scalar(const QString &sql);

private:
    ConnectionSettings m_settings;
    QString m_error;
    QStringList m_connections;
};

} // namespace quelvara::test
