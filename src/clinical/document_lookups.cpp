/*
 * Reads the names, choice lists, signature line and clinic row that the documents need, each with
 * one query through the runner of TDmDados and the key bound as a parameter. A failed or empty
 * query never raises: it yields an empty string, false, an empty list or a default ClinicData.
 */
#include "clinical/document_lookups.h"

#include "data/dm_dados.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace quelvara {

namespace {

// Code 0 means no row and returns empty without querying. The table name is spliced into the SQL,
// and only the two fixed names below are passed in.
QString nameOf(TDmDados &dados, const QString &table, qlonglong code)
{
    if (code == 0)
        return {};
    auto q = dados.runner().run(QStringLiteral("SELECT `Nome` FROM `%1` WHERE `Codigo` = ? LIMIT 1").arg(table), {code});
    return q && q->next() ? q->value(0).toString() : QString();
}

// The statement must select the code first and the name second; rows keep the query's order.
QList<NamedCode> list(TDmDados &dados, const QString &sql)
{
    QList<NamedCode> out;
    if (auto q = dados.runner().run(sql))
        while (q->next())
            out.append({q->value(0).toLongLong(), q->value(1).toString()});
    return out;
}

} // namespace

QString patientName(TDmDados &dados, qlonglong patient)
{
    return nameOf(dados, QStringLiteral("pacientes"), patient);
}

QString specialistName(TDmDados &dados, qlonglong specialist)
{
    return nameOf(dados, QStringLiteral("especialistas"), specialist);
}

bool isSpecialist(TDmDados &dados, qlonglong user)
{
    if (user == 0)
        return false;
    auto q =
        dados.runner().run(QStringLiteral("SELECT 1 FROM `especialistas` WHERE `Codigo` = ? AND `Saude` = 1 LIMIT 1"), {user});
    return q && q->next();
}

QString specialistLine(TDmDados &dados, qlonglong specialist)
{
    if (specialist == 0)
        return {};
    auto q = dados.runner().run(QStringLiteral("SELECT `Nome`, `Conselho`, `Registro`, `UfConselho` FROM `especialistas` "
                                               "WHERE `Codigo` = ? LIMIT 1"),
                                {specialist});
    if (!q || !q->next())
        return {};
    return q->value(0).toString() + QStringLiteral(" - ") + q->value(1).toString() + QStringLiteral(": ") +
           q->value(2).toString() + QStringLiteral(" / ") + q->value(3).toString();
}

ClinicData readClinicData(TDmDados &dados)
{
    auto q = dados.runner().run(QStringLiteral("SELECT * FROM `dados` LIMIT 1"));
    return q && q->next() ? ClinicData::fromRecord(q->record()) : ClinicData();
}

QList<NamedCode> specialistChoices(TDmDados &dados)
{
    return list(dados, QStringLiteral("SELECT `Codigo`, `Nome` FROM `especialistas` WHERE `Saude` = 1 ORDER BY `Nome`"));
}

// The table is checked against the three known names before it is spliced into the SQL, and any
// other name returns an empty list. Rows with the same Nome are ordered by Codigo.
QList<NamedCode> choicesByName(TDmDados &dados, const QString &table)
{
    static const QStringList known{QStringLiteral("convenios"), QStringLiteral("resultados_modelos"), QStringLiteral("modelos")};
    if (!known.contains(table))
        return {};
    return list(dados, QStringLiteral("SELECT `Codigo`, `Nome` FROM `%1` ORDER BY `Nome`, `Codigo`").arg(table));
}

} // namespace quelvara
