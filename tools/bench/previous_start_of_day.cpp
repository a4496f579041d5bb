/*
 * Holds two start-of-day routines. The first runs inside one transaction: it makes every patient
 * inactive, then runs three set-based updates, each followed by an audit insert. The updates
 * reactivate patients with recent appointments, reactivate recently registered ones and mark as
 * pending those with an installment due. The second routine finds every name used more than once
 * and renames one row of each through the patients table.
 */
#include "previous_start_of_day.h"

#include "data/dm_dados.h"
#include "data/transaction.h"
#include "domain/clock.h"

namespace quelvara::bench {

void previousManagePatients(TDmDados &dados)
{
    TableObject &config = dados.TblConfig();
    config.refresh();
    const QDate today = dados.clock().today();
    const QDateTime now = dados.clock().now();
    // Rebuilding the time from hour, minute and second drops the milliseconds before it is written
    // to Hora.
    const QTime time(now.time().hour(), now.time().minute(), now.time().second());
    const QString user = dados.session().CurrentUserName.left(255);
    const QList<std::pair<QString, QString>> steps{
        {QStringLiteral("`Ativo` = 1"), QStringLiteral("`Nome` IN (SELECT `Paciente` FROM `agenda` WHERE `Data` >= ?)")},
        {QStringLiteral("`Ativo` = 1"), QStringLiteral("`Cadastro` >= ?")},
        {QStringLiteral("`Pendente` = 1"),
         QStringLiteral("`Codigo` IN (SELECT t.`Paciente` FROM `tratamentos` t JOIN `parcelas` p ON p.`Tratamento` = t.`Codigo` "
                        "WHERE p.`Vencimento` <= ?)")},
    };
    // since[i] goes with steps[i]: the configured "Inativos" days back for appointments, 30 days
    // for registration, and the "Pendentes" days for due dates. For example, Inativos = 180
    // selects appointments from 180 days before today onward.
    const QList<QDate> since{today.addDays(-config.value(QStringLiteral("Inativos")).toInt()), today.addDays(-30),
                             today.addDays(-config.value(QStringLiteral("Pendentes")).toInt())};
    const SqlRunner &sql = dados.runner();
    Transaction transaction(sql);
    // When the transaction cannot open, nothing has been changed.
    if (!transaction.isOpen())
        return;
    // Every patient is inactive first, so only those matched by the first two steps end the run
    // active.
    sql.run(QStringLiteral("UPDATE `pacientes` SET `Ativo` = 0"));
    for (int i = 0; i < steps.size(); ++i) {
        sql.run(QStringLiteral("UPDATE `pacientes` SET %1 WHERE %2").arg(steps[i].first, steps[i].second), {since[i]});
        // The insert reuses the update's WHERE, so every matching patient gets a log row whether
        // the update changed it or not. since[i] is bound last because its placeholder follows the
        // user, date and time in the text.
        sql.run(QStringLiteral(
                    "INSERT INTO `log` (`Usuario`, `Data`, `Hora`, `Tabela`, `Operacao`, `Referencia`, `Campo1`, `Campo2`) "
                    "SELECT ?, ?, ?, 'TblPacientes', 'salvar', CAST(`Codigo` AS CHAR), LEFT(COALESCE(`Nome`, ''), 255), "
                    "LEFT(COALESCE(`Endereco`, ''), 255) FROM `pacientes` WHERE %1 ORDER BY `Codigo`")
                    .arg(steps[i].second),
                {user, now.date(), time, since[i]});
    }
    transaction.commit();
}

void previousMakeNamesUnique(TDmDados &dados)
{
    // Selects the names stored on two or more patients.
    auto repeated = dados.runner().run(QStringLiteral("SELECT `Nome` FROM `pacientes` GROUP BY `Nome` HAVING COUNT(*) >= 2"));
    if (!repeated)
        return;
    QStringList names;
    while (repeated->next())
        names << repeated->value(0).toString();
    TableObject &patients = dados.TblPacientes();
    for (const QString &name : std::as_const(names)) {
        // Any failure ends the whole run at once and leaves the filter set.
        if (!patients.setFilter(Filter::equalsIgnoringCase(QStringLiteral("Nome"), name)) || !patients.last() ||
            !patients.hasCurrentRow())
            return;
        // Only the last row of each filtered group is renamed, e.g. "Ana" with Cpf 123 becomes
        // "Ana - cpf:123".
        const QString renamed =
            patients.text(QStringLiteral("Nome")) + QStringLiteral(" - cpf:") + patients.text(QStringLiteral("Cpf"));
        // cancel discards the pending edit before returning.
        if (!patients.edit() || !patients.setValue(QStringLiteral("Nome"), renamed) || !patients.post()) {
            patients.cancel();
            return;
        }
    }
    // The filter is cleared only after every name was renamed.
    patients.clearFilter();
}

} // namespace quelvara::bench
