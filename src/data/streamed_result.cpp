/*
 * Runs one statement through the MySQL client library and hands its rows over one at a time as the
 * server sends them. clientHandle takes the library's connection handle out of a Qt connection,
 * and run sends the SQL and opens an unbuffered result. The constructor records each column's
 * name, type and binary flag. next fetches a row and turns each field's text into a QVariant by
 * the recorded type. The destructor frees the result, so the connection is busy from run until the
 * object goes.
 */
#include "data/streamed_result.h"

#include <QDate>
#include <QDateTime>
#include <QSqlDriver>
#include <QTime>

#include <mysql.h>

namespace quelvara {

st_mysql *clientHandle(const QSqlDatabase &db)
{
    if (!db.driver())
        return nullptr;
    const QVariant handle = db.driver()->handle();
    // The driver's handle is a QVariant holding a pointer; its type name is checked under both
    // spellings before the cast, so another driver's handle gives null.
    if (!handle.isValid() || (qstrcmp(handle.typeName(), "MYSQL*") != 0 && qstrcmp(handle.typeName(), "st_mysql*") != 0))
        return nullptr;
    return *static_cast<MYSQL *const *>(handle.constData());
}

std::unique_ptr<StreamedResult> StreamedResult::run(const QSqlDatabase &db, const QString &sql, QString *error)
{
    MYSQL *mysql = clientHandle(db);
    if (!mysql) {
        if (error)
            *error = QStringLiteral("no connection to the server");
        return nullptr;
    }
    const QByteArray text = sql.toUtf8();
    // The length is passed explicitly, so the server reads the UTF-8 byte count rather than the
    // character count.
    if (mysql_real_query(mysql, text.constData(), static_cast<unsigned long>(text.size())) != 0) {
        if (error)
            *error = QString::fromUtf8(mysql_error(mysql));
        return nullptr;
    }
    // mysql_use_result leaves the rows on the wire for mysql_fetch_row to pull one by one; a
    // statement that returns no rows gives null here and is reported as a failure.
    MYSQL_RES *result = mysql_use_result(mysql);
    if (!result) {
        if (error)
            *error = QString::fromUtf8(mysql_error(mysql));
        return nullptr;
    }
    return std::unique_ptr<StreamedResult>(new StreamedResult(mysql, result));
}

StreamedResult::StreamedResult(st_mysql *mysql, st_mysql_res *result)
    : m_mysql(mysql)
    , m_result(result)
{
    // next takes the row width from m_columns.size() and reads m_types and m_binary at the same
    // indexes.
    const unsigned int count = mysql_num_fields(result);
    const MYSQL_FIELD *fields = mysql_fetch_fields(result);
    for (unsigned int i = 0; i < count; ++i) {
        m_columns << QString::fromUtf8(fields[i].name);
        m_types << int(fields[i].type);
        // A column counts as binary only when its charset number is 63 and BINARY_FLAG is also
        // set.
        m_binary << (fields[i].charsetnr == 63 && (fields[i].flags & BINARY_FLAG));
    }
}

StreamedResult::~StreamedResult()
{
    mysql_free_result(m_result);
}

bool StreamedResult::next()
{
    // Cleared first, so value() gives invalid variants after the last row or a failure.
    m_row.clear();
    MYSQL_ROW row = mysql_fetch_row(m_result);
    if (!row) {
        // A null row means either the end or an error; only a nonzero error number tells them
        // apart, so m_error stays empty at a normal end.
        if (mysql_errno(m_mysql) != 0)
            m_error = QString::fromUtf8(mysql_error(m_mysql));
        return false;
    }
    const unsigned long *lengths = mysql_fetch_lengths(m_result);
    for (int i = 0; i < m_columns.size(); ++i) {
        // SQL NULL becomes an invalid QVariant, distinct from an empty string.
        if (!row[i]) {
            m_row << QVariant();
            continue;
        }
        const QByteArray bytes(row[i], qsizetype(lengths[i]));
        switch (m_types[i]) {
        case MYSQL_TYPE_TINY:
        case MYSQL_TYPE_SHORT:
        case MYSQL_TYPE_LONG:
        case MYSQL_TYPE_INT24:
        case MYSQL_TYPE_LONGLONG:
        case MYSQL_TYPE_YEAR:
            // The server sends numbers as text; "-17" becomes -17, and unparsable text becomes 0.
            m_row << bytes.toLongLong();
            break;
        case MYSQL_TYPE_FLOAT:
        case MYSQL_TYPE_DOUBLE:
            m_row << bytes.toDouble();
            break;
        case MYSQL_TYPE_DATE:
            m_row << QDate::fromString(QString::fromLatin1(bytes), Qt::ISODate);
            break;
        case MYSQL_TYPE_TIME:
            m_row << QTime::fromString(QString::fromLatin1(bytes), Qt::ISODate);
            break;
        case MYSQL_TYPE_DATETIME:
        case MYSQL_TYPE_TIMESTAMP:
            m_row << QDateTime::fromString(QString::fromLatin1(bytes), Qt::ISODate);
            break;
        default: // decimals as their digits, texts, and the bytes of binary columns
            // Binary columns keep their raw bytes; decimals are kept as text, so no precision is
            // lost to a double.
            if (m_binary[i])
                m_row << bytes;
            else
                m_row << QString::fromUtf8(bytes);
        }
    }
    return true;
}

} // namespace quelvara
