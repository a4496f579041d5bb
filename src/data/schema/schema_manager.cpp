/*
 * Brings a MySQL clinic database into line with the declared catalog. It reads information_schema
 * once, creates missing tables and columns, widens columns narrower than declared within the same
 * type family, creates missing indexes, and makes sure the version table exists. It then fills
 * first rows and runs the numbered migrations above the stored version. check makes the same
 * comparisons without writing anything. upgrade and addAdministrator hold one named server lock
 * per database for their whole run. Each step appends to an Outcome, and the first failure stops
 * the sequence.
 */
#include "data/schema/schema_manager.h"

#include "data/connection.h"
#include "data/schema/catalog.h"
#include "data/schema/schema_migrations.h"
#include "security/password_hash.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace quelvara::schema {

namespace {

// One-column table holding the structure version; every query here quotes its name through
// quoteIdentifier.
constexpr auto VersionTable = "versao_esquema";
// Appended after the closing parenthesis of the CREATE TABLE statements built in this file, so the
// version table and catalog tables get the same engine and character set.
constexpr auto TableOptions = " ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci";

// A column as information_schema.COLUMNS reports it; the server gives a NULL
// CHARACTER_MAXIMUM_LENGTH for non-character types, and toLongLong turns that into 0.
struct ExistingColumn {
    QString dataType; // lower case, e.g. "varchar"
    qlonglong length = 0;
};

// name (lower case) -> columns (lower case name -> type) of every table in the database.
using ExistingTables = QHash<QString, QHash<QString, ExistingColumn>>;

// The declared type, split the same way as ExistingColumn so the two compare field by field.
struct DeclaredType {
    QString dataType;
    qlonglong length = 0;
};

// Splits at the first parenthesis and lowercases to match readExistingTables: "VARCHAR(200)" gives
// {"varchar", 200}, and "LONGBLOB" gives {"longblob", 0}.
DeclaredType parseType(const QString &type)
{
    const QString lower = type.toLower();
    const int open = lower.indexOf(QLatin1Char('('));
    if (open < 0)
        return {lower, 0};
    return {lower.left(open), lower.mid(open + 1, lower.indexOf(QLatin1Char(')')) - open - 1).toLongLong()};
}

// The key column is NOT NULL AUTO_INCREMENT, and every other column is nullable with a NULL
// default, so adding one to a table that has rows needs no value. The PRIMARY KEY clause is left
// to the callers.
QString columnDefinition(const Table &table, const Column &column)
{
    QString sql = quoteIdentifier(column.name) + QLatin1Char(' ') + column.type;
    if (column.name == table.key)
        sql += QStringLiteral(" NOT NULL AUTO_INCREMENT");
    else
        sql += QStringLiteral(" NULL DEFAULT NULL");
    return sql;
}

// On failure, marks the outcome failed and records the first 120 characters of the SQL with the
// server's error. The change text is appended only on success, and an empty change records
// nothing.
bool run(QSqlDatabase &db, const QString &sql, Outcome &outcome, const QString &change = {})
{
    QSqlQuery q(db);
    if (!q.exec(sql)) {
        outcome.ok = false;
        outcome.error = QStringLiteral("%1: %2").arg(sql.left(120), q.lastError().text());
        return false;
    }
    if (!change.isEmpty())
        outcome.changes << change;
    return true;
}

// A single query covers every table of the current database. Table and column names are
// lowercased, so later lookups ignore the server's letter case.
ExistingTables readExistingTables(QSqlDatabase &db)
{
    ExistingTables existing;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.exec(QStringLiteral("SELECT TABLE_NAME, COLUMN_NAME, DATA_TYPE, CHARACTER_MAXIMUM_LENGTH "
                          "FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = DATABASE()"));
    while (q.next())
        existing[q.value(0).toString().toLower()][q.value(1).toString().toLower()] = {q.value(2).toString().toLower(),
                                                                                      q.value(3).toLongLong()};
    return existing;
}

// How much an existing column must change to hold what the program declares: nothing, or a
// wider type of the same family. Columns of another family are left as the clinic has them.
bool needsWidening(const ExistingColumn &existing, const DeclaredType &declared)
{
    // Within the same type, only varchar widens, and only upward: existing varchar(100) against
    // declared VARCHAR(200) gives true, varchar(255) against VARCHAR(200) gives false, and double
    // against DOUBLE gives false.
    if (existing.dataType == declared.dataType)
        return declared.dataType == QLatin1String("varchar") && existing.length < declared.length;
    // Each family is listed smallest to largest, so list positions compare sizes: existing blob
    // (1) against declared longblob (3) widens, while longblob against blob does not.
    static const QStringList blobs{"tinyblob", "blob", "mediumblob", "longblob"};
    static const QStringList texts{"tinytext", "text", "mediumtext", "longtext"};
    for (const QStringList &family : {blobs, texts}) {
        const int have = family.indexOf(existing.dataType);
        const int want = family.indexOf(declared.dataType);
        if (have >= 0 && want >= 0)
            return have < want;
    }
    // char(n) becomes varchar(m) only when m is greater than n; for example, char(10) against
    // VARCHAR(20) widens.
    if (existing.dataType == QLatin1String("char") && declared.dataType == QLatin1String("varchar"))
        return existing.length < declared.length;
    // Any other pair, such as int against varchar, is left as the database has it.
    return false;
}

// The column as the server defines it now (NOT NULL, default, character set, comment), with the
// wider type: widening changes nothing else.
QString widenedDefinition(QSqlDatabase &db, const Table &table, const Column &column)
{
    // The second column of SHOW CREATE TABLE is the statement text, with one column definition per
    // line.
    QSqlQuery q(db);
    if (q.exec(QStringLiteral("SHOW CREATE TABLE %1").arg(quoteIdentifier(table.name))) && q.next()) {
        const QString name = quoteIdentifier(column.name);
        for (QString line : q.value(1).toString().split(QLatin1Char('\n'))) {
            line = line.trimmed();
            // The trailing comma is removed so that the rest of the line can end a MODIFY COLUMN
            // statement.
            if (line.endsWith(QLatin1Char(',')))
                line.chop(1);
            if (!line.startsWith(name + QLatin1Char(' '), Qt::CaseInsensitive))
                continue;
            // `Name` type[(n)] [unsigned] ...: the type is replaced, the rest kept.
            static const QRegularExpression type(QStringLiteral("^(`(?:[^`]|``)*`)\\s+\\w+(?:\\([^)]*\\))?"));
            // For example, "`Nome` varchar(100) COLLATE utf8mb4_unicode_ci DEFAULT NULL" keeps
            // everything after "(100)" and becomes "`Nome` VARCHAR(200) COLLATE utf8mb4_unicode_ci
            // DEFAULT NULL".
            const QRegularExpressionMatch m = type.match(line);
            if (m.hasMatch())
                return name + QLatin1Char(' ') + column.type + line.mid(m.capturedEnd());
        }
    }
    // When SHOW CREATE TABLE fails or no line matches, the program's own definition is used, which
    // is nullable with a NULL default.
    return columnDefinition(table, column);
}

bool reconcileTables(QSqlDatabase &db, Outcome &outcome)
{
    // The snapshot is taken once; tables created inside this loop are not read back.
    const ExistingTables existing = readExistingTables(db);
    for (const Table &table : tables()) {
        const auto found = existing.constFind(table.name.toLower());
        if (found == existing.constEnd()) {
            // A missing table is created whole from the catalog, with every column and the key, so
            // its column loop is skipped.
            if (!run(db, createTableStatement(table.name), outcome, QStringLiteral("created table %1").arg(table.name)))
                return false;
            continue;
        }
        for (const Column &column : table.columns) {
            const auto have = found->constFind(column.name.toLower());
            if (have == found->constEnd()) {
                QString definition = columnDefinition(table, column);
                // A key column added to an existing table becomes its primary key and first
                // column; AUTO_INCREMENT numbers the rows already there.
                if (column.name == table.key)
                    definition += QStringLiteral(" PRIMARY KEY FIRST");
                if (!run(db, QStringLiteral("ALTER TABLE %1 ADD COLUMN %2").arg(quoteIdentifier(table.name), definition), outcome,
                         QStringLiteral("added column %1.%2").arg(table.name, column.name)))
                    return false;
            } else if (column.name != table.key && needsWidening(*have, parseType(column.type))) {
                // Only non-key columns reach this point: the key column is never widened. The
                // change line names the declared type.
                if (!run(db,
                         QStringLiteral("ALTER TABLE %1 MODIFY COLUMN %2")
                             .arg(quoteIdentifier(table.name), widenedDefinition(db, table, column)),
                         outcome, QStringLiteral("widened column %1.%2 to %3").arg(table.name, column.name, column.type)))
                    return false;
            }
        }
    }
    return true;
}

// The declared indexes the database lacks (by name; those of missing tables are left out).
QList<Index> missingIndexes(QSqlDatabase &db)
{
    // Both sides are lowercased, so index names match regardless of letter case.
    QHash<QString, QStringList> present; // table (lower) -> index names (lower)
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.exec(QStringLiteral("SELECT DISTINCT TABLE_NAME, INDEX_NAME FROM information_schema.STATISTICS "
                          "WHERE TABLE_SCHEMA = DATABASE()"));
    while (q.next())
        present[q.value(0).toString().toLower()] << q.value(1).toString().toLower();
    // Only tables that exist count. An index of an absent table is not reported, and in upgrade
    // the tables are created before this runs.
    QSet<QString> tables;
    QSqlQuery t(db);
    t.exec(QStringLiteral("SELECT TABLE_NAME FROM information_schema.TABLES WHERE TABLE_SCHEMA = DATABASE()"));
    while (t.next())
        tables.insert(t.value(0).toString().toLower());
    QList<Index> missing;
    // Indexes are compared by name only: an index with the declared name counts as present
    // whatever its columns.
    for (const Index &index : indexes())
        if (tables.contains(index.table.toLower()) && !present.value(index.table.toLower()).contains(index.name.toLower()))
            missing << index;
    return missing;
}

bool reconcileIndexes(QSqlDatabase &db, Outcome &outcome)
{
    // Each CREATE INDEX runs on its own. The first failure stops the loop, and indexes created
    // before it remain.
    for (const Index &index : missingIndexes(db)) {
        QStringList columns;
        for (const QString &c : index.columns)
            columns << quoteIdentifier(c);
        if (!run(db,
                 QStringLiteral("CREATE INDEX %1 ON %2 (%3)")
                     .arg(quoteIdentifier(index.name), quoteIdentifier(index.table), columns.join(QStringLiteral(", "))),
                 outcome, QStringLiteral("created index %1").arg(index.name)))
            return false;
    }
    return true;
}

bool ensureVersionTable(QSqlDatabase &db, Outcome &outcome)
{
    // The empty change keeps the version table out of the reported changes, even when it is
    // created.
    if (!run(db,
             QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (`Versao` INT NOT NULL)%2")
                 .arg(quoteIdentifier(QString::fromLatin1(VersionTable)), QString::fromLatin1(TableOptions)),
             outcome))
        return false;
    QSqlQuery q(db);
    // Only an empty table gets the row with 0. storedVersion then returns 0, so every migration
    // runs, and setVersion's UPDATE has a row to change.
    if (q.exec(QStringLiteral("SELECT COUNT(*) FROM %1").arg(quoteIdentifier(QString::fromLatin1(VersionTable)))) && q.next() &&
        q.value(0).toInt() == 0)
        return run(db,
                   QStringLiteral("INSERT INTO %1 (`Versao`) VALUES (0)").arg(quoteIdentifier(QString::fromLatin1(VersionTable))),
                   outcome);
    return true;
}

// The UPDATE has no WHERE clause, so it sets every row; storedVersion reads the MAX.
bool setVersion(QSqlDatabase &db, int version, Outcome &outcome)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("UPDATE %1 SET `Versao` = ?").arg(quoteIdentifier(QString::fromLatin1(VersionTable))));
    q.addBindValue(version);
    if (!q.exec()) {
        outcome.ok = false;
        outcome.error = q.lastError().text();
        return false;
    }
    return true;
}

// Holds a MySQL named lock, taken by GET_LOCK on this connection, for the lifetime of the object.
class ServerLock {
public:
    ServerLock(QSqlDatabase &db, const QString &name)
        : m_db(db)
        , m_name(name)
    {
        QSqlQuery q(m_db);
        q.prepare(QStringLiteral("SELECT GET_LOCK(?, 60)"));
        q.addBindValue(m_name);
        // GET_LOCK waits up to 60 seconds and returns 1 when obtained. A timeout (0) or an error
        // (NULL, which reads as 0) leaves m_held false.
        m_held = q.exec() && q.next() && q.value(0).toInt() == 1;
    }
    ~ServerLock()
    {
        // Only a lock this object obtained is released.
        if (!m_held)
            return;
        QSqlQuery q(m_db);
        q.prepare(QStringLiteral("SELECT RELEASE_LOCK(?)"));
        q.addBindValue(m_name);
        q.exec();
    }
    bool held() const { return m_held; }

private:
    QSqlDatabase &m_db;
    QString m_name;
    bool m_held = false;
};

} // namespace

// Relies on migrations() being in ascending order, so the last entry holds the highest version;
// with the list shown, that is 8.
int currentVersion()
{
    return migrations().isEmpty() ? 1 : migrations().last().version;
}

// Returns an empty string for a name the catalog lacks. Key-less tables get no PRIMARY KEY clause,
// and IF NOT EXISTS makes running the statement again harmless.
QString createTableStatement(const QString &tableName)
{
    const Table *table = findTable(tableName);
    if (!table)
        return {};
    QStringList parts;
    for (const Column &column : table->columns)
        parts << columnDefinition(*table, column);
    if (!table->key.isEmpty())
        parts << QStringLiteral("PRIMARY KEY (%1)").arg(quoteIdentifier(table->key));
    return QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (\n  %2\n)%3")
        .arg(quoteIdentifier(table->name), parts.join(QStringLiteral(",\n  ")), QString::fromLatin1(TableOptions));
}

Outcome createDatabase(QSqlDatabase &server, const QString &name)
{
    Outcome outcome;
    QSqlQuery q(server);
    q.prepare(QStringLiteral("SELECT COUNT(*) FROM information_schema.SCHEMATA WHERE SCHEMA_NAME = ?"));
    q.addBindValue(name);
    // When SCHEMATA already lists the database, an ok outcome with no changes is returned and no
    // CREATE is issued.
    if (q.exec() && q.next() && q.value(0).toInt() > 0)
        return outcome;
    run(server,
        QStringLiteral("CREATE DATABASE IF NOT EXISTS %1 CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci")
            .arg(quoteIdentifier(name)),
        outcome, QStringLiteral("created database %1").arg(name));
    return outcome;
}

int storedVersion(QSqlDatabase &db)
{
    QSqlQuery q(db);
    // Returns 0 both when the version table is absent (the query fails) and when it is empty (MAX
    // gives NULL).
    if (!q.exec(QStringLiteral("SELECT MAX(`Versao`) FROM %1").arg(quoteIdentifier(QString::fromLatin1(VersionTable)))) ||
        !q.next())
        return 0;
    return q.value(0).toInt();
}

Outcome upgrade(QSqlDatabase &db)
{
    Outcome outcome;
    // The lock name includes the database name, so upgrades of different databases on one server
    // do not wait for each other; addAdministrator uses the same name.
    ServerLock lock(db, QStringLiteral("quelvara.schema.") + db.databaseName());
    if (!lock.held()) {
        outcome.ok = false;
        outcome.error = QStringLiteral("another station is changing the database structure; try again in a minute");
        return outcome;
    }
    // Tables come before indexes and first rows, which need them. The version table must exist
    // before storedVersion reads it.
    if (!reconcileTables(db, outcome) || !reconcileIndexes(db, outcome) || !ensureVersionTable(db, outcome))
        return outcome;
    if (!fillMissingRows(db, outcome.changes, outcome.error)) {
        outcome.ok = false;
        return outcome;
    }
    // For example, a stored version of 5 runs steps 6, 7 and 8 and skips the rest.
    const int from = storedVersion(db);
    for (const Migration &migration : migrations()) {
        if (migration.version <= from)
            continue;
        QString error;
        // A step with a null apply runs nothing, but its version is still recorded.
        if (migration.apply && !migration.apply(db, error)) {
            outcome.ok = false;
            outcome.error = QStringLiteral("step %1 (%2): %3").arg(migration.version).arg(migration.description, error);
            return outcome;
        }
        // The version is written after each step, so a later failure leaves the earlier steps
        // recorded and the next upgrade resumes at the failed step.
        if (!setVersion(db, migration.version, outcome))
            return outcome;
        outcome.changes << QStringLiteral("step %1: %2").arg(migration.version).arg(migration.description);
    }
    return outcome;
}

bool hasAdministrator(QSqlDatabase &db)
{
    QSqlQuery q(db);
    // Only level 10 or above with a non-empty login counts; a NULL Usuario makes the comparison
    // NULL and is not counted either.
    return q.exec(QStringLiteral("SELECT COUNT(*) FROM `especialistas` WHERE `Nivel` >= 10 AND `Usuario` <> ''")) && q.next() &&
           q.value(0).toInt() > 0;
}

Outcome addAdministrator(QSqlDatabase &db, const QString &login, const QString &password, bool *added)
{
    Outcome outcome;
    // Reset first, so the caller reads false on every early return.
    if (added)
        *added = false;
    // Under the lock of the structure: several stations creating the database at once add one
    // administrator, and only the one that added it tells its password.
    ServerLock lock(db, QStringLiteral("quelvara.schema.") + db.databaseName());
    if (!lock.held()) {
        outcome.ok = false;
        outcome.error = QStringLiteral("another station is changing the database structure; try again in a minute");
        return outcome;
    }
    // If an administrator exists, the outcome is ok with no changes, and added stays false.
    if (hasAdministrator(db))
        return outcome;
    const QString hash = hashPassword(password);
    if (hash.isEmpty()) {
        outcome.ok = false;
        outcome.error = QStringLiteral("cannot compute the password hash (out of memory)");
        return outcome;
    }
    QSqlQuery q(db);
    q.prepare(
        QStringLiteral("INSERT INTO `especialistas` (`Nome`, `Usuario`, `Senha`, `Nivel`, `Saude`, `Restrito`, `AgendaFixa`) "
                       "VALUES (?, ?, ?, 10, 0, 0, 0)"));
    q.addBindValue(QStringLiteral("Administrador"));
    q.addBindValue(login);
    q.addBindValue(hash);
    if (!q.exec()) {
        outcome.ok = false;
        outcome.error = q.lastError().text();
    } else {
        outcome.changes << QStringLiteral("added the administrator '%1' (level 10)").arg(login);
        if (added)
            *added = true;
    }
    return outcome;
}

// Read-only: it makes the same column tests as reconcileTables, plus row counts, indexes and the
// version, and produces one line per problem. A failed count query adds no line.
QStringList check(QSqlDatabase &db)
{
    QStringList problems;
    const ExistingTables existing = readExistingTables(db);
    for (const Table &table : tables()) {
        const auto found = existing.constFind(table.name.toLower());
        if (found == existing.constEnd()) {
            problems << QStringLiteral("missing table %1").arg(table.name);
            continue;
        }
        for (const Column &column : table.columns) {
            const auto have = found->constFind(column.name.toLower());
            if (have == found->constEnd())
                problems << QStringLiteral("missing column %1.%2").arg(table.name, column.name);
            else if (column.name != table.key && needsWidening(*have, parseType(column.type)))
                problems << QStringLiteral("column %1.%2 is narrower than %3").arg(table.name, column.name, column.type);
        }
    }
    // Only tables that exist are counted; missing ones are already reported above.
    for (const QString &name : singleRowTables()) {
        if (!existing.contains(name))
            continue;
        QSqlQuery q(db);
        if (q.exec(QStringLiteral("SELECT COUNT(*) FROM %1").arg(quoteIdentifier(name))) && q.next() && q.value(0).toInt() != 1)
            problems << QStringLiteral("table %1 holds %2 rows instead of one").arg(name).arg(q.value(0).toInt());
    }
    for (const Index &index : missingIndexes(db))
        problems << QStringLiteral("missing index %1 on %2 (%3)")
                        .arg(index.name, index.table, index.columns.join(QStringLiteral(", ")));
    const int version = storedVersion(db);
    // For example, a stored version of 5 against a current version of 8 adds the line telling the
    // user to run the upgrade.
    if (version < currentVersion())
        problems << QStringLiteral("structure version %1 is older than %2 (run: quelvara-admin db upgrade)")
                        .arg(version)
                        .arg(currentVersion());
    return problems;
}

} // namespace quelvara::schema
