#pragma once
// TDmDados: the data module. It owns the one connection to the clinic database and opens the
// table objects, in their declared order, when the program starts.
#include "core/connection.h"
#include "core/installation_settings.h"

#include <functional>
#include <QObject>
#include <QSqlDatabase>
#include <QStringList>

namespace quelvara {

class DialogService;

class TDmDados : public QObject {
    Q_OBJECT
public:
    TDmDados(const InstallationSettings &settings, DialogService &dialogs, QObject *parent = nullptr);
    ~TDmDados() override;

    using StatusCallback = std::function<void(const QString &)>;

    // The connection routine: reads Server.dat, connects and opens every table object in turn,
    // reporting "Ativando <object>" and then "Carregando módulos" through status. Tables that
    // fail are listed in one message ("erro ao abrir <object>" lines and the support line);
    // start-up goes on with the others. A missing or unreadable Server.dat shows
    // "Arquivo de configuração do servidor não localizado" and requests the end of the program.
    void dmd(const StatusCallback &status = {});

    bool endRequested() const { return m_endRequested; }
    QStringList failedTables() const { return m_failed; }
    bool isTableOpen(const QString &objectName) const;

    QSqlDatabase database() const;
    const ConnectionSettings &connectionSettings() const { return m_connection; }
    const InstallationSettings &settings() const { return m_settings; }

    // The summary shown when tables failed to open.
    static QString failureSummary(const QStringList &failedObjects, const QString &makerAddress);

private:
    bool openTable(const QString &tableName);

    InstallationSettings m_settings;
    DialogService &m_dialogs;
    ConnectionSettings m_connection;
    QString m_connectionName;
    bool m_connectionTried = false;
    bool m_endRequested = false;
    QStringList m_failed;
    QStringList m_open;
};

} // namespace quelvara
