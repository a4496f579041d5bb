/*
 * Each lookup builds a statement with bound values and runs it through the data module's runner. A
 * failed query is never reported: it gives an empty list, an empty name or nothing. Name searches
 * match the beginning of the name, sort by name and then by code, and stop at a limit, so each
 * call reads one page in a fixed order. Single-value reads return the first column of the first
 * row.
 */
#include "finance/lookups.h"

#include "data/dm_dados.h"
#include "data/filter.h"
#include "finance/amounts.h"

#include <QSqlRecord>

namespace quelvara::finance {

namespace {

// Column 0 is read as the code and column 1 as the name; the detail is left empty.
QList<Choice> choices(TDmDados &dados, const QString &sql, const QVariantList &binds)
{
    QList<Choice> out;
    if (auto q = dados.runner().run(sql, binds))
        while (q->next())
            out << Choice{q->value(0).toLongLong(), q->value(1).toString(), {}};
    return out;
}

// A code of 0 or less returns empty without querying, as does a code that finds no row.
QString single(TDmDados &dados, const QString &sql, qlonglong code)
{
    if (code <= 0)
        return {};
    auto q = dados.runner().run(sql, {code});
    return q && q->next() ? q->value(0).toString() : QString();
}

} // namespace

PatientScope PatientScope::forSession(const Session &session, bool activeOnly)
{
    PatientScope scope;
    scope.activeOnly = activeOnly;
    // A restricted user is offered only the patients linked to their own code in pac_esp.
    if (session.CurrentUserRestricted)
        scope.restrictedTo = session.CurrentUserCode;
    return scope;
}

QList<Choice> patientsStartingWith(TDmDados &dados, const QString &prefix, const PatientScope &scope, int limit)
{
    QString sql = QStringLiteral("SELECT p.`Codigo`, p.`Nome` FROM `pacientes` p WHERE p.`Nome` LIKE ?");
    QVariantList binds{likePattern(prefix, true)};
    if (scope.activeOnly)
        sql += QStringLiteral(" AND p.`Ativo` = 1");
    if (scope.restrictedTo) {
        sql += QStringLiteral(" AND EXISTS (SELECT 1 FROM `pac_esp` e WHERE e.`Paciente` = p.`Codigo` AND e.`Especialista` = ?)");
        binds << *scope.restrictedTo;
    }
    // The limit is written into the SQL text and not bound; qMax turns 0 or a negative limit into
    // LIMIT 1. Sorting by Codigo after Nome keeps patients with the same name in a fixed order.
    sql += QStringLiteral(" ORDER BY p.`Nome`, p.`Codigo` LIMIT %1").arg(qMax(1, limit));
    return choices(dados, sql, binds);
}

QString patientName(TDmDados &dados, qlonglong code)
{
    return single(dados, QStringLiteral("SELECT `Nome` FROM `pacientes` WHERE `Codigo` = ?"), code);
}

QList<Choice> servicesStartingWith(TDmDados &dados, const QString &prefix, int limit)
{
    QList<Choice> out;
    auto q = dados.runner().run(QStringLiteral("SELECT `Codigo`, `Servico`, `Valor` FROM `servicos_geral` WHERE `Servico` LIKE ? "
                                               "ORDER BY `Servico`, `Codigo` LIMIT %1")
                                    .arg(qMax(1, limit)),
                                {likePattern(prefix, true)});
    if (q)
        while (q->next())
            out << Choice{q->value(0).toLongLong(), q->value(1).toString(),
                          currencyText(Money::fromDouble(q->value(2).toDouble()))};
    return out;
}

std::optional<Service> serviceByCode(TDmDados &dados, qlonglong code)
{
    if (code <= 0)
        return std::nullopt;
    auto q = dados.runner().run(QStringLiteral("SELECT `Codigo`, `Servico`, `Valor` FROM `servicos_geral` WHERE `Codigo` = ?"),
                                {code});
    if (!q || !q->next())
        return std::nullopt;
    return Service{q->value(0).toLongLong(), q->value(1).toString(), Money::fromDouble(q->value(2).toDouble())};
}

QList<Choice> specialists(TDmDados &dados)
{
    return choices(
        dados, QStringLiteral("SELECT `Codigo`, `Nome` FROM `especialistas` WHERE `Saude` = 1 ORDER BY `Nome`, `Codigo`"), {});
}

QList<Choice> registers(TDmDados &dados)
{
    return choices(dados, QStringLiteral("SELECT `Codigo`, `Nome` FROM `caixas` ORDER BY `Nome`, `Codigo`"), {});
}

QString specialistName(TDmDados &dados, qlonglong code)
{
    return single(dados, QStringLiteral("SELECT `Nome` FROM `especialistas` WHERE `Codigo` = ?"), code);
}

std::optional<Money> specialistCommission(TDmDados &dados, qlonglong code)
{
    auto q = dados.runner().run(QStringLiteral("SELECT `Comissao` FROM `especialistas` WHERE `Codigo` = ?"), {code});
    if (!q || !q->next())
        return std::nullopt;
    return Money::fromDouble(q->value(0).toDouble());
}

QString specialistCpf(TDmDados &dados, qlonglong code)
{
    return single(dados, QStringLiteral("SELECT `Cpf` FROM `especialistas` WHERE `Codigo` = ?"), code);
}

ClinicData clinicData(TDmDados &dados)
{
    // The row with the lowest Codigo is used; if there is no row or the query fails, a default
    // ClinicData is returned.
    auto q = dados.runner().run(QStringLiteral("SELECT * FROM `dados` ORDER BY `Codigo` LIMIT 1"));
    if (!q || !q->next())
        return {};
    return ClinicData::fromRecord(q->record());
}

} // namespace quelvara::finance
