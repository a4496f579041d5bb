/*
 * Turns a PatientCriteria into one parameterized SELECT on pacientes. Each criterion that is set
 * adds a condition with a ? placeholder, and its value goes into binds in the same order. The
 * conditions are joined with AND. selecaopacientes loads the text and its values into a
 * QueryObject and opens it. Column names come only from the schema catalog and are written in the
 * catalog's spelling.
 */
#include "mailing/patient_selection.h"

#include "data/connection.h"
#include "data/query_object.h"
#include "data/schema/catalog.h"

#include <QStringList>

namespace quelvara {

namespace {

// The columns asked for that pacientes has, quoted; every one but the photo when none is asked for.
QString selectedColumns(const QStringList &wanted)
{
    QStringList columns;
    // Names asked for are matched case-insensitively. An empty list selects every column except
    // Foto.
    for (const schema::Column &c : schema::findTable(QStringLiteral("pacientes"))->columns)
        if (wanted.isEmpty() ? c.name != QLatin1String("Foto") : wanted.contains(c.name, Qt::CaseInsensitive))
            columns << QStringLiteral("p.") + quoteIdentifier(c.name);
    return columns.join(QStringLiteral(", "));
}

} // namespace

SelectionStatement selectionStatement(const PatientCriteria &criteria, SelectionBase base, SelectionOrder order,
                                      const QStringList &columns)
{
    QStringList where;
    QVariantList binds;
    // Keeps each condition next to its value. The e-mail condition has no value, so it is added to
    // where directly.
    const auto add = [&](const QString &condition, const QVariant &value) {
        where << condition;
        binds << value;
    };
    // Every patient has a code above zero: the base of letters and envelopes adds no condition.
    if (base == SelectionBase::WithEmail)
        where << QStringLiteral("p.`Email` <> ''");
    // Ativo is always bound, so where is never empty and the text after WHERE always forms a valid
    // condition.
    add(QStringLiteral("p.`Ativo` = ?"), criteria.ativos ? 1 : 0);
    if (!criteria.ignorarPendentes)
        add(QStringLiteral("p.`Pendente` = ?"), 0);
    if (criteria.mesDe)
        add(QStringLiteral("MONTH(p.`DtNasc`) >= ?"), *criteria.mesDe);
    if (criteria.mesAte)
        add(QStringLiteral("MONTH(p.`DtNasc`) <= ?"), *criteria.mesAte);
    if (criteria.retornoDe)
        add(QStringLiteral("p.`Retorno` >= ?"), *criteria.retornoDe);
    if (criteria.retornoAte)
        add(QStringLiteral("p.`Retorno` <= ?"), *criteria.retornoAte);
    if (criteria.especialista)
        add(QStringLiteral("p.`Codigo` IN (SELECT e.`Paciente` FROM `pac_esp` e WHERE e.`Especialista` = ?)"),
            *criteria.especialista);
    if (criteria.convenio)
        add(QStringLiteral("p.`Codigo` IN (SELECT c.`Paciente` FROM `pac_conv` c WHERE c.`Convenio` = ?)"), *criteria.convenio);
    if (!criteria.sexo.isEmpty())
        add(QStringLiteral("p.`Sexo` = ?"), criteria.sexo);
    if (criteria.codigoDe)
        add(QStringLiteral("p.`Codigo` >= ?"), *criteria.codigoDe);
    if (criteria.codigoAte)
        add(QStringLiteral("p.`Codigo` <= ?"), *criteria.codigoAte);

    QString sql = QStringLiteral("SELECT %1 FROM `pacientes` p WHERE %2")
                      .arg(selectedColumns(columns), where.join(QStringLiteral(" AND ")));
    if (order == SelectionOrder::ByName)
        sql += QStringLiteral(" ORDER BY p.`Nome`, p.`Codigo`");
    return {sql, binds};
}

bool selecaopacientes(QueryObject &sqlCartas, const PatientCriteria &criteria, SelectionBase base, SelectionOrder order,
                      const QStringList &columns)
{
    const SelectionStatement statement = selectionStatement(criteria, base, order, columns);
    sqlCartas.setText(statement.sql, statement.binds);
    // The result is whatever open() returns; the statement stays set in the QueryObject even when
    // opening fails.
    return sqlCartas.open();
}

} // namespace quelvara
