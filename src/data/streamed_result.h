#pragma once
// The rows of one statement as the server sends them, read off the wire one at a time through the
// client library (Qt's driver always stores a whole result before handing over its first row).
// Runs on an open connection that nothing else uses until the result goes.
#include <QByteArray>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>

struct st_mysql;
struct st_mysql_res;

namespace quelvara {

// The client library's handle of an open Qt connection to the server; null for another driver.
st_mysql *clientHandle(const QSqlDatabase &db);

class StreamedResult {
public:
    // Sends the statement; null with the server's message in error when it failed.
    static std::unique_ptr<StreamedResult> run(const QSqlDatabase &db, const QString &sql, QString *error);
    ~StreamedResult(); // reads whatever rows are left: stop the statement first to leave early
    StreamedResult(const StreamedResult &) = delete;
    StreamedResult &operator=(const StreamedResult &) = delete;

    const QStringList &columns() const { return m_columns; }
    // On to the next row; false past the last one (or on a failure: error() tells).
    bool next();
    QVariant value(int column) const { return m_row.value(column); }
    const QString &error() const { return m_error; }

private:
    StreamedResult(st_mysql *mysql, st_mysql_res *result);
    st_mysql *m_mysql;
    st_mysql_res *m_result;
    QStringList m_columns;
    QList<int> m_types;
    QList<bool> m_binary;
    QVariantList m_row;
    QString m_error;
};

} // namespace quelvara
