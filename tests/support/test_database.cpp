/*
 * Gives each test a freshly created database on the test server, reached through an admin
 * connection that stays registered until the destructor drops the database. Setup failures are not
 * thrown: they land in m_error, which ok() and error() report, and the later steps are skipped.
 * Named connections to the new database are opened on demand, remembered, and closed and removed
 * on destruction.
 */
#include "test_database.h"

#include "data/installation_settings.h"
#include "data/schema/schema_manager.h"

#include <QCoreApplication>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

namespace quelvara::test {

namespace {
QString adminConnection()
{
    return QStringLiteral("test-admin");
}
// Counts TestDatabase objects in this process, so two with the same purpose get distinct names.
int counter = 0;
} // namespace

ConnectionSettings testServer()
{
    const InstallationSettings settings = InstallationSettings::load();
    ConnectionSettings c = ConnectionSettings::from(settings, QStringLiteral("127.0.0.1"));
    // With no database chosen, the admin connection reaches the server itself for DROP and CREATE.
    c.database.clear();
    return c;
}

TestDatabase::TestDatabase(const QString &purpose, Contents contents)
{
    // Leaving early keeps m_settings.database empty, so the destructor drops nothing.
    if (qEnvironmentVariableIsEmpty("QUELVARA_CONFIG")) {
        m_error = QStringLiteral("QUELVARA_CONFIG is not set: run the tests with scripts/test.sh (it starts the test server)");
        return;
    }
    m_settings = testServer();
    QString clean = purpose.toLower();
    // Every character that is not a letter or digit becomes an underscore: purpose "Save & Load"
    // in process 4321 gives qvt_save___load_4321_1 for the first object.
    for (QChar &c : clean)
        if (!c.isLetterOrNumber())
            c = QLatin1Char('_');
    m_settings.database =
        QStringLiteral("qvt_%1_%2_%3").arg(clean.left(30)).arg(QCoreApplication::applicationPid()).arg(++counter);

    const ConnectResult server = openConnection(adminConnection(), m_settings, false);
    if (!server.ok()) {
        m_error = server.message;
        return;
    }
    {
        QSqlDatabase db = QSqlDatabase::database(adminConnection());
        QSqlQuery q(db);
        // A leftover database of the same name is dropped first, so creation starts empty.
        q.exec(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(quoteIdentifier(m_settings.database)));
        const schema::Outcome created = schema::createDatabase(db, m_settings.database);
        if (!created.ok) {
            m_error = created.error;
            return;
        }
    }
    if (contents == Contents::ClinicSchema) {
        // The schema is built over a named connection to the new database; it is remembered like
        // any other and closed in the destructor.
        QSqlDatabase db = connection(QStringLiteral("test-setup"));
        const schema::Outcome upgraded = schema::upgrade(db);
        if (!upgraded.ok)
            m_error = upgraded.error;
    }
}

TestDatabase::~TestDatabase()
{
    // The inner scope lets each QSqlDatabase handle go out of scope before removeDatabase, which
    // Qt expects.
    for (const QString &name : std::as_const(m_connections)) {
        {
            QSqlDatabase db = QSqlDatabase::database(name, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
    }
    if (!m_settings.database.isEmpty() && QSqlDatabase::contains(adminConnection())) {
        {
            QSqlDatabase db = QSqlDatabase::database(adminConnection());
            QSqlQuery q(db);
            q.exec(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(quoteIdentifier(m_settings.database)));
            db.close();
        }
        QSqlDatabase::removeDatabase(adminConnection());
    }
}

QSqlDatabase TestDatabase::connection(const QString &connectionName)
{
    if (QSqlDatabase::contains(connectionName)) {
        QSqlDatabase db = QSqlDatabase::database(connectionName);
        // An existing connection is reused only if it is still open on this database; otherwise it
        // is opened again under the same name.
        if (db.databaseName() == m_settings.database && db.isOpen())
            return db;
    }
    const ConnectResult result = openConnection(connectionName, m_settings);
    // A failed open is recorded, yet the handle is still returned.
    if (!result.ok())
        m_error = result.message;
    if (!m_connections.contains(connectionName))
        m_connections << connectionName;
    return QSqlDatabase::database(connectionName);
}

bool TestDatabase::exec(const QString &sql)
{
    QSqlQuery q(connection());
    if (q.exec(sql))
        return true;
    // Reports the failure at this file and line, with the statement cut to 200 characters.
    QTest::qFail(qPrintable(QStringLiteral("%1: %2").arg(sql.left(200), q.lastError().text())), __FILE__, __LINE__);
    return false;
}

QVariant TestDatabase::scalar(const QString &sql)
{
    QSqlQuery q(connection());
    // A failed query and one with no rows both give an invalid QVariant.
    if (q.exec(sql) && q.next())
        return q.value(0);
    return {};
}

} // namespace quelvara::test
