/*
 * Builds the data module. Each table declaration gets a table object in declared order, each
 * attached to the audit log; the query objects follow, and save rules are added for users, the
 * cash book and the chart of accounts. Every object runs its statements through m_runner, which
 * looks up the module's named connection at each call, so the objects exist before dmd or openWith
 * opens that connection. dmd reads the server file for the host, opens the connection once and
 * then every table in turn. It removes tables left by an interrupted restore and reports every
 * failed table in one message.
 */
#include "data/dm_dados.h"

#include "data/query_declarations.h"
#include "data/restore_service.h"
#include "data/server_file.h"
#include "domain/clock.h"

#include <QTime>

namespace quelvara {

namespace {
// The save rules of a table, on its shared table object and on every one of its own.
void addSaveRules(TableObject &table, const Clock &clock, const Session &session)
{
    // Rules are chosen by object name, so the shared objects and the private ones from
    // newTableObject get the same behaviour.
    if (table.objectName() == QLatin1String("TblFinanceiro")) {
        // The cash book's save rule, whichever window books the entry: the time of booking and
        // the user who booked it are set when the entry is first saved and never changed
        // afterwards.
        table.addBeforeSave([&clock, &session](TableObject &entry) {
            if (entry.state() == TableObject::State::Insert) {
                const QTime now = clock.time();
                // Milliseconds are dropped: a clock reading of 14:05:09.731 is stored as 14:05:09.
                entry.setValue(QStringLiteral("Hora"), QTime(now.hour(), now.minute(), now.second()));
                entry.setValue(QStringLiteral("Usuario"), session.CurrentUserName);
            }
            return true;
        });
    } else if (table.objectName() == QLatin1String("TblPlanoContas")) {
        // Account names are kept in capitals.
        table.addBeforeSave([](TableObject &account) {
            const QString name = account.value(QStringLiteral("Conta")).toString();
            // Written only when the name has lowercase letters: "caixa" is saved as "CAIXA", and a
            // name already in capitals is left untouched.
            if (name != name.toUpper())
                account.setValue(QStringLiteral("Conta"), name.toUpper());
            return true;
        });
    }
}
} // namespace

TDmDados::TDmDados(const InstallationSettings &settings, UserMessages &messages, const Clock &clock, QObject *parent)
    : QObject(parent)
    , m_settings(settings)
    , m_messages(messages)
    , m_clock(clock)
    , m_connectionName(QStringLiteral("TDmDados"))
    , m_runner([name = m_connectionName.name()] { return QSqlDatabase::database(name, false); })
    , m_audit(m_runner, m_session, m_clock)
    , m_backupRestore(m_runner)
{
    setObjectName(QStringLiteral("TDmDados"));
    // The generated accessors index m_tables by TableIndex, so this order must match
    // QUELVARA_TABLE_OBJECTS.
    for (const TableDeclaration &declaration : tableDeclarations()) {
        m_tables.push_back(std::make_unique<TableObject>(declaration, m_runner));
        m_audit.attach(*m_tables.back());
    }
    // Likewise, m_queries must follow the order of QUELVARA_QUERY_OBJECTS for the Sql accessors.
    m_queries = createQueryObjects(m_runner);

    // Saving a restricted user, from any window, first says what the option means.
    TblEspecialistas().addBeforeSave([this](TableObject &users) {
        // Shown on every save of a user whose Restrito is 1, not only when the option is first
        // turned on.
        if (users.value(QStringLiteral("Restrito")).toInt() == 1)
            m_messages.message(
                QStringLiteral("Ativando a opção de acesso exclusivo ao seu conteúdo o usuário/especialista terá acesso "
                               "somente aos dados que de algum modo lhe pertençam e nenhuma outra informação do "
                               "sistema.  Esteja certo ao ativá-la."));
        return true;
    });
    // The shared objects get here the same rules that newTableObject adds to each private object.
    addSaveRules(TblFinanceiro(), m_clock, m_session);
    addSaveRules(TblPlanoContas(), m_clock, m_session);
}

TDmDados::~TDmDados() = default;

QSqlDatabase TDmDados::database() const
{
    return QSqlDatabase::database(m_connectionName.name(), false);
}

// Linear search by object name; the first match wins, and nullptr means no such object.
TableObject *TDmDados::table(const QString &objectName) const
{
    for (const auto &t : m_tables)
        if (t->objectName() == objectName)
            return t.get();
    return nullptr;
}

QueryObject *TDmDados::query(const QString &objectName) const
{
    for (const auto &q : m_queries)
        if (q->objectName() == objectName)
            return q.get();
    return nullptr;
}

std::unique_ptr<TableObject> TDmDados::newTableObject(const QString &objectName)
{
    // Null covers both an unknown name and a failed open; the audit and save rules are attached
    // before the open.
    const TableDeclaration *declaration = findDeclaration(objectName);
    if (!declaration)
        return nullptr;
    auto table = std::make_unique<TableObject>(*declaration, m_runner);
    m_audit.attach(*table);
    addSaveRules(*table, m_clock, m_session);
    if (!table->open())
        return nullptr;
    return table;
}

bool TDmDados::isTableOpen(const QString &objectName) const
{
    const TableObject *t = table(objectName);
    return t && t->isOpen();
}

QString TDmDados::connectFailureLine(const ConnectResult &result, const ConnectionSettings &connection)
{
    const QString where = QStringLiteral("%1:%2").arg(connection.host).arg(connection.port);
    switch (result.failure) {
    case ConnectFailure::None:
        return {};
    case ConnectFailure::Unreachable:
        return QStringLiteral("não foi possível alcançar o servidor de banco de dados em %1").arg(where);
    case ConnectFailure::LoginRefused:
        return QStringLiteral("o servidor de banco de dados em %1 recusou a conta '%2' (usuário ou senha)")
            .arg(where, connection.user);
    case ConnectFailure::NoDatabase:
        return QStringLiteral("o servidor de banco de dados em %1 não tem o banco '%2'").arg(where, connection.database);
    case ConnectFailure::NoDriver:
    // These kinds have no Portuguese wording of their own; they share the generic line with the
    // English detail from describeFailure.
    case ConnectFailure::Other:
        break;
    }
    return QStringLiteral("não foi possível conectar ao servidor de banco de dados em %1: %2").arg(where, result.message);
}

QString TDmDados::failureSummary(const QStringList &failedObjects, const QString &makerAddress, const QString &lead)
{
    // Example: lead "L" and failures {TblCid} give "L", then "erro ao abrir TblCid", then the
    // support line with makerAddress in brackets. An empty lead adds no line.
    QString text;
    if (!lead.isEmpty())
        text += lead + QLatin1Char('\n');
    for (const QString &object : failedObjects)
        text += QStringLiteral("erro ao abrir ") + object + QLatin1Char('\n');
    return text + QStringLiteral("Contate o suporte técnico da Tormalin [") + makerAddress + QLatin1Char(']');
}

void TDmDados::openTables(const StatusCallback &status)
{
    // Opening the first table opens the connection; a server that did not answer then is not
    // asked again for every other table.
    m_connectResult = openConnection(m_connectionName.name(), m_connection);
    // If the connection failed, no table is opened, but each one still gets its status line and
    // goes into m_failed.
    const bool connected = m_connectResult.ok();
    for (const auto &table : m_tables) {
        if (status)
            status(QStringLiteral("Ativando ") + table->objectName());
        if (!connected || !table->open())
            m_failed << table->objectName();
    }
}

void TDmDados::dmd(const StatusCallback &status)
{
    const auto host = readServerFile(locateServerFile(m_settings.installationFolder));
    // Without a host nothing is opened, yet "Carregando módulos" is still reported below.
    if (!host) {
        m_messages.message(QStringLiteral("Arquivo de configuração do servidor não localizado"));
        m_endRequested = true;
    } else {
        m_connection = ConnectionSettings::from(m_settings, *host);
        openTables(status);
        // Leftover tables are looked for only on a working connection.
        if (m_connectResult.ok())
            removeLeftoverTwins();
    }
    if (status)
        status(QStringLiteral("Carregando módulos"));
    if (!m_failed.isEmpty())
        m_messages.message(failureSummary(m_failed, m_settings.makerAddress, connectFailureLine(m_connectResult, m_connection)));
}

void TDmDados::removeLeftoverTwins()
{
    // Listed first so the message can give the count and the first name before removal starts.
    const QStringList twins = RestoreService::leftoverTwins(database());
    if (twins.isEmpty())
        return;
    m_messages.message(QStringLiteral("Uma restauração de backup interrompida deixou %1 tabelas provisórias no banco (%2...); "
                                      "elas serão removidas agora. Os dados da clínica não foram alterados.")
                           .arg(twins.size())
                           .arg(twins.first()));
    const RestoreService::Tidied tidied = RestoreService::removeLeftoverTwins(database());
    // The removal may fail partway; its error is reported in a second message.
    if (!tidied.error.isEmpty())
        m_messages.message(QStringLiteral("Não foi possível remover todas as tabelas provisórias: %1").arg(tidied.error));
}

void TDmDados::openWith(const ConnectionSettings &connection, const StatusCallback &status)
{
    m_connection = connection;
    // Unlike dmd, this clears earlier failures, removes no leftover tables and shows no message;
    // callers read failedTables().
    m_failed.clear();
    openTables(status);
}

} // namespace quelvara
