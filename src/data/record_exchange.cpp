/*
 * Moves clinic records between the database and a line-based record file. writeRecords pages
 * through each exchanged table by its key and writes one encoded line per row; exportTo wraps it
 * in a file that replaces the day's export only when fully written. importFile checks every line
 * first, in Skip mode keeps only the lines that differ from the database's own export, then
 * inserts the rows in one transaction through prepared statements cached per column list. Logins
 * are kept from clashing with existing ones, and bringing them in takes a named server lock.
 * Progress is reported as percentages, and cancelled() is polled between steps.
 */
#include "data/record_exchange.h"

#include "data/installation_settings.h"
#include "data/schema/catalog.h"
#include "domain/form_encoding.h"
#include "domain/record_line.h"
#include "security/owner_only.h"

#include <QDir>
#include <QSaveFile>
#include <QFile>
#include <QHash>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringDecoder>

#include <limits>
#include <variant>

namespace quelvara {

namespace {

// Rows per SELECT page in writeRecords; a page with fewer rows ends its table.
constexpr int PageRows = 1000;

// The lines of a record file, decoded: UTF-8, or Windows-1252 for a line that is not UTF-8 (files
// of earlier installations).
class LineFile {
public:
    explicit LineFile(const QString &path)
        : m_file(path)
    {
    }
    bool open() { return m_file.open(QIODevice::ReadOnly); }
    QString errorString() const { return m_file.errorString(); }
    qint64 size() const { return m_file.size(); }
    qint64 position() const { return m_file.pos(); }
    // The next line without its line end; false at the end of the file.
    bool next(QString &line)
    {
        if (m_file.atEnd())
            return false;
        QByteArray bytes = m_file.readLine();
        // Every trailing CR and LF is stripped, so LF and CRLF files read the same.
        while (bytes.endsWith('\n') || bytes.endsWith('\r'))
            bytes.chop(1);
        // A fresh stateless decoder per line keeps an error in one line from touching the next; a
        // line with invalid UTF-8 is decoded whole as Windows-1252.
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        line = utf8.decode(bytes);
        if (utf8.hasError())
            line = fromWindows1252(bytes);
        // Blank lines are counted too, so number() matches the file's own line numbers in
        // messages.
        ++m_number;
        return true;
    }
    qint64 number() const { return m_number; }

private:
    QFile m_file;
    qint64 m_number = 0;
};

// values is parallel to columns: value i is bound to column i.
struct BoundRow {
    QString table;
    QStringList columns;
    QVariantList values;
};

// The insert a record line stands for, with its table and columns as the catalog names them
// and its values ready to bind; or why the line is refused.
std::variant<BoundRow, QString> bindLine(const QString &line)
{
    const ParsedRecordLine parsed = parseRecordLine(line);
    if (!parsed.ok())
        return parsed.error;
    // The file's table name is looked up in the catalog and replaced by the catalog's spelling, as
    // are the column names below.
    const schema::Table *table = schema::findTable(parsed.row.table);
    if (!table || !isRecordFileTable(table->name))
        return QStringLiteral("a tabela %1 não faz parte da importação").arg(parsed.row.table);
    BoundRow row;
    row.table = table->name;
    for (qsizetype i = 0; i < parsed.row.columns.size(); ++i) {
        const QString &name = parsed.row.columns[i];
        const schema::Column *column = table->column(name);
        if (!column)
            return QStringLiteral("a tabela %1 não tem a coluna %2").arg(table->name, name);
        // The key column is refused, so an imported row always gets its key from the database.
        if (column->name.compare(table->key, Qt::CaseInsensitive) == 0)
            return QStringLiteral("a coluna %1 é numerada pelo banco e não pode vir no arquivo").arg(column->name);
        // Each literal is converted for the kind derived from the column's SQL type; a literal
        // that does not fit refuses the line, quoting at most its first 40 characters.
        const auto value = parsed.row.values[i].bindValue(recordColumnKind(column->type));
        if (!value)
            return QStringLiteral("o valor %1 não serve para a coluna %2 (%3)")
                .arg(parsed.row.values[i].literal().left(40), column->name, column->type);
        row.columns << column->name;
        row.values << *value;
    }
    return row;
}

// Columns removed from a row of especialistas when its login is left out.
const QStringList LoginColumns{QStringLiteral("Usuario"), QStringLiteral("Senha"), QStringLiteral("Nivel")};
const QString PeopleTable = QStringLiteral("especialistas");

// The login a row of especialistas carries; empty when none (or another table).
QString loginOf(const BoundRow &row)
{
    if (row.table != PeopleTable)
        return {};
    const qsizetype at = row.columns.indexOf(QStringLiteral("Usuario"));
    // A Usuario that is blank after trimming counts as no login.
    return at < 0 ? QString() : row.values[at].toString().trimmed();
}

// The same person without login, password and level.
void leaveLoginOut(BoundRow &row)
{
    // Walks backwards so a removal does not shift the indexes still to check; column and value are
    // removed together to keep the lists parallel.
    for (qsizetype i = row.columns.size() - 1; i >= 0; --i) {
        if (LoginColumns.contains(row.columns[i])) {
            row.columns.removeAt(i);
            row.values.removeAt(i);
        }
    }
}

// Prepared inserts, one per table and column list.
class Inserter {
public:
    explicit Inserter(QSqlDatabase db)
        : m_db(std::move(db))
    {
    }
    bool insert(const BoundRow &row, QString *error)
    {
        // Example: table x with columns A, B gives the key "x:A,B"; the same columns in another
        // order get a statement of their own.
        const QString key = row.table + QLatin1Char(':') + row.columns.join(QLatin1Char(','));
        auto found = m_prepared.find(key);
        if (found == m_prepared.end()) {
            QStringList names, marks;
            for (const QString &c : row.columns) {
                names << quoteIdentifier(c);
                marks << QStringLiteral("?");
            }
            QSqlQuery q(m_db);
            if (!q.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                               .arg(quoteIdentifier(row.table), names.join(QLatin1Char(',')), marks.join(QLatin1Char(','))))) {
                *error = q.lastError().text();
                return false;
            }
            found = m_prepared.insert(key, q);
        }
        QSqlQuery &q = found.value();
        // Positional binds follow the column order the statement was prepared with, which the key
        // guarantees.
        for (int i = 0; i < row.values.size(); ++i)
            q.bindValue(i, row.values[i]);
        if (!q.exec()) {
            *error = q.lastError().text();
            return false;
        }
        return true;
    }

private:
    QSqlDatabase m_db;
    QHash<QString, QSqlQuery> m_prepared;
};

// Example: 300 of 1200 bytes mapped onto 0–20 gives 0 + 20 * 300 / 1200 = 5. done is capped at
// total, and a total of zero or less reports the end of the range.
int percentOf(qint64 done, qint64 total, int from, int to)
{
    if (total <= 0)
        return to;
    return from + int((to - from) * qMin(done, total) / total);
}

} // namespace

// Each exchange setting overrides the main connection only when set; the password always goes with
// the user, so an exchange user with no password gets an empty one.
ConnectionSettings exchangeConnection(const InstallationSettings &settings, const ConnectionSettings &main)
{
    ConnectionSettings c = main;
    if (!settings.exchangeHost.isEmpty())
        c.host = settings.exchangeHost;
    if (settings.exchangePort > 0)
        c.port = settings.exchangePort;
    if (!settings.exchangeDatabase.isEmpty())
        c.database = settings.exchangeDatabase;
    if (!settings.exchangeUser.isEmpty()) {
        c.user = settings.exchangeUser;
        c.password = settings.exchangePassword;
    }
    return c;
}

// Prefix match on the upper-cased type, so "int(11) unsigned" is Integer and "decimal(10,2)" is
// Real; DATE and TIME must match exactly, so DATETIME and TIMESTAMP fall through to Text.
RecordValue::Column recordColumnKind(const QString &type)
{
    const QString t = type.toUpper();
    if (t.startsWith(QLatin1String("BIGINT")) || t.startsWith(QLatin1String("INT")) || t.startsWith(QLatin1String("SMALLINT")) ||
        t.startsWith(QLatin1String("TINYINT")) || t.startsWith(QLatin1String("MEDIUMINT")))
        return RecordValue::Column::Integer;
    if (t.startsWith(QLatin1String("DOUBLE")) || t.startsWith(QLatin1String("FLOAT")) || t.startsWith(QLatin1String("DECIMAL")) ||
        t.startsWith(QLatin1String("REAL")))
        return RecordValue::Column::Real;
    if (t == QLatin1String("DATE"))
        return RecordValue::Column::Date;
    if (t == QLatin1String("TIME"))
        return RecordValue::Column::Time;
    if (t.endsWith(QLatin1String("BLOB")) || t.startsWith(QLatin1String("VARBINARY")) || t.startsWith(QLatin1String("BINARY")))
        return RecordValue::Column::Bytes;
    return RecordValue::Column::Text;
}

RecordExchange::RecordExchange(QSqlDatabase db)
    : m_db(std::move(db))
{
}

bool RecordExchange::writeRecords(QIODevice &out, QString *error, const Progress &progress)
{
    bool complete = true;
    const QStringList &tables = recordFileTables();
    for (qsizetype t = 0; t < tables.size(); ++t) {
        const schema::Table *table = schema::findTable(tables[t]);
        const QString key = quoteIdentifier(table->key);
        QSqlQuery page(m_db);
        page.setForwardOnly(true);
        // Keyset paging: each page asks for the rows whose key is greater than the last one
        // written, in key order, so no row is written twice and no offset is scanned.
        const bool prepared = page.prepare(QStringLiteral("SELECT * FROM %1 WHERE %2 > ? ORDER BY %2 LIMIT %3")
                                               .arg(quoteIdentifier(table->name), key)
                                               .arg(PageRows));
        // The smallest 64-bit value, so the first page starts at the lowest key.
        QVariant last = std::numeric_limits<qint64>::min();
        bool tableOk = prepared;
        while (tableOk) {
            if (cancelled()) {
                if (error)
                    *error = QStringLiteral("exportação cancelada");
                return false;
            }
            page.bindValue(0, last);
            if (!page.exec()) {
                tableOk = false;
                break;
            }
            // SELECT * puts every column in the file, the key included, in the server's column
            // order.
            const QSqlRecord record = page.record();
            const int keyIndex = record.indexOf(table->key);
            RecordRow row{table->name, {}, {}};
            for (int i = 0; i < record.count(); ++i)
                row.columns << record.fieldName(i);
            int rows = 0;
            while (page.next()) {
                ++rows;
                row.values.clear();
                for (int i = 0; i < record.count(); ++i)
                    row.values << RecordValue::fromVariant(page.value(i));
                const QByteArray line = writeRecordLine(row).toUtf8() + RecordLineEnd;
                if (out.write(line) != line.size()) {
                    if (error)
                        *error = out.errorString();
                    return false;
                }
                // The key of the last row written becomes the lower bound of the next page.
                last = page.value(keyIndex);
            }
            if (rows < PageRows)
                break;
        }
        // A table that fails to prepare or run marks the export incomplete, while later tables are
        // still written; only the first error is kept.
        if (!tableOk) {
            complete = false;
            if (error && error->isEmpty())
                *error = QStringLiteral("%1: %2").arg(table->name, page.lastError().text());
        }
        // Progress counts tables, not rows: with 4 tables it reports 25, 50, 75 and 100.
        if (progress)
            progress(int(100 * (t + 1) / tables.size()));
    }
    return complete;
}

RecordExchange::ExportResult RecordExchange::exportTo(const QString &folder, const QDate &today, const Progress &progress)
{
    ExportResult result;
    result.file = QDir(folder).absoluteFilePath(recordExportFileName(today));
    // Written beside and put in place once done: a stopped export leaves the day's earlier file as
    // it was, never half a file.
    QSaveFile file(result.file);
    file.setDirectWriteFallback(false);
    // Every patient's name, documents and address: owner-only, also when it replaces an earlier file.
    if (!file.open(QIODevice::WriteOnly) || !file.setPermissions(OwnerOnly)) {
        result.error = file.errorString();
        return result;
    }
    result.complete = writeRecords(file, &result.error, progress);
    // A cancel discards the written-beside file and clears the path, so the caller has no file to
    // show.
    if (cancelled()) {
        file.cancelWriting();
        result.complete = false;
        result.cancelled = true;
        result.file.clear();
        return result;
    }
    if (!file.commit()) {
        result.complete = false;
        if (result.error.isEmpty())
            result.error = file.errorString();
    } else if (!restrictToOwner(result.file)) {
        result.complete = false;
    }
    return result;
}

// Reads the whole file without writing anything, listing each especialistas row that carries a
// login with its level, or "?" when Nivel is absent. An unreadable file or a refused line adds
// nothing.
QStringList RecordExchange::incomingLogins(const QString &path)
{
    QStringList logins;
    LineFile in(path);
    if (!in.open())
        return logins;
    QString line;
    while (in.next(line)) {
        const auto bound = bindLine(line);
        const BoundRow *row = std::get_if<BoundRow>(&bound);
        if (!row || loginOf(*row).isEmpty())
            continue;
        const qsizetype level = row->columns.indexOf(QStringLiteral("Nivel"));
        logins << QStringLiteral("%1 (nível %2)")
                      .arg(loginOf(*row), level < 0 ? QStringLiteral("?") : row->values[level].toString());
    }
    return logins;
}

RecordExchange::ImportResult RecordExchange::importFile(const QString &path, Duplicates mode, const QString &workFolder,
                                                        const Progress &progress, Logins logins)
{
    const auto report = [&](int percent) {
        if (progress)
            progress(percent);
    };
    ImportResult result;
    const auto cancelledImport = [] {
        ImportResult stopped;
        stopped.cancelled = true;
        stopped.error = QStringLiteral("importação cancelada: nenhum registro foi gravado");
        return stopped;
    };
    // Every line is checked before anything is written.
    {
        LineFile in(path);
        if (!in.open()) {
            result.error = in.errorString();
            return result;
        }
        QString line;
        while (in.next(line)) {
            if (cancelled())
                return cancelledImport();
            // Blank lines are skipped here and in the insert pass, but still counted in line
            // numbers.
            if (line.trimmed().isEmpty())
                continue;
            const auto bound = bindLine(line);
            if (const QString *why = std::get_if<QString>(&bound)) {
                result.refusedLine = in.number();
                result.error = QStringLiteral("linha %1: %2").arg(in.number()).arg(*why);
                return result;
            }
            // Progress every 1000 lines, by bytes read, mapped onto 0–20%.
            if (in.number() % 1000 == 0)
                report(percentOf(in.position(), in.size(), 0, 20));
        }
    }

    Inserter inserter(m_db);
    QString toRun = path;
    if (mode == Duplicates::Skip) {
        // The database's own records, then the lines of the file that differ from them.
        makeOwnerOnlyFolder(workFolder);
        const QString originalPath = QDir(workFolder).absoluteFilePath(QStringLiteral("original.cli"));
        toRun = QDir(workFolder).absoluteFilePath(QStringLiteral("final.cli"));
        {
            QFile original(originalPath);
            if (!original.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
                result.error = original.errorString();
                return result;
            }
            restrictToOwner(originalPath); // the working files hold the clinic's records
            // Errors of this export are neither reported nor checked; its progress fills 20–50%.
            writeRecords(original, nullptr, [&](int percent) { report(percentOf(percent, 100, 20, 50)); });
        }
        LineFile chosen(path);
        LineFile own(originalPath);
        QFile final(toRun);
        if (!chosen.open() || !own.open() || !final.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            result.error = final.isOpen() ? chosen.errorString() : final.errorString();
            return result;
        }
        restrictToOwner(toRun);
        QString line, ownLine;
        // Lines are compared at the same position: a file line is kept when the own export has
        // ended or differs there. Example: file A, B, C against own A, X gives B, C.
        while (chosen.next(line)) {
            const bool hasOwn = own.next(ownLine);
            if (!hasOwn || line != ownLine)
                final.write(line.toUtf8() + RecordLineEnd);
        }
        if (!final.flush()) {
            result.error = final.errorString();
            return result;
        }
        report(60);
    }

    LineFile in(toRun);
    if (!in.open()) {
        result.error = in.errorString();
        return result;
    }
    if (cancelled())
        return cancelledImport();
    // One transaction for every insert: a cancel or a failed commit rolls every row back, while
    // outside Skip mode a failing line commits the lines before it.
    if (!m_db.transaction()) {
        result.error = m_db.lastError().text();
        return result;
    }
    // Logins come in one import at a time: two stations bringing logins at once take turns here,
    // the second seeing the first's logins once they are committed. The lock goes with the
    // connection's session and is given back when the import ends, whichever way it ends.
    struct LoginTurn {
        QSqlDatabase db;
        bool held = false;
        // Lives until importFile returns, so the lock is released after the commit or rollback on
        // every path.
        ~LoginTurn()
        {
            if (held)
                QSqlQuery(db).exec(QStringLiteral("DO RELEASE_LOCK('quelvara.importacao.logins')"));
        }
    } turn{m_db};
    if (logins == Logins::Bring) {
        QSqlQuery lock(m_db);
        // GET_LOCK waits up to 300 seconds and returns 1 only when the lock is obtained; a
        // timeout, a NULL or a failed query all count as not held.
        turn.held = lock.exec(QStringLiteral("SELECT GET_LOCK('quelvara.importacao.logins', 300)")) && lock.next() &&
                    lock.value(0).toInt() == 1;
        if (!turn.held) {
            m_db.rollback();
            result.error = QStringLiteral("outra estação está importando logins; nada foi importado. Tente novamente.");
            return result;
        }
    }
    // A login already taken here never comes in: the login would pick one of the two rows. The
    // look and the insert share the import's transaction, whose locking read holds the login's
    // place in the index.
    const auto loginTaken = [this](const QString &login) {
        QSqlQuery q(m_db);
        q.prepare(QStringLiteral("SELECT COUNT(*) FROM `especialistas` WHERE `Usuario` = ? FOR UPDATE"));
        q.addBindValue(login);
        return !q.exec() || !q.next() || q.value(0).toInt() > 0;
    };
    QString line;
    while (in.next(line)) {
        if (cancelled()) {
            m_db.rollback();
            return cancelledImport();
        }
        if (line.trimmed().isEmpty())
            continue;
        auto bound = bindLine(line);
        QString error;
        BoundRow *row = std::get_if<BoundRow>(&bound);
        if (row) {
            const QString login = loginOf(*row);
            // With LeaveOut every especialistas row loses its login columns; with Bring only a row
            // whose login already exists does. Either way the person is still inserted.
            if (logins == Logins::LeaveOut || (!login.isEmpty() && loginTaken(login))) {
                if (!login.isEmpty())
                    result.loginsLeftOut << login;
                leaveLoginOut(*row);
            }
        }
        // A line bindLine refuses now leaves row null and takes the same branches as a failed
        // insert.
        const bool inserted = row && inserter.insert(*row, &error);
        if (inserted) {
            ++result.inserted;
        } else if (cancelled()) { // the statement was interrupted
            m_db.rollback();
            return cancelledImport();
        } else if (error.contains(QLatin1String("Deadlock found"), Qt::CaseInsensitive)) {
            // The server gave up the whole transaction for another station's: nothing of this
            // import stays, and going on would write the rest outside it.
            m_db.rollback();
            result.error = QStringLiteral("linha %1: outra estação gravava os mesmos registros; nada foi importado. Tente "
                                          "novamente. (%2)")
                               .arg(in.number())
                               .arg(error);
            return result;
        } else if (mode == Duplicates::Skip) {
            ++result.failed;
        } else {
            // Outside Skip mode the first failure ends the import, quoting the insert's error or
            // bindLine's reason.
            result.error = QStringLiteral("linha %1: %2").arg(in.number()).arg(row ? error : std::get<QString>(bound));
            if (!m_db.commit()) // the lines before it stay
                m_db.rollback();
            return result;
        }
        // Progress every 500 lines: 60–100% after the Skip work file, 20–100% otherwise.
        if (in.number() % 500 == 0)
            report(percentOf(in.position(), in.size(), mode == Duplicates::Skip ? 60 : 20, 100));
    }
    // A cancel noticed after the last line still rolls back; on a failed commit the error is read
    // before the rollback can replace it.
    const bool stopped = cancelled();
    if (stopped || !m_db.commit()) {
        const QString why = m_db.lastError().text();
        m_db.rollback();
        if (stopped)
            return cancelledImport();
        result.error = why;
        return result;
    }
    report(100);
    result.ok = true;
    return result;
}

} // namespace quelvara
