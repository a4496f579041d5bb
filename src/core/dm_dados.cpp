/*
 * Holds the single named SQL connection and, at start-up, probes every declared table in order,
 * sorting object names into an open list and a failed list. dmd reads the server file and builds
 * the connection settings; openTable then opens the connection lazily on the first table. All
 * failures are summed up in one message at the end.
 */
#include "core/dm_dados.h"

#include "core/dialog_service.h"
#include "core/schema/catalog.h"
#include "core/server_file.h"

#include <QSqlQuery>

namespace quelvara {

TDmDados::TDmDados(const InstallationSettings &settings, DialogService &dialogs, QObject *parent)
    : QObject(parent), m_settings(settings), m_dialogs(dialogs), m_connectionName(QStringLiteral("TDmDados"))
{
    setObjectName(QStringLiteral("TDmDados"));
}

TDmDados::~TDmDados()
{
    {
        QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
        if (db.isOpen())
            db.close();
    }
    if (QSqlDatabase::contains(m_connectionName))
        QSqlDatabase::removeDatabase(m_connectionName);
}

QSqlDatabase TDmDados::database() const
{
    // With open set to false this only looks the connection up and never tries to open it.
    return QSqlDatabase::database(m_connectionName, false);
}

bool TDmDados::isTableOpen(const QString &objectName) const
{
    return m_open.contains(objectName);
}

QString TDmDados::failureSummary(const QStringList &failedObjects, const QString &makerAddress)
{
    QString text;
    for (const QString &object : failedObjects)
        text += QStringLiteral("erro ao abrir ") + object + QLatin1Char('\n');
    return text + QStringLiteral("Contate o suporte técnico da Tormalin [") + makerAddress + QLatin1Char(']');
}

bool TDmDados::openTable(const QString &tableName)
{
    // Opening the first table opens the connection; a server that did not answer then is not
    // asked again for every other table.
    if (!m_connectionTried) {
        m_connectionTried = true;
        openConnection(m_connectionName, m_connection);
    }
    QSqlDatabase db = database();
    if (!db.isOpen())
        return false;
    QSqlQuery q(db);
    // LIMIT 0 checks that the table exists and can be queried without fetching any row.
    return q.exec(QStringLiteral("SELECT * FROM %1 LIMIT 0").arg(quoteIdentifier(tableName)));
}

void TDmDados::dmd(const StatusCallback &status)
{
    const auto host = readServerFile(locateServerFile(m_settings.installationFolder));
    // Without the server file no table is tried, yet the status report and failure summary below
    // still run.
    if (!host) {
        m_dialogs.message(QStringLiteral("Arquivo de configuração do servidor não localizado"));
        m_endRequested = true;
    } else {
        m_connection = ConnectionSettings::from(m_settings, *host);
        for (const schema::Table &table : schema::tables()) {
            if (status)
                status(QStringLiteral("Ativando ") + table.objectName);
            if (openTable(table.name))
                m_open << table.objectName;
            else
                m_failed << table.objectName;
        }
    }
    if (status)
        status(QStringLiteral("Carregando módulos"));
    if (!m_failed.isEmpty())
        m_dialogs.message(failureSummary(m_failed, m_settings.makerAddress));
}

} // namespace quelvara
