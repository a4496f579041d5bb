#include "system/patient_upkeep.h"

#include "data/audit_log.h"
#include "data/transaction.h"
#include "domain/clock.h"

#include <QSqlQuery>
#include <QVariant>

namespace quelvara {

namespace {

// The lock's name is one per clinic database on the server (a name is at most 64 characters).
constexpr auto LockName = "CONCAT('quelvara.inicio-do-dia.', MD5(DATABASE()))";
constexpr auto WorkTables = "`qv_ativos`, `qv_pendentes`, `qv_mudancas`, `qv_nomes`";

} // namespace

PatientUpkeep::PatientUpkeep(SqlRunner runner)
    : m_sql(std::move(runner))
{
}

PatientUpkeepResult PatientUpkeep::run(const PatientUpkeepPlan &plan)
{
    return runSteps(plan, (plan.manage ? Flags : 0) | Names);
}

PatientUpkeepResult PatientUpkeep::manage(const PatientUpkeepPlan &plan)
{
    return runSteps(plan, Flags);
}

PatientUpkeepResult PatientUpkeep::makeNamesUnique(const PatientUpkeepPlan &plan)
{
    return runSteps(plan, Names);
}

PatientUpkeepResult PatientUpkeep::runSteps(const PatientUpkeepPlan &plan, int steps)
{
    PatientUpkeepResult result;
    bool otherStation = false;
    if (!lock(result.error, otherStation)) {
        result.ok = false;
        if (!(steps & Flags))
            result.namesStopped = true;
        return result;
    }
    if (otherStation) {
        result.otherStation = true; // its run gives every patient the outcome this one would
        return result;
    }
    if ((steps & Flags) && plan.auditLines.isEmpty()) {
        result.ok = false; // no change without its audit line
        result.error = QStringLiteral("as alterações dos pacientes não podem ser registradas no log (tabela TblPacientes)");
    } else if (steps & Flags) {
        result.ok = withoutLocks([&](QString &error) { return computeFlags(plan, error); }, result.error) &&
                    transaction([&](QString &error) { return writeFlags(plan, result, error); }, result.error);
        if (!result.ok)
            result.activeChanged = result.pendingChanged = 0; // undone
    }
    if (result.ok && (steps & Names)) {
        QString ignored; // this step stops silently
        if (plan.auditLines.isEmpty() || !withoutLocks([&](QString &error) { return computeNames(error); }, ignored) ||
            !transaction([&](QString &error) { return writeNames(plan, result, error); }, ignored)) {
            result.namesStopped = true;
            result.renamed = 0;
        }
    }
    dropWorkTables();
    unlock();
    return result;
}

// The sets are read without locking any row: each statement on its own, at READ COMMITTED (a
// plain INSERT … SELECT at REPEATABLE READ would lock every patient it reads until the end of
// its transaction). The connection's isolation level is given back afterwards.
bool PatientUpkeep::withoutLocks(const std::function<bool(QString &error)> &body, QString &error)
{
    auto level = m_sql.run(QStringLiteral("SELECT @@SESSION.tx_isolation"), {}, &error);
    if (!level || !level->next())
        return false;
    const QString previous = level->value(0).toString().replace(QLatin1Char('-'), QLatin1Char(' '));
    if (!exec(QStringLiteral("SET SESSION TRANSACTION ISOLATION LEVEL READ COMMITTED"), {}, error))
        return false;
    const bool ok = body(error);
    QString ignored;
    exec(QStringLiteral("SET SESSION TRANSACTION ISOLATION LEVEL %1").arg(previous), {}, ok ? error : ignored);
    return ok;
}

bool PatientUpkeep::lock(QString &error, bool &otherStation)
{
    auto q = m_sql.run(QStringLiteral("SELECT GET_LOCK(%1, 0)").arg(QLatin1String(LockName)), {}, &error);
    if (!q)
        return false;
    otherStation = !(q->next() && q->value(0).toInt() == 1);
    return true;
}

void PatientUpkeep::unlock()
{
    m_sql.run(QStringLiteral("SELECT RELEASE_LOCK(%1)").arg(QLatin1String(LockName)));
}

void PatientUpkeep::dropWorkTables()
{
    m_sql.run(QStringLiteral("DROP TEMPORARY TABLE IF EXISTS %1").arg(QLatin1String(WorkTables)));
}

bool PatientUpkeep::transaction(const std::function<bool(QString &error)> &body, QString &error)
{
    for (int attempt = 1;; ++attempt) {
        error.clear();
        Transaction guard(m_sql, &error);
        if (guard.isOpen() && body(error) && guard.commit(&error))
            return true;
        const int code = m_sql.lastErrorCode();
        guard.rollback();
        if (code != DeadlockError || attempt == Attempts)
            return false;
    }
}

bool PatientUpkeep::exec(const QString &sql, const QVariantList &binds, QString &error, int *affected)
{
    auto q = m_sql.run(sql, binds, &error);
    if (!q)
        return false;
    if (affected)
        *affected = q->numRowsAffected();
    return true;
}

bool PatientUpkeep::writeLines(const PatientUpkeepPlan &plan, const QString &rows, QString &error, int *written)
{
    const QDateTime now = plan.clock ? plan.clock->now() : QDateTime::currentDateTime();
    return exec(plan.auditLines + rows,
                AuditLog::lineBinds(plan.user, now, QStringLiteral("TblPacientes"), QStringLiteral("salvar")), error, written);
}

// Every patient inactive, then active again those with an appointment since the first date or
// registered since the second; pending those with an instalment due on or before the third, paid
// or not (pending is never cleared here). Computed as the flags each patient must end with, and
// only the differences written.
bool PatientUpkeep::computeFlags(const PatientUpkeepPlan &plan, QString &error)
{
    const QString code = QStringLiteral("(`Codigo` BIGINT NOT NULL PRIMARY KEY)");
    return exec(QStringLiteral("DROP TEMPORARY TABLE IF EXISTS %1").arg(QLatin1String(WorkTables)), {}, error) &&
           exec(QStringLiteral("CREATE TEMPORARY TABLE `qv_ativos` ") + code, {}, error) &&
           // The period's appointments joined to the patients by name, the codes made distinct
           // (distinct names would fill a temporary table too large for memory on a big clinic).
           exec(QStringLiteral("INSERT INTO `qv_ativos` (`Codigo`) "
                               "SELECT p.`Codigo` FROM `agenda` a JOIN `pacientes` p ON p.`Nome` = a.`Paciente` "
                               "WHERE a.`Data` >= ? "
                               "UNION SELECT p.`Codigo` FROM `pacientes` p WHERE p.`Cadastro` >= ?"),
                {plan.recentAppointments, plan.recentlyRegistered}, error) &&
           exec(QStringLiteral("CREATE TEMPORARY TABLE `qv_pendentes` ") + code, {}, error) &&
           // Pending is never cleared here: only the patients not pending yet are looked at.
           exec(QStringLiteral("INSERT INTO `qv_pendentes` (`Codigo`) "
                               "SELECT p.`Codigo` FROM `pacientes` p WHERE NOT (p.`Pendente` <=> 1) AND EXISTS "
                               "(SELECT 1 FROM `tratamentos` tr JOIN `parcelas` pa ON pa.`Tratamento` = tr.`Codigo` "
                               "WHERE tr.`Paciente` = p.`Codigo` AND pa.`Vencimento` <= ?)"),
                {plan.overdue}, error) &&
           // The flags as read (Antes) and as they must be; a row changed by someone else before
           // the write is left for the next start.
           exec(QStringLiteral("CREATE TEMPORARY TABLE `qv_mudancas` (`Codigo` BIGINT NOT NULL PRIMARY KEY, "
                               "`Ativo` SMALLINT NOT NULL, `Pendente` SMALLINT NULL, `AtivoAntes` SMALLINT NULL, "
                               "`PendenteAntes` SMALLINT NULL, `MudaAtivo` TINYINT NOT NULL, `MudaPendente` TINYINT NOT NULL)"),
                {}, error) &&
           exec(QStringLiteral(
                    "INSERT INTO `qv_mudancas` (`Codigo`, `Ativo`, `Pendente`, `AtivoAntes`, `PendenteAntes`, `MudaAtivo`, "
                    "`MudaPendente`) "
                    "SELECT p.`Codigo`, IF(a.`Codigo` IS NULL, 0, 1), IF(e.`Codigo` IS NULL, p.`Pendente`, 1), p.`Ativo`, "
                    "p.`Pendente`, NOT (p.`Ativo` <=> IF(a.`Codigo` IS NULL, 0, 1)), "
                    "e.`Codigo` IS NOT NULL AND NOT (p.`Pendente` <=> 1) "
                    "FROM `pacientes` p LEFT JOIN `qv_ativos` a ON a.`Codigo` = p.`Codigo` "
                    "LEFT JOIN `qv_pendentes` e ON e.`Codigo` = p.`Codigo` "
                    "WHERE NOT (p.`Ativo` <=> IF(a.`Codigo` IS NULL, 0, 1)) OR (e.`Codigo` IS NOT NULL AND NOT (p.`Pendente` <=> "
                    "1))"),
                {}, error);
}

// Writes the changes computed, locking only the patients that change (the work table leads
// every join, so that no other patient row is read under a lock).
bool PatientUpkeep::writeFlags(const PatientUpkeepPlan &plan, PatientUpkeepResult &result, QString &error)
{
    result.activeChanged = result.pendingChanged = 0;
    return exec(QStringLiteral("SELECT p.`Codigo` FROM `qv_mudancas` m STRAIGHT_JOIN `pacientes` p ON p.`Codigo` = m.`Codigo` "
                               "ORDER BY p.`Codigo` FOR UPDATE"),
                {}, error) &&
           exec(QStringLiteral("DELETE m FROM `qv_mudancas` m LEFT JOIN `pacientes` p ON p.`Codigo` = m.`Codigo` "
                               "WHERE p.`Codigo` IS NULL OR NOT (p.`Ativo` <=> m.`AtivoAntes`) OR "
                               "NOT (p.`Pendente` <=> m.`PendenteAntes`)"),
                {}, error) &&
           exec(QStringLiteral("UPDATE `qv_mudancas` m STRAIGHT_JOIN `pacientes` p ON p.`Codigo` = m.`Codigo` "
                               "SET p.`Ativo` = m.`Ativo`, p.`Pendente` = m.`Pendente`"),
                {}, error) &&
           writeLines(plan,
                      QStringLiteral("FROM `qv_mudancas` m STRAIGHT_JOIN `pacientes` t ON t.`Codigo` = m.`Codigo` "
                                     "WHERE m.`MudaAtivo` = 1 ORDER BY t.`Codigo`"),
                      error, &result.activeChanged) &&
           writeLines(plan,
                      QStringLiteral("FROM `qv_mudancas` m STRAIGHT_JOIN `pacientes` t ON t.`Codigo` = m.`Codigo` "
                                     "WHERE m.`MudaPendente` = 1 ORDER BY t.`Codigo`"),
                      error, &result.pendingChanged);
}

// For every name held by two patients or more (in name order), the last of them in the patient
// table's order (name, then code) gets " - cpf:" and its CPF added. Where the server refuses a
// name too long for its column, the names from that one on are left as they are, as a save of
// each in turn would have stopped there.
bool PatientUpkeep::computeNames(QString &error)
{
    if (!exec(QStringLiteral("DROP TEMPORARY TABLE IF EXISTS `qv_nomes`"), {}, error) ||
        !exec(QStringLiteral("CREATE TEMPORARY TABLE `qv_nomes` (PRIMARY KEY (`Codigo`)) "
                             "SELECT MAX(p.`Codigo`) AS `Codigo`, p.`Nome` AS `Nome` FROM `pacientes` p "
                             "WHERE p.`Nome` IS NOT NULL GROUP BY p.`Nome` HAVING COUNT(*) >= 2"),
              {}, error))
        return false;
    auto strict =
        m_sql.run(QStringLiteral("SELECT @@SESSION.sql_mode LIKE '%STRICT%', (SELECT CHARACTER_MAXIMUM_LENGTH FROM "
                                 "information_schema.COLUMNS WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = 'pacientes' "
                                 "AND COLUMN_NAME = 'Nome')"),
                  {}, &error);
    if (!strict || !strict->next())
        return false;
    if (strict->value(0).toInt() == 1 && !strict->value(1).isNull()) {
        auto tooLong = m_sql.run(QStringLiteral("SELECT n.`Nome` FROM `qv_nomes` n JOIN `pacientes` t ON t.`Codigo` = n.`Codigo` "
                                                "WHERE CHAR_LENGTH(CONCAT(t.`Nome`, ' - cpf:', COALESCE(t.`Cpf`, ''))) > ? "
                                                "ORDER BY n.`Nome` LIMIT 1"),
                                 {strict->value(1)}, &error);
        if (!tooLong)
            return false;
        if (tooLong->next() && !exec(QStringLiteral("DELETE FROM `qv_nomes` WHERE `Nome` >= ?"), {tooLong->value(0)}, error))
            return false;
    }
    return true;
}

// Renames the patients found, locking only them; one renamed meanwhile is left as it is.
bool PatientUpkeep::writeNames(const PatientUpkeepPlan &plan, PatientUpkeepResult &result, QString &error)
{
    result.renamed = 0;
    return exec(QStringLiteral("SELECT t.`Codigo` FROM `qv_nomes` n STRAIGHT_JOIN `pacientes` t ON t.`Codigo` = n.`Codigo` "
                               "ORDER BY t.`Codigo` FOR UPDATE"),
                {}, error) &&
           exec(QStringLiteral("DELETE n FROM `qv_nomes` n LEFT JOIN `pacientes` t ON t.`Codigo` = n.`Codigo` "
                               "WHERE t.`Codigo` IS NULL OR NOT (t.`Nome` <=> n.`Nome`)"),
                {}, error) &&
           exec(QStringLiteral("UPDATE `qv_nomes` n STRAIGHT_JOIN `pacientes` t ON t.`Codigo` = n.`Codigo` "
                               "SET t.`Nome` = CONCAT(t.`Nome`, ' - cpf:', COALESCE(t.`Cpf`, ''))"),
                {}, error) &&
           writeLines(plan, QStringLiteral("FROM `qv_nomes` n STRAIGHT_JOIN `pacientes` t ON t.`Codigo` = n.`Codigo` ORDER BY n.`Nome`"),
                      error, &result.renamed);
}

} // namespace quelvara
