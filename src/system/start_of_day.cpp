#include "system/start_of_day.h"

#include "data/dm_dados.h"
#include "domain/clock.h"
#include "widgets/dialog_service.h"

#include <QSqlQuery>

namespace quelvara {

StartOfDay::StartOfDay(TDmDados &dados, DialogService &dialogs)
    : m_dados(dados)
    , m_dialogs(dialogs)
{
}

void StartOfDay::tidyCashBook()
{
    m_dados.runner().run(QStringLiteral("delete from financeiro where caixa is null or caixa = 0"));
}

bool StartOfDay::managementOn()
{
    TableObject &settings = m_dados.TblConfiguracoes();
    return settings.refresh() && settings.value(QStringLiteral("ManipulaInativos")).toInt() == 1;
}

QString StartOfDay::wallpaperPath()
{
    TableObject &settings = m_dados.TblConfiguracoes();
    return settings.refresh() ? settings.text(QStringLiteral("Papel")) : QString();
}

bool StartOfDay::managePatients()
{
    TableObject &config = m_dados.TblConfig();
    config.refresh(); // as set now, also by another station
    const QDate today = m_dados.clock().today();
    const QDate recentAppointments = today.addDays(-config.value(QStringLiteral("Inativos")).toInt());
    const QDate recentlyRegistered = today.addDays(-30);
    const QDate overdue = today.addDays(-config.value(QStringLiteral("Pendentes")).toInt());
    const QDateTime now = m_dados.clock().now();
    const QTime time(now.time().hour(), now.time().minute(), now.time().second());
    const QString user = m_dados.session().CurrentUserName.left(255);

    // Each step: the patients it changes (a condition on pacientes), the change, and the same
    // audit lines their saves through the patients table would write.
    struct Step {
        QString set;
        QString condition;
        QDate since;
    };
    const QList<Step> steps{
        {QStringLiteral("`Ativo` = 1"), QStringLiteral("`Nome` IN (SELECT `Paciente` FROM `agenda` WHERE `Data` >= ?)"),
         recentAppointments},
        {QStringLiteral("`Ativo` = 1"), QStringLiteral("`Cadastro` >= ?"), recentlyRegistered},
        {QStringLiteral("`Pendente` = 1"),
         QStringLiteral("`Codigo` IN (SELECT t.`Paciente` FROM `tratamentos` t JOIN `parcelas` p ON p.`Tratamento` = t.`Codigo` "
                        "WHERE p.`Vencimento` <= ?)"),
         overdue},
    };

    const SqlRunner &sql = m_dados.runner();
    QString error;
    const auto failed = [&] {
        sql.rollback();
        m_dialogs.error(QString::fromUtf8(ApplicationTitle), error);
        return false;
    };
    if (!sql.beginTransaction(&error))
        return failed();
    if (!sql.run(QStringLiteral("UPDATE `pacientes` SET `Ativo` = 0"), {}, &error))
        return failed();
    for (const Step &step : steps) {
        if (!sql.run(QStringLiteral("UPDATE `pacientes` SET %1 WHERE %2").arg(step.set, step.condition), {step.since}, &error))
            return failed();
        // Audit lines never stop the routine.
        sql.run(QStringLiteral(
                    "INSERT INTO `log` (`Usuario`, `Data`, `Hora`, `Tabela`, `Operacao`, `Referencia`, `Campo1`, `Campo2`) "
                    "SELECT ?, ?, ?, 'TblPacientes', 'salvar', CAST(`Codigo` AS CHAR), LEFT(COALESCE(`Nome`, ''), 255), "
                    "LEFT(COALESCE(`Endereco`, ''), 255) FROM `pacientes` WHERE %1 ORDER BY `Codigo`")
                    .arg(step.condition),
                {user, now.date(), time, step.since});
    }
    if (!sql.commit(&error))
        return failed();
    return true;
}

void StartOfDay::makeNamesUnique()
{
    auto repeated = m_dados.runner().run(QStringLiteral("SELECT `Nome` FROM `pacientes` GROUP BY `Nome` HAVING COUNT(*) >= 2"));
    if (!repeated)
        return;
    QStringList names;
    while (repeated->next())
        names << repeated->value(0).toString();
    TableObject &patients = m_dados.TblPacientes();
    for (const QString &name : std::as_const(names)) {
        if (!patients.setFilter(Filter::equalsIgnoringCase(QStringLiteral("Nome"), name)) || !patients.last() ||
            !patients.hasCurrentRow())
            return;
        const QString renamed =
            patients.text(QStringLiteral("Nome")) + QStringLiteral(" - cpf:") + patients.text(QStringLiteral("Cpf"));
        if (!patients.edit() || !patients.setValue(QStringLiteral("Nome"), renamed) || !patients.post()) {
            patients.cancel();
            return;
        }
    }
}

} // namespace quelvara
