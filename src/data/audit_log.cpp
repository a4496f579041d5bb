/*
 * Writes the audit lines of `log` for table objects. attach hooks a table's saves and deletes, and
 * each hook calls log, which inserts user, date, time, object, operation, reference and two
 * identifying values for the current row. For many rows at once, insertLinesSelect builds the same
 * columns as SQL expressions over rows aliased t. AuditLines keeps that statement with its user
 * and operation, so write can run it with a caller's FROM clause. Texts are cut to ColumnWidth
 * characters.
 */
#include "data/audit_log.h"

#include "data/connection.h"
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

QPair<QString, QString> AuditLog::identifyingFields(const TableObject &table)
{
    const QStringList fields = table.fieldNames();
    // With fewer than three fields, value() gives an empty name for a missing one. Fields [Codigo]
    // give (Codigo, ""), while [Codigo, Nome, Cpf] give (Nome, Cpf).
    if (fields.size() < 3)
        return {fields.value(0), fields.value(1)};
    return {fields[1], fields[2]};
}

QPair<QString, QString> AuditLog::identifyingValues(TableObject &table)
{
    const auto [first, second] = identifyingFields(table);
    // An empty field name gives an empty value without looking anything up.
    return {first.isEmpty() ? QString() : table.text(first), second.isEmpty() ? QString() : table.text(second)};
}

QString AuditLog::referenceField(const TableObject &table)
{
    const TableDeclaration &d = table.declaration();
    // The chart of accounts is referenced by Codigo and every other table by its declared key,
    // which is empty for tables without one.
    return d.table->name == QLatin1String("planocontas") ? QStringLiteral("Codigo") : d.table->key;
}

QVariantList AuditLog::lineBinds(const QString &user, const QDateTime &now, const QString &tableObject, const QString &operation)
{
    // Seconds are kept and milliseconds dropped. The user is cut to the column width, while the
    // table object and operation are passed whole.
    return {cut(user), now.date(), QTime(now.time().hour(), now.time().minute(), now.time().second()), tableObject, operation};
}

namespace {
constexpr auto LineColumns = "INSERT INTO `log` (`Usuario`, `Data`, `Hora`, `Tabela`, `Operacao`, `Referencia`, `Campo1`, "
                             "`Campo2`) ";

// The plain text of a field of the rows aliased t, as SQL: what plainText() gives for its values.
std::optional<QString> textExpression(const TableObject &table, const QString &field)
{
    // A missing identifying field becomes an empty string literal, so the column still gets a
    // value.
    if (field.isEmpty())
        return QStringLiteral("''");
    const int f = table.fieldIndex(field);
    if (f < 0)
        return std::nullopt;
    const QList<DisplayField> &display = table.declaration().displayFields;
    // Display fields come after the stored ones. With 10 fields and 2 display fields, index 8 maps
    // to display[0] and index 9 to display[1].
    const qsizetype firstDisplay = table.fieldNames().size() - display.size();
    // Display fields are computed expressions, wrapped in parentheses. Stored fields are read from
    // alias t.
    const QString value = table.isDisplayField(f) ? QStringLiteral("(%1)").arg(display[f - firstDisplay].expression)
                                                  : QStringLiteral("t.") + quoteIdentifier(table.fieldNames()[f]);
    QString text;
    switch (table.fieldType(f)) {
    case QMetaType::QString:
        text = value;
        break;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        text = QStringLiteral("CAST(%1 AS CHAR)").arg(value);
        break;
    case QMetaType::QDate:
        // Dates are written day/month/year and times hour:minute:second, with the same order for
        // date-times.
        text = QStringLiteral("DATE_FORMAT(%1, '%d/%m/%Y')").arg(value);
        break;
    case QMetaType::QTime:
        text = QStringLiteral("TIME_FORMAT(%1, '%H:%i:%s')").arg(value);
        break;
    case QMetaType::QDateTime:
        text = QStringLiteral("DATE_FORMAT(%1, '%d/%m/%Y %H:%i:%s')").arg(value);
        break;
    default:
        return std::nullopt; // numbers with decimals, binary values: no exact form in SQL
    }
    return QStringLiteral("LEFT(%1, %2)").arg(text).arg(ColumnWidth); // NULL stays NULL, as log() writes it
}
} // namespace

std::optional<QString> AuditLog::insertLinesSelect(const TableObject &table)
{
    if (!table.isOpen())
        return std::nullopt;
    const auto [firstField, secondField] = identifyingFields(table);
    const auto reference = textExpression(table, referenceField(table));
    const auto first = textExpression(table, firstField);
    const auto second = textExpression(table, secondField);
    // If any one of the three values has no exact SQL text, the whole statement is unavailable.
    if (!reference || !first || !second)
        return std::nullopt;
    // The five ? placeholders take lineBinds' values in column order. Reference, first and second
    // follow as SQL expressions.
    return QString::fromLatin1(LineColumns) +
           QStringLiteral("SELECT ?, ?, ?, ?, ?, %1, %2, %3 ").arg(*reference, *first, *second);
}

std::optional<AuditLines> AuditLines::saves(const TableObject &table, const QString &user)
{
    // A table that is not open, logs no saves, or has no reference field gives no AuditLines.
    if (!table.isOpen() || !table.declaration().logSave || AuditLog::referenceField(table).isEmpty())
        return std::nullopt;
    const auto insert = AuditLog::insertLinesSelect(table);
    if (!insert)
        return std::nullopt;
    AuditLines lines;
    lines.m_insert = *insert;
    lines.m_user = user;
    lines.m_tableObject = table.objectName();
    lines.m_operation = QStringLiteral("salvar");
    return lines;
}

bool AuditLines::write(const SqlRunner &runner, const QDateTime &now, const QString &rows, const QVariantList &binds,
                       QString *error, int *written) const
{
    // The line binds come first and the caller's after, matching the placeholder order: the five
    // in the SELECT list, then those in rows.
    auto q = runner.run(m_insert + rows, AuditLog::lineBinds(m_user, now, m_tableObject, m_operation) + binds, error);
    if (!q)
        return false;
    // numRowsAffected counts the inserted lines, one per row that rows selects.
    if (written)
        *written = q->numRowsAffected();
    return true;
}

std::optional<AuditLines> AuditLog::saveLines(const TableObject &table) const
{
    return AuditLines::saves(table, m_session.CurrentUserName);
}

void AuditLog::log(TableObject &table, const QString &operation, const QString &reference)
{
    const auto [first, second] = identifyingValues(table);
    // The run's result is not checked, so a failed insert leaves the save or delete to go on.
    m_runner.run(QString::fromLatin1(LineColumns) + QStringLiteral("VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                 lineBinds(m_session.CurrentUserName, m_clock.now(), table.objectName(), operation)
                     << cut(reference) << cut(first) << cut(second));
}

void AuditLog::attach(TableObject &table)
{
    const TableDeclaration &d = table.declaration();
    // Computed once and captured, so each hook reads the same field for every row.
    const QString referenceField = AuditLog::referenceField(table);
    if (referenceField.isEmpty())
        return; // the one-row settings tables are never logged
    if (d.logSave)
        table.addAfterSave([this, referenceField](TableObject &t) {
            log(t, QStringLiteral("salvar"), t.text(referenceField));
            // Returning true lets the save go on whatever the log write did.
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
