#pragma once
// Writes many rows into one table quickly: multi-row prepared INSERT statements with bound
// values (as many rows per statement as the 65,535 placeholders of the protocol allow, at most
// rowsPerStatement), committed in transactions of a few tens of thousands of rows. finish()
// commits what the connection has written so far, also for other writers on it.
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

namespace quelvara::seed {

class BulkWriter {
public:
    BulkWriter(QSqlDatabase db, const QString &table, const QStringList &columns, int rowsPerStatement = 1000);
    ~BulkWriter(); // flushes; a failure here is only kept in error()
    BulkWriter(const BulkWriter &) = delete;
    BulkWriter &operator=(const BulkWriter &) = delete;

    // Appends one value of the current row; a row is complete after columns().size() values.
    BulkWriter &operator<<(const QVariant &value);
    // Writes what is pending and commits. False (with error()) when the server refused it.
    bool finish();

    bool ok() const { return m_error.isEmpty(); }
    QString error() const { return m_error; }
    qint64 rows() const { return m_rows; }
    const QString &table() const { return m_table; }

private:
    bool flushStatement(int rowCount);
    QString statementText(int rowCount) const;

    QSqlDatabase m_db;
    QString m_table;
    QStringList m_columns;
    int m_rowsPerStatement;
    QVector<QVariant> m_values;
    qint64 m_rows = 0; // rows written
    QString m_error;
    struct Prepared;
    Prepared *m_full = nullptr; // the statement for a whole batch, prepared once
};

} // namespace quelvara::seed
