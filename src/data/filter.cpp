/*
 * Builds conditions as immutable trees of Filter values and turns them into the text of a
 * parameterised WHERE clause. The static makers create leaves that hold an operator, a column name
 * and a value. The operators &&, || and ! copy their operands into shared pointers as left and
 * right children, so a built filter never changes afterwards. sqlWith walks the tree depth first:
 * it asks the caller's resolver for each column's SQL expression and appends each value to binds
 * as its placeholder is written. An unknown column or table sets ok to false, while the rest of
 * the clause is still built.
 */
#include "data/filter.h"

#include "data/connection.h"
#include "data/schema/catalog.h"

#include <functional>

namespace quelvara {

// The default filter is All, which && treats as its identity and || as its absorbing value.
Filter::Filter()
    : m_op(Op::All)
{
}

Filter::Filter(Op op, QString column, QVariant value)
    : m_op(op)
    , m_column(std::move(column))
    , m_value(std::move(value))
{
}

Filter Filter::equals(const QString &column, const QVariant &value)
{
    return {Op::Equals, column, value};
}
Filter Filter::equalsIgnoringCase(const QString &column, const QString &value)
{
    return {Op::EqualsIgnoringCase, column, value};
}
Filter Filter::notEquals(const QString &column, const QVariant &value)
{
    return {Op::NotEquals, column, value};
}
Filter Filter::less(const QString &column, const QVariant &value)
{
    return {Op::Less, column, value};
}
Filter Filter::lessOrEqual(const QString &column, const QVariant &value)
{
    return {Op::LessOrEqual, column, value};
}
Filter Filter::greater(const QString &column, const QVariant &value)
{
    return {Op::Greater, column, value};
}
Filter Filter::greaterOrEqual(const QString &column, const QVariant &value)
{
    return {Op::GreaterOrEqual, column, value};
}
Filter Filter::isNull(const QString &column)
{
    // The value stays an invalid QVariant, so sqlWith writes IS NULL and binds nothing.
    return {Op::IsNull, column, {}};
}
Filter Filter::isNotNull(const QString &column)
{
    return {Op::IsNotNull, column, {}};
}
Filter Filter::in(const QString &column, const QVariantList &values)
{
    // The whole list is kept as one QVariant, and sqlWith expands it into one placeholder per
    // element.
    return {Op::In, column, values};
}
Filter Filter::startsWith(const QString &column, const QString &value)
{
    return {Op::StartsWith, column, value};
}
Filter Filter::contains(const QString &column, const QString &value)
{
    return {Op::Contains, column, value};
}

Filter Filter::inSubquery(const QString &column, const QString &table, const QString &selected, const Filter &where)
{
    // The value carries the table and the selected column as a two-element string list. The inner
    // condition goes into m_left, where columns() skips it because it names the other table's
    // columns.
    Filter f(Op::InSubquery, column, QStringList{table, selected});
    f.m_left = std::make_shared<const Filter>(where);
    return f;
}

Filter Filter::operator&&(const Filter &other) const
{
    // All && x returns x itself, so combining with the default filter adds no 1=1 term.
    if (isAll())
        return other;
    if (other.isAll())
        return *this;
    Filter f(Op::And, {}, {});
    f.m_left = std::make_shared<const Filter>(*this);
    f.m_right = std::make_shared<const Filter>(other);
    return f;
}

Filter Filter::operator||(const Filter &other) const
{
    // x || All matches every row, so the result is a plain All and the other operand is dropped.
    if (isAll() || other.isAll())
        return Filter();
    Filter f(Op::Or, {}, {});
    f.m_left = std::make_shared<const Filter>(*this);
    f.m_right = std::make_shared<const Filter>(other);
    return f;
}

Filter Filter::operator!() const
{
    Filter f(Op::Not, {}, {});
    f.m_left = std::make_shared<const Filter>(*this);
    return f;
}

QStringList Filter::columns() const
{
    QStringList out;
    if (!m_column.isEmpty())
        out << m_column;
    if (m_left && m_op != Op::InSubquery) // the sub-query's columns are another table's
        out << m_left->columns();
    if (m_right)
        out << m_right->columns();
    return out;
}

bool Filter::searchesInside() const
{
    // The walk includes an inSubquery's inner condition in m_left, unlike columns().
    return m_op == Op::Contains || (m_left && m_left->searchesInside()) || (m_right && m_right->searchesInside());
}

QString likePattern(const QString &text, bool prefixOnly)
{
    QString escaped = text;
    // The backslash must be escaped first, or the backslashes added for % and _ would be doubled
    // again. For example, 50%_a becomes 50\%\_a, and a contains search binds %50\%\_a%.
    escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    escaped.replace(QLatin1Char('%'), QStringLiteral("\\%"));
    escaped.replace(QLatin1Char('_'), QStringLiteral("\\_"));
    return prefixOnly ? QString(escaped + QLatin1Char('%')) : QString(QLatin1Char('%') + escaped + QLatin1Char('%'));
}

QString Filter::sqlWith(const std::function<QString(const QString &)> &resolve, QVariantList &binds, bool &ok) const
{
    switch (m_op) {
    case Op::All:
        return QStringLiteral("1=1");
    case Op::And:
    case Op::Or: {
        // Left before right: the values are bound in the order of their placeholders.
        const QString left = m_left->sqlWith(resolve, binds, ok);
        const QString right = m_right->sqlWith(resolve, binds, ok);
        return QLatin1Char('(') + left + (m_op == Op::And ? QStringLiteral(" AND ") : QStringLiteral(" OR ")) + right +
               QLatin1Char(')');
    }
    case Op::Not:
        return QStringLiteral("NOT (") + m_left->sqlWith(resolve, binds, ok) + QLatin1Char(')');
    default:
        break;
    }
    // Only leaf operators reach this point, and each resolves its own column through the caller's
    // resolver.
    const QString column = resolve(m_column);
    if (column.isEmpty()) {
        ok = false;
        // 1=0 keeps the clause valid SQL that matches nothing, so only ok tells the caller that
        // the column was unknown.
        return QStringLiteral("1=0");
    }
    // Only QString values get the binary comparisons below; numbers, dates and other types compare
    // as given.
    const bool isText = m_value.typeId() == QMetaType::QString;
    switch (m_op) {
    case Op::Equals:
        // A null value is written as IS NULL, because = NULL never matches a row.
        if (m_value.isNull())
            return column + QStringLiteral(" IS NULL");
        binds << m_value;
        if (!isText)
            return column + QStringLiteral(" = ?");
        // The clinic's collation ignores case and accents; the first comparison can use the
        // column's index, the binary one makes the match exact.
        binds << m_value;
        // Each of the two placeholders needs its own value. For example, 'Ana' appends 'Ana' twice
        // to binds.
        return QStringLiteral("(%1 = ? AND CAST(%1 AS BINARY) = CAST(? AS BINARY))").arg(column);
    case Op::EqualsIgnoringCase:
        binds << m_value;
        return column + QStringLiteral(" = ?");
    case Op::NotEquals:
        if (m_value.isNull())
            return column + QStringLiteral(" IS NOT NULL");
        binds << m_value;
        if (!isText)
            return QStringLiteral("(%1 <> ? OR %1 IS NULL)").arg(column);
        return QStringLiteral("(CAST(%1 AS BINARY) <> CAST(? AS BINARY) OR %1 IS NULL)").arg(column);
    case Op::Less:
        binds << m_value;
        return column + QStringLiteral(" < ?");
    case Op::LessOrEqual:
        binds << m_value;
        return column + QStringLiteral(" <= ?");
    case Op::Greater:
        binds << m_value;
        return column + QStringLiteral(" > ?");
    case Op::GreaterOrEqual:
        binds << m_value;
        return column + QStringLiteral(" >= ?");
    case Op::IsNull:
        return column + QStringLiteral(" IS NULL");
    case Op::IsNotNull:
        return column + QStringLiteral(" IS NOT NULL");
    case Op::In: {
        const QVariantList values = m_value.toList();
        // An empty IN () is not valid SQL, so an empty list becomes the never-true 1=0 while ok
        // stays true.
        if (values.isEmpty())
            return QStringLiteral("1=0");
        QStringList marks;
        for (const QVariant &v : values) {
            binds << v;
            marks << QStringLiteral("?");
        }
        // For example, values {3, 5, 9} give column IN (?,?,?) and append 3, 5 and 9 in that
        // order.
        return column + QStringLiteral(" IN (") + marks.join(QLatin1Char(',')) + QLatin1Char(')');
    }
    case Op::InSubquery: {
        const QStringList names = m_value.toStringList();
        // Both names are looked up in the schema catalog. A list of the wrong size, an unknown
        // table or an unknown column makes selected null.
        const schema::Table *table = names.size() == 2 ? schema::findTable(names[0]) : nullptr;
        const schema::Column *selected = table ? table->column(names[1]) : nullptr;
        if (!selected) {
            ok = false;
            return QStringLiteral("1=0");
        }
        // Columns of the inner condition resolve against the sub-query's table under the alias sq,
        // not through the caller's resolver. An unknown name there returns empty, which fails the
        // whole filter.
        const auto inner = [table](const QString &name) {
            const schema::Column *c = table->column(name);
            return c ? QStringLiteral("sq.") + quoteIdentifier(c->name) : QString();
        };
        const QString where = m_left->sqlWith(inner, binds, ok);
        // The outer column comes from the caller's resolver and the rest from the catalog's quoted
        // names. For example, inSubquery("Codigo", "pac_esp", "Paciente", equals("Especialista",
        // 7)) becomes Codigo IN (SELECT sq.Paciente FROM pac_esp sq WHERE sq.Especialista = ?),
        // with 7 bound and every name quoted.
        return QStringLiteral("%1 IN (SELECT sq.%2 FROM %3 sq WHERE %4)")
            .arg(column, quoteIdentifier(selected->name), quoteIdentifier(table->name), where);
    }
    case Op::StartsWith:
    case Op::Contains:
        // The escaped pattern is bound as a value and never spliced into the SQL text.
        binds << likePattern(m_value.toString(), m_op == Op::StartsWith);
        return column + QStringLiteral(" LIKE ?");
    default:
        break;
    }
    // Only an operator that none of the cases above handles reaches this point.
    ok = false;
    return QStringLiteral("1=0");
}

} // namespace quelvara
