#pragma once
// Conditions on the rows of a table or query object, written as values rather than as text:
// column names are checked against the object's fields, and every value travels as a bound
// parameter, so a quote, a backslash or a "%" typed by a user is just a character.
//
//   Filter f = Filter::equals("Ativo", 1) && (Filter::equals("Pendente", 0) || Filter::isNull("Pendente"));
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <functional>
#include <memory>

namespace quelvara {

class Filter {
public:
    enum class Op {
        All,
        Equals,
        EqualsIgnoringCase,
        NotEquals,
        Less,
        LessOrEqual,
        Greater,
        GreaterOrEqual,
        IsNull,
        IsNotNull,
        In,
        StartsWith,
        Contains,
        InSubquery,
        And,
        Or,
        Not
    };

    Filter(); // every row

    // Exact comparison: texts compare character for character, case and accents included.
    static Filter equals(const QString &column, const QVariant &value);
    static Filter equalsIgnoringCase(const QString &column, const QString &value);
    static Filter notEquals(const QString &column, const QVariant &value);
    static Filter less(const QString &column, const QVariant &value);
    static Filter lessOrEqual(const QString &column, const QVariant &value);
    static Filter greater(const QString &column, const QVariant &value);
    static Filter greaterOrEqual(const QString &column, const QVariant &value);
    static Filter isNull(const QString &column);
    static Filter isNotNull(const QString &column);
    // column is one of values; an empty list matches no row.
    static Filter in(const QString &column, const QVariantList &values);
    // Texts beginning with / containing the value, ignoring case.
    static Filter startsWith(const QString &column, const QString &value);
    static Filter contains(const QString &column, const QString &value);
    // column is one of the values `selected` takes in the rows of `table` that match where: a
    // sub-query the server evaluates, so the set is never read into the program. table and
    // selected are names of the clinic's tables and columns (checked against the catalog);
    // where names columns of that table.
    //   Filter::inSubquery("Codigo", "pac_esp", "Paciente", Filter::equals("Especialista", 7))
    static Filter inSubquery(const QString &column, const QString &table, const QString &selected, const Filter &where);

    Filter operator&&(const Filter &other) const;
    Filter operator||(const Filter &other) const;
    Filter operator!() const;

    bool isAll() const { return m_op == Op::All; }
    Op op() const { return m_op; }
    QString column() const { return m_column; }
    QVariant value() const { return m_value; }
    // Columns named anywhere in the condition.
    QStringList columns() const;
    // A "contains" search anywhere in the condition (no index range can serve it).
    bool searchesInside() const;

    // SQL for a WHERE clause; values are appended to binds in placeholder order. resolve turns
    // a column name into the SQL expression that gives it (a quoted column, or the expression of
    // a display-only field); it returns an empty string for an unknown column, which makes
    // toSql fail (ok = false).
    template <typename Resolver>
    QString toSql(const Resolver &resolve, QVariantList &binds, bool *ok) const;

private:
    Filter(Op op, QString column, QVariant value);
    QString sqlWith(const std::function<QString(const QString &)> &resolve, QVariantList &binds, bool &ok) const;

    Op m_op;
    QString m_column;
    QVariant m_value;
    std::shared_ptr<const Filter> m_left;
    std::shared_ptr<const Filter> m_right;
};

template <typename Resolver>
QString Filter::toSql(const Resolver &resolve, QVariantList &binds, bool *ok) const
{
    bool fine = true;
    const QString sql = sqlWith(std::function<QString(const QString &)>(resolve), binds, fine);
    if (ok)
        *ok = fine;
    return sql;
}

// A LIKE pattern that matches the text literally ("\", "%" and "_" escaped) followed by "%"
// (startsWith) or surrounded by "%" (contains).
QString likePattern(const QString &text, bool prefixOnly);

} // namespace quelvara
