#include "data/audit_log.h"

#include "data/session.h"
#include "data/table_object.h"
#include "domain/clock.h"

namespace quelvara {

namespace {
constexpr int ColumnWidth = 255;
QString cut(const QString &text)
{
    return text.left(ColumnWidth);
}
} // namespace

AuditLog::AuditLog(SqlRunner runner, const Session &session, const Clock &clock)
    : m_runner(std::move(runner))
    , m_session(session)
    , m_clock(clock)
{
}

QPair<QString, QString> AuditLog::identifyingValues(TableObject &table)
{
    const QStringList fields = table.fieldNames();
    if (fields.size() < 3)
        return {fields.size() > 0 ? table.text(fields[0]) : QString(), fields.size() > 1 ? table.text(fields[1]) : QString()};
    return {table.text(fields[1]), table.text(fields[2])};
}

void AuditLog::log(TableObject &table, const QString &operation, const QString &reference)
{
    const QDateTime now = m_clock.now();
    const auto [first, second] = identifyingValues(table);
    m_runner.run(
        QStringLiteral("INSERT INTO `log` (`Usuario`, `Data`, `Hora`, `Tabela`, `Operacao`, `Referencia`, `Campo1`, `Campo2`) "
                       "VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
        {cut(m_session.CurrentUserName), now.date(), QTime(now.time().hour(), now.time().minute(), now.time().second()),
         table.objectName(), operation, cut(reference), cut(first), cut(second)});
}

void AuditLog::attach(TableObject &table)
{
    const TableDeclaration &d = table.declaration();
    // The reference is the row's code; for the chart of accounts, the account number.
    const QString referenceField = d.table->name == QLatin1String("planocontas") ? QStringLiteral("Codigo") : d.table->key;
    if (referenceField.isEmpty())
        return; // the one-row settings tables are never logged
    if (d.logSave)
        table.addAfterPost([this, referenceField](TableObject &t) {
            log(t, QStringLiteral("salvar"), t.text(referenceField));
            return true;
        });
    // The line of a delete is written in the delete's transaction, after the row went: a delete
    // that fails (a lock, the row already gone) leaves no line.
    if (d.logDelete)
        table.addAfterDelete([this, referenceField](TableObject &t) {
            log(t, QStringLiteral("exclusão"), t.text(referenceField));
            return true;
        });
}

} // namespace quelvara
