#pragma once
// TDmDados: the data module. It owns the one connection to the clinic database, a table object
// for every table (opened, in their declared order, when the program starts), the query
// objects, the script runner, the audit log and the current-user state.
#include "data/audit_log.h"
#include "data/connection.h"
#include "data/installation_settings.h"
#include "data/query_object.h"
#include "data/script_runner.h"
#include "data/session.h"
#include "data/table_object.h"
#include "data/user_messages.h"

#include <QObject>
#include <QSqlDatabase>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

// clang-format off
// The table objects, in declared order.
#define QUELVARA_TABLE_OBJECTS(X) \
    X(TblConvenios)               \
    X(TblPacientes)               \
    X(TblProntuario)              \
    X(TblIndices)                 \
    X(TblEspecialistas)           \
    X(TblOdonto)                  \
    X(TblServicos)                \
    X(TblCid)                     \
    X(TblConfig)                  \
    X(TblAgendaTelefonica)        \
    X(TblComparecimento)          \
    X(TblReceber)                 \
    X(TblNivel)                   \
    X(TblSessoes)                 \
    X(TblBloqueioAgenda)          \
    X(TblImpresso)                \
    X(TblPacConv)                 \
    X(TblPacEsp)                  \
    X(TblAgenda)                  \
    X(TblAgendaInd)               \
    X(TblDados)                   \
    X(TblOdontograma)             \
    X(TblFinanceiro)              \
    X(TblAtestado)                \
    X(TblFornecedor_Pagamentos)   \
    X(TblConfigEmail)             \
    X(TblCampanhas)               \
    X(TblPromissoria)             \
    X(TblPlanoContas)             \
    X(TblEstoque)                 \
    X(TblResultados_Modelos)      \
    X(TblMateriais)               \
    X(TblConfiguracoes)           \
    X(TblFornecedores)            \
    X(TblFornecedor_Categorias)   \
    X(TblTratamentos)             \
    X(TblTratamento_servicos)     \
    X(TblParcelas)                \
    X(TblServicosGerais)          \
    X(TblCompromissos)            \
    X(TblExames)                  \
    X(TblStatus)                  \
    X(TblOperadoras)              \
    X(TblLog)                     \
    X(TblAnexoArquivo)            \
    X(TblCarneCfg)                \
    X(TblOrcamento)               \
    X(TblOrcamento_itens)         \
    X(TblAtualiza)                \
    X(TblRecibo)                  \
    X(TblContrato)                \
    X(TblModelos)                 \
    X(TblReceita)                 \
    X(TblAtalhos)                 \
    X(TblBatePapo)                \
    X(TblTiss)                    \
    X(TblCaixas)                  \
    X(TblAnexos)

// The query objects.
#define QUELVARA_QUERY_OBJECTS(X) \
    X(SqlEspecialistas)           \
    X(SqlAgenda)                  \
    X(SqlAgenda1)                 \
    X(SqlAgenda2)                 \
    X(SqlAgenda3)                 \
    X(SqlAgenda4)                 \
    X(SqlAgenda5)                 \
    X(SqlAgenda6)                 \
    X(SqlPacConv)                 \
    X(SqlPacEsp)                  \
    X(SqlAgendaInd)               \
    X(SqlTratamentoServicos)      \
    X(SqlOrcamento_itens)         \
    X(SqlCid)                     \
    X(SqlFornecedores)            \
    X(SqlRelFinanceiro)           \
    X(SqlRelComissoes)            \
    X(SqlBloqueioAgenda)          \
    X(SqlCartas)                  \
    X(SqlGeral)                   \
    X(SqlCep)                     \
    X(SqlGrafico)

// clang-format on

namespace quelvara {

class Clock;

class TDmDados : public QObject {
    Q_OBJECT
public:
    TDmDados(const InstallationSettings &settings, UserMessages &messages, const Clock &clock, QObject *parent = nullptr);
    ~TDmDados() override;

    using StatusCallback = std::function<void(const QString &)>;

    // The connection routine: reads Server.dat, connects and opens every table object in turn,
    // reporting "Ativando <object>" and then "Carregando módulos" through status. Tables that
    // fail are listed in one message ("erro ao abrir <object>" lines and the support line);
    // start-up goes on with the others. A missing or unreadable Server.dat shows
    // "Arquivo de configuração do servidor não localizado" and requests the end of the program.
    void dmd(const StatusCallback &status = {});
    // The same, with the connection given (no Server.dat): for tools and tests.
    void openWith(const ConnectionSettings &connection, const StatusCallback &status = {});

    bool endRequested() const { return m_endRequested; }
    QStringList failedTables() const { return m_failed; }
    bool isTableOpen(const QString &objectName) const;

#define QUELVARA_DECLARE_ACCESSOR(name)                                                                                          \
    TableObject &name()                                                                                                          \
    {                                                                                                                            \
        return *m_tables[index_##name];                                                                                          \
    }
    QUELVARA_TABLE_OBJECTS(QUELVARA_DECLARE_ACCESSOR)
#undef QUELVARA_DECLARE_ACCESSOR
#define QUELVARA_DECLARE_ACCESSOR(name)                                                                                          \
    QueryObject &name()                                                                                                          \
    {                                                                                                                            \
        return *m_queries[index_##name];                                                                                         \
    }
    QUELVARA_QUERY_OBJECTS(QUELVARA_DECLARE_ACCESSOR)
#undef QUELVARA_DECLARE_ACCESSOR

    // By object name ("TblPacientes", "SqlGeral"); nullptr if none.
    TableObject *table(const QString &objectName) const;
    QueryObject *query(const QString &objectName) const;
    const std::vector<std::unique_ptr<TableObject>> &tables() const
    {
        return m_tables;
    }
    // A table object of its own on the table of a shared one (same declaration, same audit rule),
    // opened on the data module's connection: for work that must not move the shared object's
    // current row or disturb what a window is typing into it. Null when it cannot be opened.
    std::unique_ptr<TableObject> newTableObject(const QString &objectName);

    ScriptRunner &BackupRestore()
    {
        return m_backupRestore;
    }
    // Writes one audit-log line for the current row of table.
    void log(TableObject &table, const QString &operation, const QString &reference)
    {
        m_audit.log(table, operation, reference);
    }
    // Runs one statement with bound values (for the data module's own operations).
    const SqlRunner &runner() const
    {
        return m_runner;
    }

    Session &session()
    {
        return m_session;
    }
    const Session &session() const
    {
        return m_session;
    }
    const Clock &clock() const
    {
        return m_clock;
    }
    const AuditLog &auditLog() const
    {
        return m_audit;
    }

    QSqlDatabase database() const;
    const ConnectionSettings &connectionSettings() const
    {
        return m_connection;
    }
    const InstallationSettings &settings() const
    {
        return m_settings;
    }

    // The summary shown when tables failed to open: one line per table object, led by why when
    // the connection itself failed (lead: see connectFailureLine).
    static QString failureSummary(const QStringList &failedObjects, const QString &makerAddress, const QString &lead = {});
    // The one line that tells an unreachable server from a refused account (empty when the
    // connection opened).
    static QString connectFailureLine(const ConnectResult &result, const ConnectionSettings &connection);

private:
    enum TableIndex {
#define QUELVARA_INDEX(name) index_##name,
        QUELVARA_TABLE_OBJECTS(QUELVARA_INDEX)
#undef QUELVARA_INDEX
    };
    enum QueryIndex {
#define QUELVARA_INDEX(name) index_##name,
        QUELVARA_QUERY_OBJECTS(QUELVARA_INDEX)
#undef QUELVARA_INDEX
    };

    void openTables(const StatusCallback &status);
    // The twins of the tables an interrupted restore left behind: said, then removed.
    void removeLeftoverTwins();

    InstallationSettings m_settings;
    UserMessages &m_messages;
    const Clock &m_clock;
    Session m_session;
    ConnectionSettings m_connection;
    ConnectionName m_connectionName; // before the objects that query it: they go first
    SqlRunner m_runner;
    AuditLog m_audit;
    ScriptRunner m_backupRestore;
    std::vector<std::unique_ptr<TableObject>> m_tables;
    std::vector<std::unique_ptr<QueryObject>> m_queries;
    bool m_endRequested = false;
    QStringList m_failed;
    ConnectResult m_connectResult;
};

} // namespace quelvara
