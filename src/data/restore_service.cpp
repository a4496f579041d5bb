/*
 * Carries out RestoreService's restore. It checks the file's first and last bytes, takes a server
 * lock per database and writes a safety copy. It then loads the dump into empty twin tables and
 * swaps them in with one RENAME TABLE. The file is read in 1 MiB chunks and cut into statements by
 * StatementSplitter, and classify() sorts each statement into run, skip, insert or refuse; only
 * inserts are rewritten, with their table name replaced by the twin's. Statements go to the server
 * as raw bytes through a Session on the client handle of the restore's own Qt connection. The lock
 * name is shared with leftoverTwins and removeLeftoverTwins, which look at or drop twins only
 * while no restore holds it.
 */
#include "data/restore_service.h"

#include "data/backup_service.h"
#include "data/script_runner.h"
#include "data/streamed_result.h"
#include "security/owner_only.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>

#include <mysql.h>

namespace quelvara {

namespace {

// Bytes read from the file per step (1 MiB). Loading progress is reported once per chunk, after
// every statement that chunk completed has run.
constexpr qint64 ChunkSize = 1 << 20;
// Compared case-insensitively. This table gets no twin and is never renamed, and its INSERT rows
// are skipped, so the database keeps its own structure version.
const QString VersionTable = QStringLiteral("versao_esquema");

// Statements of a file go to the server through the client library's handle of a Qt connection,
// as the file's bytes, in the character set the file itself sets, pictures included.
MYSQL *handleOf(const QSqlDatabase &db)
{
    return clientHandle(db);
}

// Runs one statement on the raw client handle and hands back the server's error text. It holds the
// handle without owning it.
class Session {
public:
    explicit Session(MYSQL *mysql)
        : m_mysql(mysql)
    {
    }
    bool run(const QByteArray &sql, QString *error)
    {
        // The length is passed explicitly, so statements holding NUL bytes or binary picture data
        // reach the server whole instead of ending at the first zero byte.
        if (mysql_real_query(m_mysql, sql.constData(), static_cast<unsigned long>(sql.size())) == 0) {
            // A statement that returns rows has its result fetched and freed, so the connection is
            // ready for the next query. Statements without rows give null here.
            if (MYSQL_RES *result = mysql_store_result(m_mysql))
                mysql_free_result(result);
            return true;
        }
        // error may be null when the caller ignores failures, as the drops of twins do.
        if (error)
            *error = QString::fromUtf8(mysql_error(m_mysql));
        return false;
    }

private:
    MYSQL *m_mysql;
};

// Identifiers go through quoteIdentifier and are sent as UTF-8 bytes, joined to the file's own
// bytes.
QByteArray quoted(const QString &name)
{
    return quoteIdentifier(name).toUtf8();
}

// Run: executed once its leading comments are removed. Skip: dropped and not counted. Insert:
// redirected into the table's twin. Refuse: stops the whole restore.
enum class Kind { Run, Skip, Insert, Refuse };

struct Classified {
    // Refuse by default, so a Classified that no branch fills in stops the restore.
    Kind kind = Kind::Refuse;
    QString table;         // Insert: the table named in the file
    // A byte offset into the statement after its leading comments are removed. Everything from
    // here on (column list, VALUES) is copied unchanged.
    qsizetype nameEnd = 0; // Insert: where the table's name ends in the statement
    QByteArray head;       // Insert: "INSERT INTO " (or REPLACE ...) as written
};

// Builds a result of one kind with no insert details. Every kind but Insert is built this way.
Classified only(Kind kind)
{
    Classified c;
    c.kind = kind;
    return c;
}

// Removes leading blanks and comments that the server would ignore, the sandbox mark of the
// dump tool included.
QByteArray withoutLeadingComments(const QByteArray &statement)
{
    QByteArray rest = statement.trimmed();
    while (rest.startsWith("/*")) {
        const bool executable = rest.startsWith("/*!") || rest.startsWith("/*M!");
        const bool sandbox = rest.startsWith("/*M!999999");
        if (executable && !sandbox)
            break;
        const qsizetype end = rest.indexOf("*/", 2);
        if (end < 0)
            break;
        rest = rest.mid(end + 2).trimmed();
    }
    return rest;
}

bool startsWithWord(const QByteArray &text, const char *word)
{
    const qsizetype n = qstrlen(word);
    if (text.size() < n || qstrnicmp(text.constData(), word, n) != 0)
        return false;
    // A word matches only whole, in any case. "set names utf8mb4" starts with SET and "SETTINGS"
    // does not; "USE_X" does not start with USE, because the _ continues the word.
    return text.size() == n || !(QChar::isLetterOrNumber(text[n]) || text[n] == '_');
}

// A session setting the restore takes on, or a server-wide one it leaves alone.
Kind classifySet(const QByteArray &setting)
{
    const QByteArray upper = setting.toUpper();
    // The tests are substrings of the upper-cased text, and the skip words are tested first, so a
    // setting naming both GLOBAL and PASSWORD is skipped, not refused. Example: "SET
    // @@GLOBAL.GTID_PURGED=..." is skipped, while "SET NAMES utf8mb4" runs.
    if (upper.contains("GLOBAL") || upper.contains("PERSIST") || upper.contains("SQL_LOG_BIN") || upper.contains("GTID_PURGED"))
        return Kind::Skip;
    if (upper.contains("PASSWORD") || upper.contains("ROLE") || upper.contains("SELECT"))
        return Kind::Refuse;
    return Kind::Run;
}

Classified classify(const QByteArray &statement)
{
    static const QRegularExpression executable(QStringLiteral("^/\\*M?!\\d{5,6}\\s+(.*)\\*/$"),
                                               QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression keys(QStringLiteral("^ALTER\\s+TABLE\\s+`[^`]+`\\s+(DISABLE|ENABLE)\\s+KEYS\\s*$"),
                                         QRegularExpression::CaseInsensitiveOption);
    // Group 1 is the verb and INTO with their blanks. Group 3 is a backquoted name, in which ``
    // stands for one backquote; group 4 is a bare name.
    static const QRegularExpression insert(
        QStringLiteral("^((?:INSERT(?:\\s+IGNORE)?|REPLACE)\\s+INTO\\s+)(`((?:[^`]|``)+)`|([A-Za-z0-9_$]+))"),
        QRegularExpression::CaseInsensitiveOption);

    const QByteArray text = withoutLeadingComments(statement);
    if (text.isEmpty())
        return only(Kind::Skip);
    if (text.startsWith("/*")) { // a statement only for servers of a version: /*!40101 SET ... */
        const auto match = executable.match(QString::fromUtf8(text));
        if (!match.hasMatch() || match.captured(1).contains(QLatin1String("*/")))
            return only(Kind::Refuse);
        const QByteArray inner = match.captured(1).trimmed().toUtf8();
        // Inside a version comment only two forms are accepted: SET lines, judged as plain SETs
        // are, and ALTER TABLE ... DISABLE/ENABLE KEYS, which is skipped. Anything else in one is
        // refused.
        if (startsWithWord(inner, "SET"))
            return only(classifySet(inner));
        if (keys.match(QString::fromUtf8(inner)).hasMatch())
            return only(Kind::Skip);
        return only(Kind::Refuse);
    }
    if (startsWithWord(text, "SET")) {
        const QByteArray upper = text.toUpper().simplified();
        // Only these two spellings are skipped, compared after upper-casing and collapsing blanks.
        // Autocommit then stays on, so each statement commits on its own, and the dump's COMMIT is
        // skipped below. Any other autocommit setting goes through classifySet and runs.
        if (upper == "SET AUTOCOMMIT=0" || upper == "SET AUTOCOMMIT = 0")
            return only(Kind::Skip);
        return only(classifySet(text));
    }
    if (startsWithWord(text, "LOCK") || startsWithWord(text, "UNLOCK") || startsWithWord(text, "USE") ||
        startsWithWord(text, "COMMIT"))
        return only(Kind::Skip);
    if (startsWithWord(text, "CREATE")) {
        // mid(6) drops the word CREATE. Only CREATE DATABASE and CREATE SCHEMA are skipped; every
        // other CREATE (table, view, routine) is refused, since the twins already have the
        // structure.
        const QByteArray rest = text.mid(6).trimmed();
        if (startsWithWord(rest, "DATABASE") || startsWithWord(rest, "SCHEMA"))
            return only(Kind::Skip);
        return only(Kind::Refuse);
    }
    if (startsWithWord(text, "INSERT") || startsWithWord(text, "REPLACE")) {
        // Only the head is decoded: the rows may hold bytes of any character set.
        const QString head = QString::fromUtf8(text.left(300));
        const auto match = insert.match(head);
        if (!match.hasMatch())
            return only(Kind::Refuse);
        Classified c = only(Kind::Insert);
        // Example: "INSERT INTO `pacientes` VALUES (1,...)" gives the table pacientes, the head
        // "INSERT INTO " and a nameEnd of 23 (12 bytes of head plus 11 of the quoted name).
        c.table = match.captured(3).isEmpty() ? match.captured(4)
                                              : match.captured(3).replace(QStringLiteral("``"), QStringLiteral("`"));
        c.head = match.captured(1).toUtf8();
        // Measured in UTF-8 bytes so that it indexes the byte array. The match starts at byte 0
        // because the pattern is anchored.
        c.nameEnd = match.captured(0).toUtf8().size();
        return c;
    }
    return only(Kind::Refuse);
}

QString shortText(const QByteArray &statement)
{
    // Shows a refused statement in the message: its first 80 bytes with blanks collapsed, plus
    // "..." when the statement is longer.
    QString text = QString::fromUtf8(statement.left(80)).simplified();
    if (statement.size() > 80)
        text += QStringLiteral("...");
    return text;
}

// Tables of the connection's database (structure version table left out), and leftovers of a
// restore that was interrupted.
struct DatabaseTables {
    QStringList tables;
    QStringList leftovers;
};

std::optional<DatabaseTables> listTables(QSqlDatabase db, QString *error)
{
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SHOW TABLES"))) {
        *error = q.lastError().text();
        return std::nullopt;
    }
    DatabaseTables result;
    while (q.next()) {
        const QString name = q.value(0).toString();
        // Names with either twin prefix go to leftovers. The version table is kept out of tables,
        // so it is neither twinned nor renamed.
        if (name.startsWith(QLatin1String(RestoreService::NewPrefix)) ||
            name.startsWith(QLatin1String(RestoreService::OldPrefix)))
            result.leftovers << name;
        else if (name.compare(VersionTable, Qt::CaseInsensitive) != 0)
            result.tables << name;
    }
    return result;
}

// The server lock a restore holds on its database while it runs.
QString restoreLock(const QSqlDatabase &db)
{
    // One name per database, so restores of different databases on one server do not block each
    // other. GET_LOCK names are server-wide.
    return QStringLiteral("quelvara.restauracao.") + db.databaseName();
}

// Takes the restore's lock without waiting; true when taken (release it with releaseLock).
bool takeLock(QSqlDatabase db, const QString &name)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT GET_LOCK(?, 0)"));
    q.addBindValue(name);
    // With a timeout of 0, GET_LOCK returns 1 when the lock is taken, 0 when another session holds
    // it and NULL on error; the last two both read as false here. The lock belongs to the session
    // and is freed when its connection closes.
    return q.exec() && q.next() && q.value(0).toInt() == 1;
}

void releaseLock(QSqlDatabase db, const QString &name)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT RELEASE_LOCK(?)"));
    q.addBindValue(name);
    // The result is not checked. A lock not released here goes when the connection closes.
    q.exec();
}

QStringList twinsOf(QSqlDatabase db)
{
    QStringList twins;
    QSqlQuery q(db);
    // When SHOW TABLES fails, the list comes back empty.
    if (!q.exec(QStringLiteral("SHOW TABLES")))
        return twins;
    while (q.next()) {
        const QString name = q.value(0).toString();
        if (name.startsWith(QLatin1String(RestoreService::NewPrefix)) ||
            name.startsWith(QLatin1String(RestoreService::OldPrefix)))
            twins << name;
    }
    // Sorted, so that leftoverTwins reports the names in name order.
    twins.sort();
    return twins;
}

QByteArray dropList(const QStringList &tables, const char *prefix)
{
    QByteArrayList names;
    for (const QString &t : tables)
        names << quoted(QString::fromLatin1(prefix) + t);
    // Example: tables {agenda, log} with NewPrefix give "DROP TABLE IF EXISTS " followed by the
    // quoted qv_novo_agenda and qv_novo_log, separated by a comma. IF EXISTS lets it run when only
    // some twins were made. The prefix "" serves leftovers, whose names already carry theirs.
    return "DROP TABLE IF EXISTS " + names.join(", ");
}

} // namespace

QStringList RestoreService::leftoverTwins(QSqlDatabase db)
{
    // The lock is taken only to test it. When nobody holds it no restore is running, so every twin
    // found was left behind.
    const QString lock = restoreLock(db);
    if (!takeLock(db, lock))
        return {}; // a restore runs: its twins are its own
    const QStringList twins = twinsOf(db);
    releaseLock(db, lock);
    return twins;
}

RestoreService::Tidied RestoreService::removeLeftoverTwins(QSqlDatabase db)
{
    Tidied tidied;
    const QString lock = restoreLock(db);
    if (!takeLock(db, lock))
        return tidied;
    // Each twin is dropped on its own. A failure does not stop the rest, and only the first error
    // is kept.
    for (const QString &twin : twinsOf(db)) {
        QSqlQuery drop(db);
        if (drop.exec(QStringLiteral("DROP TABLE IF EXISTS %1").arg(quoteIdentifier(twin))))
            tidied.removed << twin;
        else if (tidied.error.isEmpty())
            tidied.error = drop.lastError().text();
    }
    releaseLock(db, lock);
    return tidied;
}

QString RestoreService::checkFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("não foi possível ler o arquivo %1: %2").arg(path, file.errorString());
    // Only the first 4096 and the last 1024 bytes are read, so checking a large dump stays quick.
    const QByteArray head = file.read(4096);
    qsizetype at = 0;
    // The first lines: the dump tool's sandbox mark (newer versions), then its name.
    QByteArray firstLines = head;
    // The sandbox line is passed over before the tool's name is looked for. A head with only that
    // one line leaves nothing, and the check fails.
    if (firstLines.startsWith("/*M!999999")) {
        at = firstLines.indexOf('\n');
        firstLines = at < 0 ? QByteArray() : firstLines.mid(at + 1);
    }
    firstLines = firstLines.trimmed();
    if (!firstLines.startsWith("-- MySQL dump") && !firstLines.startsWith("-- MariaDB dump"))
        return QStringLiteral("o arquivo não é um backup do banco de dados (não começa como a cópia do MySQL/MariaDB)");
    // qMax keeps the position at 0 for files under 1024 bytes, which are then read whole.
    file.seek(qMax<qint64>(0, file.size() - 1024));
    const QByteArray tail = file.read(1024);
    // The dump tool's closing line must be among the last bytes. A dump cut off while it was being
    // written lacks that line.
    if (!tail.contains("\n-- Dump completed"))
        return QStringLiteral("o arquivo está incompleto: falta o final que a cópia do banco escreve ao terminar");
    return {};
}

RestoreService::Result RestoreService::restore(const Options &options, const QString &path, const Progress &progress)
{
    // Progress is optional; every stage reports through this lambda.
    const auto report = [&](Stage stage, qint64 done, qint64 total) {
        if (progress)
            progress(stage, done, total);
    };
    Result result;
    report(Stage::Checking, 0, 1);
    // The file is checked before any connection is opened or copy is made, so a wrong file changes
    // nothing.
    if (const QString problem = checkFile(path); !problem.isEmpty()) {
        result.message = problem;
        return result;
    }

    // A connection of the restore's own, so the session settings the file makes stay on this
    // connection.
    const ConnectionName connectionName(QStringLiteral("restauracao"));
    const ConnectResult connected = openConnection(connectionName.name(), options.connection);
    if (!connected.ok()) {
        result.message = connected.message;
        return result;
    }
    QSqlDatabase db = QSqlDatabase::database(connectionName.name());
    MYSQL *mysql = handleOf(db);
    // Without the client handle, statements can't be sent as raw bytes. The restore stops here,
    // before the lock or the copy.
    if (!mysql) {
        result.message = QStringLiteral("a conexão com o banco não permite a restauração");
        return result;
    }
    Session session(mysql);
    // One restore at a time; the lock also tells other stations that the twins are in use. It
    // goes with the connection, however the restore ends.
    if (!takeLock(db, restoreLock(db))) {
        result.message = QStringLiteral("outra estação está restaurando um backup neste momento");
        return result;
    }
    QString error;
    auto listed = listTables(db, &error);
    if (!listed) {
        result.message = error;
        return result;
    }
    // Twins found while the lock is held belong to an interrupted restore, and they are dropped
    // before new ones are made. A failure of this drop is ignored.
    if (!listed->leftovers.isEmpty())
        session.run(dropList(listed->leftovers, ""), nullptr);
    const QStringList tables = listed->tables;
    // The file may name a table in a different case from the server's list. Inserts are matched
    // through lower-case names and written with the server's spelling.
    QHash<QString, QString> byLowerName;
    for (const QString &t : tables)
        byLowerName.insert(t.toLower(), t);

    // The safety copy of the data as it is now.
    makeOwnerOnlyFolder(options.safetyFolder);
    // Named by date and time to the second, so copies sort in time order within the folder.
    result.safetyCopy =
        QDir(options.safetyFolder)
            .absoluteFilePath(QStringLiteral("antes da restauração %1.sql")
                                  .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh.mm.ss"))));
    const int tableCount = int(tables.size()) + 1;
    report(Stage::SafetyCopy, 0, tableCount);
    const BackupRun::Result copy =
        BackupRun::runBlocking(options.connection, result.safetyCopy, options.scriptPath, tableCount, {},
                               [&](int done, int total) { report(Stage::SafetyCopy, done, total); });
    // Without a safety copy nothing is touched. safetyCopy is cleared so that the result names no
    // copy.
    if (!copy.ok) {
        result.message = QStringLiteral("não foi possível fazer a cópia de segurança dos dados atuais: %1").arg(copy.message);
        result.safetyCopy.clear();
        return result;
    }
    // Older copies are pruned only after the new copy has succeeded.
    keepNewestSafetyCopies(options.safetyFolder, options.safetyCopiesKept);

    // Empty twins of every table.
    const auto dropTwins = [&] { session.run(dropList(tables, NewPrefix), nullptr); };
    for (const QString &t : tables) {
        // CREATE TABLE ... LIKE copies columns and indexes but no rows, so every twin starts
        // empty. If one fails, the twins made so far are dropped.
        if (!session.run("CREATE TABLE " + quoted(NewPrefix + t) + " LIKE " + quoted(t), &error)) {
            dropTwins();
            result.message = error;
            return result;
        }
    }

    // The file, statement by statement, into the twins.
    const auto fail = [&](const QString &message) {
        dropTwins();
        result.message = message;
        result.statements = 0;
        return result;
    };
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(file.errorString());
    const qint64 size = file.size();
    StatementSplitter splitter;
    SqlStatement statement;
    bool atEnd = false;
    while (!atEnd) {
        const QByteArray chunk = file.read(ChunkSize);
        // An empty read means either an error or the end of the file. At the end the splitter is
        // flushed, and it must report both that it ended in code and that its last statement
        // ended.
        if (chunk.isEmpty()) {
            if (file.error() != QFileDevice::NoError)
                return fail(file.errorString());
            splitter.finish();
            atEnd = true;
            if (!splitter.endedInCode() || !splitter.lastStatementEnded())
                return fail(QStringLiteral("o arquivo termina no meio de um comando: está incompleto"));
        } else {
            splitter.feed(chunk);
        }
        // Statements are drained after each chunk and once more after finish().
        while (splitter.next(statement)) {
            const Classified c = classify(statement.text);
            switch (c.kind) {
            case Kind::Skip:
                // continue goes to the next statement of the while loop, so a skipped statement is
                // not counted in result.statements.
                continue;
            case Kind::Refuse:
                return fail(QStringLiteral("o backup contém um comando que a restauração não executa (linha %1): %2")
                                .arg(statement.line)
                                .arg(shortText(withoutLeadingComments(statement.text))));
            case Kind::Run:
                if (!session.run(withoutLeadingComments(statement.text), &error))
                    return fail(QStringLiteral("linha %1: %2").arg(statement.line).arg(error));
                break;
            case Kind::Insert: {
                // Rows of the version table are skipped and not counted.
                if (c.table.compare(VersionTable, Qt::CaseInsensitive) == 0)
                    continue;
                const QString table = byLowerName.value(c.table.toLower());
                if (table.isEmpty())
                    return fail(QStringLiteral("o backup traz dados da tabela %1, que este banco não tem (linha %2)")
                                    .arg(c.table)
                                    .arg(statement.line));
                const QByteArray text = withoutLeadingComments(statement.text);
                // Example: "INSERT INTO `Pacientes` VALUES (...)", on a server that lists
                // pacientes, becomes the head, the quoted qv_novo_pacientes, and " VALUES (...)"
                // copied byte for byte.
                const QByteArray rewritten = c.head + quoted(NewPrefix + table) + text.mid(c.nameEnd);
                if (!session.run(rewritten, &error))
                    return fail(QStringLiteral("linha %1: %2").arg(statement.line).arg(error));
                break;
            }
            }
            ++result.statements;
        }
        // Loading progress counts bytes read, reported once per chunk.
        report(Stage::Loading, file.pos(), size);
    }

    // The twins take the tables' places, all at once; then the old tables go.
    report(Stage::Replacing, 0, 1);
    QByteArrayList renames;
    for (const QString &t : tables)
        renames << quoted(t) + " TO " + quoted(OldPrefix + t) << quoted(NewPrefix + t) + " TO " + quoted(t);
    // The RENAME waits up to 120 seconds for other stations' metadata locks on the tables before
    // it gives up. This setting's result is not checked.
    session.run("SET SESSION lock_wait_timeout = 120", nullptr);
    if (!session.run("RENAME TABLE " + renames.join(", "), &error))
        return fail(QStringLiteral("as tabelas estão em uso por outra estação: %1").arg(error));
    // From here on the restored rows are live. If the old twins can't be dropped, they stay for
    // removeLeftoverTwins or the next restore.
    result.dataChanged = true;
    session.run(dropList(tables, OldPrefix), nullptr);
    report(Stage::Replacing, 1, 1);
    result.ok = true;
    return result;
}

} // namespace quelvara
