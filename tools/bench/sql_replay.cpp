/*
 * Replays recorded statements straight through the MySQL/MariaDB C client library. connect runs on
 * the first run if no connection is open, and the connection is kept until disconnect or
 * destruction. Statements without binds go through a text query, and those with binds are
 * prepared, bound by their Qt type and executed. Every result row is fetched and then discarded.
 * The first failing statement stops the run and leaves the client's message in m_error.
 */
#include "sql_replay.h"

#include <QDate>
#include <QTime>

#include <mysql.h>

#include <cstring>
#include <vector>

namespace quelvara::bench {

SqlReplay::~SqlReplay()
{
    disconnect();
}

// Clears the pointer, so repeated calls, including the destructor's, close the handle once.
void SqlReplay::disconnect()
{
    if (m_mysql)
        mysql_close(m_mysql);
    m_mysql = nullptr;
}

bool SqlReplay::connect()
{
    disconnect();
    m_mysql = mysql_init(nullptr);
    const QByteArray host = (m_settings.host.isEmpty() || m_settings.host == QLatin1String("localhost"))
                                ? QByteArray("127.0.0.1")
                                : m_settings.host.toUtf8();
    const QByteArray user = m_settings.user.toUtf8();
    const QByteArray password = m_settings.password.toUtf8();
    const QByteArray database = m_settings.database.toUtf8();
    // Set before connecting, so the UTF-8 bytes that toUtf8 produces are taken as utf8mb4 text.
    mysql_options(m_mysql, MYSQL_SET_CHARSET_NAME, "utf8mb4");
    if (!mysql_real_connect(m_mysql, host.constData(), user.constData(), password.constData(), database.constData(),
                            unsigned(m_settings.port), nullptr, 0)) {
        // The message is read before disconnect, because mysql_close frees the handle it comes
        // from.
        m_error = QString::fromUtf8(mysql_error(m_mysql));
        disconnect();
        return false;
    }
    return true;
}

QString SqlReplay::serverVersion()
{
    return m_mysql ? QString::fromUtf8(mysql_get_server_info(m_mysql)) : QString();
}

bool SqlReplay::runPlain(const QByteArray &sql)
{
    if (mysql_real_query(m_mysql, sql.constData(), sql.size()) != 0) {
        m_error = QString::fromUtf8(mysql_error(m_mysql));
        return false;
    }
    // mysql_store_result buffers the whole result on the client. It gives null for statements
    // without rows, and those need no freeing.
    if (MYSQL_RES *result = mysql_store_result(m_mysql)) {
        const unsigned columns = mysql_num_fields(result);
        // The field lengths, plus one per non-null field, are summed into a volatile, so every
        // fetched row is actually read and the loop cannot be optimized away.
        volatile std::size_t touched = 0;
        while (MYSQL_ROW row = mysql_fetch_row(result)) {
            const unsigned long *lengths = mysql_fetch_lengths(result);
            for (unsigned c = 0; c < columns; ++c)
                touched = touched + lengths[c] + (row[c] ? 1 : 0);
        }
        mysql_free_result(result);
    }
    return true;
}

bool SqlReplay::runPrepared(const QByteArray &sql, const QVariantList &binds)
{
    MYSQL_STMT *stmt = mysql_stmt_init(m_mysql);
    const auto fail = [&] {
        m_error = QString::fromUtf8(mysql_stmt_error(stmt));
        mysql_stmt_close(stmt);
        return false;
    };
    if (mysql_stmt_prepare(stmt, sql.constData(), sql.size()) != 0)
        return fail();

    // The parallel vectors are sized once and never resized, so the addresses bound into params
    // stay valid until execute.
    const std::size_t count = std::size_t(binds.size());
    std::vector<MYSQL_BIND> params(count);
    std::vector<long long> integers(count);
    std::vector<double> doubles(count);
    std::vector<QByteArray> texts(count);
    std::vector<unsigned long> lengths(count);
    std::vector<MYSQL_TIME> times(count);
    std::vector<my_bool> nulls(count);
    for (std::size_t i = 0; i < count; ++i) {
        MYSQL_BIND &b = params[i];
        std::memset(&b, 0, sizeof b);
        const QVariant &v = binds[qsizetype(i)];
        nulls[i] = v.isNull();
        b.is_null = &nulls[i];
        switch (v.typeId()) {
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::UInt:
        case QMetaType::ULongLong:
        case QMetaType::Bool:
            integers[i] = v.toLongLong();
            b.buffer_type = MYSQL_TYPE_LONGLONG;
            b.buffer = &integers[i];
            break;
        case QMetaType::Double:
            doubles[i] = v.toDouble();
            b.buffer_type = MYSQL_TYPE_DOUBLE;
            b.buffer = &doubles[i];
            break;
        case QMetaType::QDate: {
            const QDate d = v.toDate();
            std::memset(&times[i], 0, sizeof(MYSQL_TIME));
            times[i].year = unsigned(d.year());
            times[i].month = unsigned(d.month());
            times[i].day = unsigned(d.day());
            times[i].time_type = MYSQL_TIMESTAMP_DATE;
            b.buffer_type = MYSQL_TYPE_DATE;
            b.buffer = &times[i];
            break;
        }
        case QMetaType::QTime: {
            const QTime t = v.toTime();
            std::memset(&times[i], 0, sizeof(MYSQL_TIME));
            times[i].hour = unsigned(t.hour());
            times[i].minute = unsigned(t.minute());
            times[i].second = unsigned(t.second());
            times[i].time_type = MYSQL_TIMESTAMP_TIME;
            b.buffer_type = MYSQL_TYPE_TIME;
            b.buffer = &times[i];
            break;
        }
        default:
            // A QByteArray is sent as blob bytes; any other type is sent as the UTF-8 text of
            // toString.
            texts[i] = v.typeId() == QMetaType::QByteArray ? v.toByteArray() : v.toString().toUtf8();
            lengths[i] = static_cast<unsigned long>(texts[i].size());
            b.buffer_type = v.typeId() == QMetaType::QByteArray ? MYSQL_TYPE_BLOB : MYSQL_TYPE_STRING;
            b.buffer = texts[i].data();
            b.buffer_length = lengths[i];
            b.length = &lengths[i];
            break;
        }
    }
    // run only calls this with binds, so count is nonzero there, and a zero count skips binding.
    if ((count && mysql_stmt_bind_param(stmt, params.data()) != 0) || mysql_stmt_execute(stmt) != 0)
        return fail();
    if (MYSQL_RES *meta = mysql_stmt_result_metadata(stmt)) {
        const unsigned columns = mysql_num_fields(meta);
        std::vector<MYSQL_BIND> out(columns);
        // Each column is fetched as text into a 512-byte buffer. Longer values make the fetch
        // return MYSQL_DATA_TRUNCATED, which the loop below accepts, so every row is still read.
        std::vector<QByteArray> buffers(columns, QByteArray(512, '\0'));
        std::vector<unsigned long> outLengths(columns);
        std::vector<my_bool> outNulls(columns), errors(columns);
        for (unsigned c = 0; c < columns; ++c) {
            std::memset(&out[c], 0, sizeof(MYSQL_BIND));
            out[c].buffer_type = MYSQL_TYPE_STRING;
            out[c].buffer = buffers[c].data();
            out[c].buffer_length = 512;
            out[c].length = &outLengths[c];
            out[c].is_null = &outNulls[c];
            out[c].error = &errors[c];
        }
        mysql_stmt_bind_result(stmt, out.data());
        if (mysql_stmt_store_result(stmt) != 0) {
            mysql_free_result(meta);
            return fail();
        }
        int status = 0;
        // The loop ends at MYSQL_NO_DATA or at an error.
        while ((status = mysql_stmt_fetch(stmt)) == 0 || status == MYSQL_DATA_TRUNCATED) {
        }
        mysql_free_result(meta);
    }
    mysql_stmt_close(stmt);
    return true;
}

// Statements before a failure have already run and are not undone.
bool SqlReplay::run(const QList<Statement> &statements)
{
    if (!m_mysql && !connect())
        return false;
    for (const Statement &s : statements) {
        const QByteArray sql = s.sql.toUtf8();
        if (!(s.binds.isEmpty() ? runPlain(sql) : runPrepared(sql, s.binds)))
            return false;
    }
    return true;
}

} // namespace quelvara::bench
