/*
 * Describes each chart source as SQL fragments and builds the counting statement for one source
 * and one "Visão". chartSources lists the source names, and chartSourceShape works out which
 * criteria a source offers from which of its fragments are non-empty. chartStatement joins the
 * source's base condition and each criterion that is both given and offered with AND, keeping the
 * binds in the same order as the placeholders. It then groups and orders the counts by the column
 * of the chosen "Visão". Every lookup goes through findSource, an exact match on the name.
 */
#include "mailing/chart_sources.h"

#include <QList>
#include <QPair>

namespace quelvara {

namespace {

// Each field is a fragment of SQL text; a condition with "?" takes exactly one bind when
// chartStatement adds it.
struct Source {
    QString name;
    QString count;                         // what is counted
    QString from;                          // FROM and joins
    QString base;                          // always part of the WHERE; may be empty
    // A value given for "De" is tested with ">=" on this column and "Até" with "<=" on the
    // last-day column. For campaigns that means the whole campaign period lies within the range.
    QString firstDayColumn;                // compared with "De"
    QString lastDayColumn;                 // compared with "Até"
    // This condition holds a single placeholder, which is bound to the specialist's code.
    QString specialist;                    // condition on the specialist's code; empty: not offered
    QString plan;                          // condition on the plan's code; empty: not offered
    QString statusColumn;                  // empty: not offered
    QString returnColumn;                  // empty: not offered
    // The grouping column must contain a name in backquotes, because chartStatement takes the text
    // between the first pair of backquotes as the result column's alias.
    QList<QPair<QString, QString>> visoes; // item, grouping column
};

// Built once, on the first call, and kept for the life of the program. Its order is the order
// chartSources shows, and findSource returns the first source with a given name.
const QList<Source> &sources()
{
    // For campaigns, the join yields one row per appointment within a campaign's period, so
    // DISTINCT counts each patient once per group.
    static const QList<Source> all{
        {QStringLiteral("Agendamentos"),
         QStringLiteral("COUNT(*)"),
         QStringLiteral("`agenda` a"),
         QStringLiteral("a.`Paciente` <> ''"),
         QStringLiteral("a.`Data`"),
         QStringLiteral("a.`Data`"),
         QStringLiteral("a.`Especialista` = ?"),
         QStringLiteral("a.`Convenio` = ?"),
         QStringLiteral("a.`Status`"),
         QStringLiteral("a.`Retorno`"),
         {{QStringLiteral("convênio"), QStringLiteral("a.`Convenio`")},
          {QStringLiteral("data"), QStringLiteral("a.`Data`")},
          {QStringLiteral("especialista"), QStringLiteral("a.`Especialista`")},
          {QStringLiteral("retorno"), QStringLiteral("a.`Retorno`")},
          {QStringLiteral("sala"), QStringLiteral("a.`Sala`")},
          {QStringLiteral("status"), QStringLiteral("a.`Status`")}}},
        {QStringLiteral("Campanhas"),
         QStringLiteral("COUNT(DISTINCT a.`Paciente`)"),
         QStringLiteral(
             "`campanhas` c JOIN `agenda` a ON a.`Paciente` = c.`Paciente` AND a.`Data` >= c.`De` AND a.`Data` <= c.`Ate`"),
         QStringLiteral("c.`Paciente` <> ''"), // a nameless campaign patient would match every free slot
         QStringLiteral("c.`De`"),
         QStringLiteral("c.`Ate`"),
         {},
         {},
         {},
         {},
         {{QStringLiteral("campanha"), QStringLiteral("c.`Campanha`")}}},
        {QStringLiteral("Contratos"),
         QStringLiteral("COUNT(*)"),
         QStringLiteral("`contrato` k"),
         {},
         QStringLiteral("k.`Data`"),
         QStringLiteral("k.`Data`"),
         QStringLiteral("k.`Especialista` = ?"),
         {},
         {},
         {},
         {{QStringLiteral("data"), QStringLiteral("k.`Data`")},
          {QStringLiteral("especialista"), QStringLiteral("k.`Especialista`")}}},
        {QStringLiteral("Financeiro"),
         QStringLiteral("COUNT(*)"),
         QStringLiteral("`financeiro` f"),
         {},
         QStringLiteral("f.`Data`"),
         QStringLiteral("f.`Data`"),
         QStringLiteral("f.`Especialista` = ?"),
         {},
         {},
         {},
         {{QStringLiteral("data"), QStringLiteral("f.`Data`")},
          {QStringLiteral("descrição"), QStringLiteral("f.`Descricao`")},
          {QStringLiteral("valor"), QStringLiteral("f.`Valor`")}}},
        {QStringLiteral("Orçamentos"),
         QStringLiteral("COUNT(*)"),
         QStringLiteral("`orcamentos` o"),
         {},
         QStringLiteral("o.`Data`"),
         QStringLiteral("o.`Data`"),
         QStringLiteral("o.`Especialista` = ?"),
         {},
         {},
         {},
         {{QStringLiteral("data"), QStringLiteral("o.`Data`")},
          {QStringLiteral("especialista"), QStringLiteral("o.`Especialista`")},
          {QStringLiteral("aprovado"), QStringLiteral("o.`Aprovado`")}}},
        {QStringLiteral("Pacientes"),
         QStringLiteral("COUNT(*)"),
         QStringLiteral("`pacientes` p"),
         {},
         QStringLiteral("p.`Cadastro`"),
         QStringLiteral("p.`Cadastro`"),
         QStringLiteral("p.`Codigo` IN (SELECT e.`Paciente` FROM `pac_esp` e WHERE e.`Especialista` = ?)"),
         QStringLiteral("p.`Codigo` IN (SELECT v.`Paciente` FROM `pac_conv` v WHERE v.`Convenio` = ?)"),
         {},
         {},
         {{QStringLiteral("cadastro"), QStringLiteral("p.`Cadastro`")},
          {QStringLiteral("cidade"), QStringLiteral("p.`Cidade`")},
          {QStringLiteral("bairro"), QStringLiteral("p.`Bairro`")},
          {QStringLiteral("sexo"), QStringLiteral("p.`Sexo`")},
          {QStringLiteral("ativo"), QStringLiteral("p.`Ativo`")}}},
        {QStringLiteral("Recebimentos"),
         QStringLiteral("COUNT(*)"),
         QStringLiteral("`financeiro` f"),
         QStringLiteral("f.`Entrada` = 1"),
         QStringLiteral("f.`Data`"),
         QStringLiteral("f.`Data`"),
         QStringLiteral("f.`Especialista` = ?"),
         {},
         {},
         {},
         {{QStringLiteral("data"), QStringLiteral("f.`Data`")},
          {QStringLiteral("descrição"), QStringLiteral("f.`Descricao`")},
          {QStringLiteral("forma de pagamento"), QStringLiteral("f.`FormaPagamento`")}}},
        {QStringLiteral("Retorno Pacientes"),
         QStringLiteral("COUNT(*)"),
         QStringLiteral("`pacientes` p"),
         QStringLiteral("p.`Retorno` IS NOT NULL"),
         QStringLiteral("p.`Retorno`"),
         QStringLiteral("p.`Retorno`"),
         QStringLiteral("p.`Codigo` IN (SELECT e.`Paciente` FROM `pac_esp` e WHERE e.`Especialista` = ?)"),
         QStringLiteral("p.`Codigo` IN (SELECT v.`Paciente` FROM `pac_conv` v WHERE v.`Convenio` = ?)"),
         {},
         {},
         {{QStringLiteral("data"), QStringLiteral("p.`Retorno`")}}},
    };
    return all;
}

// The comparison is exact and case-sensitive. The pointer returned points into the static table,
// so it stays valid for as long as the program runs.
const Source *findSource(const QString &name)
{
    for (const Source &s : sources())
        if (s.name == name)
            return &s;
    return nullptr;
}

} // namespace

const QStringList &chartSources()
{
    // Computed once from the table, in table order.
    static const QStringList names = [] {
        QStringList out;
        for (const Source &s : sources())
            out << s.name;
        return out;
    }();
    return names;
}

const QStringList &chartStatuses()
{
    // The first entry is a null string, which chartStatement treats as empty, so no status
    // condition is added.
    static const QStringList statuses{QString(),
                                      QStringLiteral("Aguardando chegada"),
                                      QStringLiteral("Atendendo"),
                                      QStringLiteral("Atendido"),
                                      QStringLiteral("Desistente"),
                                      QStringLiteral("Faltou")};
    return statuses;
}

std::optional<ChartSourceShape> chartSourceShape(const QString &name)
{
    const Source *s = findSource(name);
    if (!s)
        return std::nullopt;
    ChartSourceShape shape;
    // A source offers the date range when it has a first-day column; each source in the table has
    // one.
    shape.dates = !s->firstDayColumn.isEmpty();
    shape.especialista = !s->specialist.isEmpty();
    shape.convenio = !s->plan.isEmpty();
    shape.status = !s->statusColumn.isEmpty();
    shape.retorno = !s->returnColumn.isEmpty();
    // Only the labels are given out; the grouping columns stay inside the table.
    for (const auto &[visao, column] : s->visoes)
        shape.visoes << visao;
    return shape;
}

std::optional<ChartStatement> chartStatement(const QString &name, const ChartCriteria &criteria)
{
    const Source *s = findSource(name);
    if (!s)
        return std::nullopt;
    QString group;
    // The label must match exactly, and the loop does not stop at the first match, so a repeated
    // label would leave the last one's column.
    for (const auto &[visao, column] : s->visoes)
        if (visao == criteria.visao)
            group = column;
    // A "Visão" the source does not offer gives nothing: "sala" for "Contratos", for example.
    if (group.isEmpty())
        return std::nullopt;

    QStringList where;
    QVariantList binds;
    // The base condition comes first and takes no bind.
    if (!s->base.isEmpty())
        where << s->base;
    // Adds the condition and its value together, so the nth "?" in the WHERE clause matches the
    // nth bind.
    const auto add = [&](const QString &condition, const QVariant &value) {
        where << condition;
        binds << value;
    };
    // A criterion the source does not offer is left out silently, so values set for another source
    // do no harm here.
    if (criteria.de && !s->firstDayColumn.isEmpty())
        add(s->firstDayColumn + QStringLiteral(" >= ?"), *criteria.de);
    if (criteria.ate && !s->lastDayColumn.isEmpty())
        add(s->lastDayColumn + QStringLiteral(" <= ?"), *criteria.ate);
    if (criteria.especialista && !s->specialist.isEmpty())
        add(s->specialist, *criteria.especialista);
    if (criteria.convenio && !s->plan.isEmpty())
        add(s->plan, *criteria.convenio);
    // The return flag is compared with 1; when retorno is false, no condition is added.
    if (criteria.retorno && !s->returnColumn.isEmpty())
        add(s->returnColumn + QStringLiteral(" = ?"), 1);
    if (!criteria.status.isEmpty() && !s->statusColumn.isEmpty())
        add(s->statusColumn + QStringLiteral(" = ?"), criteria.status);

    // "a.`Convenio`" gives "Convenio", which names the grouping column in the result.
    const QString column = group.section(QLatin1Char('`'), 1, 1);
    // For example, "Agendamentos" grouped by "sala", with only "De" given, gives "SELECT COUNT(*)
    // AS `codigo`, a.`Sala` AS `Sala` FROM `agenda` a WHERE a.`Paciente` <> '' AND a.`Data` >= ?
    // GROUP BY a.`Sala` ORDER BY a.`Sala`" with the single bind De.
    QString sql = QStringLiteral("SELECT %1 AS `codigo`, %2 AS `%3` FROM %4").arg(s->count, group, column, s->from);
    // A source without a base condition and with no criteria given, such as "Contratos", gets no
    // WHERE clause at all.
    if (!where.isEmpty())
        sql += QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND "));
    sql += QStringLiteral(" GROUP BY %1 ORDER BY %1").arg(group);
    return ChartStatement{sql, binds};
}

} // namespace quelvara
