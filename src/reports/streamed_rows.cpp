#include "reports/streamed_rows.h"

#include <QSqlDatabase>
#include <QSqlQuery>

namespace quelvara {

StreamedRows::StreamedRows(ConnectionSettings settings, QString connectionPrefix, QString sql)
    : m_settings(std::move(settings))
    , m_prefix(std::move(connectionPrefix))
    , m_sql(std::move(sql))
{
}

StreamedRows::~StreamedRows()
{
    stop();
    m_query.reset(); // before its connection goes
}

void stopStatement(const ConnectionSettings &settings, qlonglong connectionId)
{
    if (connectionId == 0)
        return;
    const ConnectionName stopper(QStringLiteral("parar-consulta"));
    if (!openConnection(stopper.name(), settings).ok())
        return;
    QSqlQuery q(QSqlDatabase::database(stopper.name(), false));
    q.exec(QStringLiteral("KILL QUERY %1").arg(connectionId));
}

void StreamedRows::stop()
{
    // Rows still to come would all be read off the wire before the result could be let go.
    if (m_query && !m_eof)
        stopStatement(m_settings, m_connectionId);
}

void StreamedRows::first()
{
    // Still on the first row of a statement just run (a window reads it to learn of a failure
    // before the preview walks the rows): nothing to run again.
    if (m_query && m_onFirstRow)
        return;
    stop();
    m_query.reset();
    m_eof = true;
    m_error.clear();
    if (!m_connection) {
        m_connection = std::make_unique<ConnectionName>(m_prefix);
        const ConnectResult opened = openConnection(m_connection->name(), m_settings);
        if (!opened.ok()) {
            m_error = opened.message;
            m_connection.reset();
            return;
        }
        QSqlQuery id(QSqlDatabase::database(m_connection->name(), false));
        if (id.exec(QStringLiteral("SELECT CONNECTION_ID()")) && id.next())
            m_connectionId = id.value(0).toLongLong();
    }
    m_query = StreamedResult::run(QSqlDatabase::database(m_connection->name(), false), m_sql, &m_error);
    if (!m_query)
        return;
    m_columns.clear();
    for (int i = 0; i < m_query->columns().size(); ++i)
        m_columns.insert(m_query->columns()[i], i);
    next();
    m_onFirstRow = true;
}

void StreamedRows::next()
{
    m_onFirstRow = false;
    m_eof = !m_query || !m_query->next();
    if (m_eof && m_query && !m_query->error().isEmpty())
        m_error = m_query->error();
}

QVariant StreamedRows::value(const QString &column) const
{
    const auto found = m_columns.constFind(column);
    if (m_eof || !m_query || found == m_columns.cend())
        return {};
    return m_query->value(*found);
}

} // namespace quelvara
