// quelvara-admin import-cid FILE: the national table of disease codes (CID-10) from a CSV file into
// `cid`. The file is read whole first: a line that cannot be read stops the import with its
// number, and nothing is written. The rows then go in within one transaction — a code already in
// the table gets the file's description, a new code is added — so a failure part-way leaves the
// table as it was. Two imports at once are refused (a named lock).
//
// The file: a header line naming the code column (SUBCAT, CAT, CID, CODIGO) and the description
// column (DESCRICAO, DOENCA), fields separated by ";" (or ","), optionally quoted; UTF-8 or
// Windows-1252 (the health ministry's files). Without such a header every line is "code;
// description". Codes written without their dot, as the ministry's sub-category file writes them
// (A000), are stored as certificates print them (A00.0).
#include "admin_context.h"

#include "domain/form_encoding.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringDecoder>

namespace quelvara::admin {

namespace {

// One row ready to write: the line its record starts on (for messages), the trimmed code in
// printed form, and the trimmed description.
struct CidLine {
    int line = 0;
    QString code;
    QString description;
};

struct Record {
    int line = 0; // where the record starts
    QStringList fields;
};

// The records of a CSV text; a quote left open is reported with the line it opened on.
bool splitRecords(const QString &text, QChar separator, QList<Record> &records, QString &error)
{
    // quoted means the scanner is inside quotes. fieldStarted is set once a quote has opened the
    // current field. line counts every newline, including those inside quotes. quoteLine is where
    // the open quote began, for the error message.
    Record current;
    QString field;
    bool quoted = false;
    bool fieldStarted = false;
    int line = 1;
    current.line = 1;
    int quoteLine = 0;
    const auto endField = [&] {
        current.fields << field;
        field.clear();
        fieldStarted = false;
    };
    const auto endRecord = [&] {
        endField();
        // A record made of one blank field (an empty or whitespace-only line) is dropped. Line
        // counting still advanced, so the records after it keep their true line numbers.
        const bool blank = current.fields.size() == 1 && current.fields[0].trimmed().isEmpty();
        if (!blank)
            records << current;
        current = Record();
        // line was already incremented for the newline, so the next record starts on the following
        // line.
        current.line = line;
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            if (c == u'"') {
                // Inside quotes, a doubled quote stands for one quote character: "a ""b""" gives a
                // "b".
                if (i + 1 < text.size() && text[i + 1] == u'"') {
                    field += u'"';
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                // A newline inside quotes stays in the field and is counted, so later records
                // still report the right line.
                if (c == u'\n')
                    ++line;
                field += c;
            }
            continue;
        }
        // A quote opens a quoted field only at the start of a field, after at most blanks, which
        // field.clear() drops. A quote after text, as in 5"x, is kept as a plain character. After
        // the closing quote fieldStarted stays true, so a further quote in that field is plain
        // text too.
        if (c == u'"' && !fieldStarted && field.trimmed().isEmpty()) {
            quoted = true;
            fieldStarted = true;
            quoteLine = line;
            field.clear();
        } else if (c == separator) {
            endField();
        } else if (c == u'\r') {
            // Outside quotes "\r" is skipped, so CRLF files split like LF files. Inside quotes it
            // is kept.
            continue;
        } else if (c == u'\n') {
            ++line;
            endRecord();
        } else {
            field += c;
        }
    }
    if (quoted) {
        error = QStringLiteral("line %1: a quoted field is not closed").arg(quoteLine);
        return false;
    }
    // Ends a last record that has no newline after it. When the text ends with a newline, both are
    // empty here and nothing is added.
    if (!field.isEmpty() || !current.fields.isEmpty())
        endRecord();
    return true;
}

QString decoded(const QByteArray &bytes)
{
    QByteArray data = bytes;
    // A leading UTF-8 byte order mark is dropped before decoding.
    if (data.startsWith("\xEF\xBB\xBF"))
        data.remove(0, 3);
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8.decode(data);
    // The whole file is decoded as UTF-8. Any invalid sequence makes the whole file decode as
    // Windows-1252 instead, so one file is never read in two encodings.
    return utf8.hasError() ? fromWindows1252(data) : text;
}

QString plainName(QString name)
{
    // Header names are compared trimmed, in upper case and without these accents: "Descrição"
    // becomes DESCRICAO, "Código" becomes CODIGO, "Doença" becomes DOENCA.
    name = name.trimmed().toUpper();
    name.replace(u'Ç', u'C');
    name.replace(u'Ã', u'A');
    name.replace(u'Ó', u'O');
    return name;
}

// A00.0 for A000: a letter and three digits, as the ministry writes sub-categories.
QString codeAsPrinted(const QString &code)
{
    // A000 gives A00.0. A00, A00.0 and a four-character code with a non-digit are returned
    // unchanged.
    if (code.size() == 4 && code[0].isLetter() && code[1].isDigit() && code[2].isDigit() && code[3].isDigit())
        return code.left(3) + u'.' + code.right(1);
    return code;
}

bool readCidFile(const QString &path, QList<CidLine> &lines, QString &error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("cannot read %1: %2").arg(path, file.errorString());
        return false;
    }
    const QString text = decoded(file.readAll());
    const QString firstLine = text.section(u'\n', 0, 0);
    // The separator is judged from the first line only. ";" wins ties, including a line with
    // neither. "SUBCAT,DESCRICAO" has one comma and no ";", so it gives ",".
    const QChar separator = firstLine.count(u';') >= firstLine.count(u',') ? u';' : u',';
    QList<Record> records;
    if (!splitRecords(text, separator, records, error))
        return false;
    if (records.isEmpty()) {
        error = QStringLiteral("the file holds no codes");
        return false;
    }
    // Defaults for a file without a header: column 0 is the code and column 1 the description.
    // fieldCount -1 accepts any record with at least two fields, and first 0 reads the first
    // record as data.
    int codeColumn = 0;
    int descriptionColumn = 1;
    qsizetype fieldCount = -1;
    qsizetype first = 0;
    {
        QStringList header;
        for (const QString &name : records[0].fields)
            header << plainName(name);
        const QStringList codeNames{QStringLiteral("SUBCAT"), QStringLiteral("CAT"), QStringLiteral("CID"),
                                    QStringLiteral("CODIGO")};
        const QStringList descriptionNames{QStringLiteral("DESCRICAO"), QStringLiteral("DOENCA")};
        int code = -1;
        int description = -1;
        // Names are tried in list order, so a header holding both SUBCAT and CAT takes its codes
        // from SUBCAT. Likewise DESCRICAO is preferred over DOENCA.
        for (const QString &name : codeNames)
            if (code < 0)
                code = int(header.indexOf(name));
        for (const QString &name : descriptionNames)
            if (description < 0)
                description = int(header.indexOf(name));
        // Both columns named: every later record must have exactly as many fields as the header,
        // and data starts at record 1. Only one column named: the header is rejected. Neither
        // named: the first record is read as data.
        if (code >= 0 && description >= 0) {
            codeColumn = code;
            descriptionColumn = description;
            fieldCount = header.size();
            first = 1;
        } else if (code >= 0 || description >= 0) {
            error = QStringLiteral("line %1: the header names no %2 column")
                        .arg(records[0].line)
                        .arg(code < 0 ? QStringLiteral("code (SUBCAT, CAT, CID, CODIGO)")
                                      : QStringLiteral("description (DESCRICAO, DOENCA)"));
            return false;
        }
    }
    for (qsizetype i = first; i < records.size(); ++i) {
        const Record &r = records[i];
        // With a three-name header, a record of four fields is refused. Without a header,
        // "A00;Cólera;extra" passes and its third field is ignored.
        if (fieldCount >= 0 ? r.fields.size() != fieldCount : r.fields.size() < 2) {
            error = QStringLiteral("line %1: %2 fields where %3 were expected")
                        .arg(r.line)
                        .arg(r.fields.size())
                        .arg(fieldCount >= 0 ? QString::number(fieldCount) : QStringLiteral("2"));
            return false;
        }
        // The code is trimmed before codeAsPrinted, so " A000 " is stored as A00.0.
        CidLine cid{r.line, codeAsPrinted(r.fields[codeColumn].trimmed()), r.fields[descriptionColumn].trimmed()};
        if (cid.code.isEmpty() || cid.description.isEmpty()) {
            error = QStringLiteral("line %1: the %2 is empty").arg(r.line).arg(cid.code.isEmpty() ? "code" : "description");
            return false;
        }
        // Checked while reading, so an over-long value stops the command with its line number
        // before anything is written.
        if (cid.code.size() > 200 || cid.description.size() > 255) {
            error = QStringLiteral("line %1: the %2 is longer than %3 characters")
                        .arg(r.line)
                        .arg(cid.code.size() > 200 ? "code" : "description")
                        .arg(cid.code.size() > 200 ? 200 : 255);
            return false;
        }
        lines << cid;
    }
    return true;
}

} // namespace

// The file is read and checked in full before any connection is made, so a bad file is reported
// even when the server is unreachable.
int importCidCommand(AdminContext &context, const QString &path)
{
    if (path.isEmpty()) {
        context.err << "quelvara-admin: import-cid needs the CSV file" << Qt::endl;
        return UsageOrConnection;
    }
    QList<CidLine> lines;
    QString error;
    if (!readCidFile(path, lines, error)) {
        context.err << "quelvara-admin: " << path << ": " << error << "; nothing was imported" << Qt::endl;
        return Failed;
    }
    if (!context.connect(true))
        return UsageOrConnection;
    QSqlDatabase db = QSqlDatabase::database(QStringLiteral("admin"));
    QSqlQuery lock(db);
    // GET_LOCK with timeout 0 returns at once. Any result other than 1, or a failed query, means
    // the lock was not obtained and the import stops. The lock belongs to this connection's
    // session.
    if (!lock.exec(QStringLiteral("SELECT GET_LOCK('quelvara.import-cid', 0)")) || !lock.next() || lock.value(0).toInt() != 1) {
        context.err << "quelvara-admin: another import of the disease codes is running; nothing was imported" << Qt::endl;
        return Failed;
    }
    const auto release = [&db] { QSqlQuery(db).exec(QStringLiteral("SELECT RELEASE_LOCK('quelvara.import-cid')")); };
    // Every failure once the lock is held goes through fail: roll back, release the lock, then end
    // the "\r" progress line before the message. It returns an int so callers can return it
    // directly.
    const auto fail = [&](const QString &why, int line) {
        db.rollback();
        release();
        context.out << Qt::endl;
        context.err << "quelvara-admin: " << path << (line > 0 ? QStringLiteral(": line %1").arg(line) : QString()) << ": " << why
                    << "; nothing was imported" << Qt::endl;
        return int(Failed);
    };
    if (!db.transaction())
        return fail(db.lastError().text(), 0);
    QSqlQuery find(db);
    QSqlQuery insert(db);
    QSqlQuery update(db);
    // If several rows share the code, only the one with the lowest Codigo is compared and updated.
    find.prepare(QStringLiteral("SELECT `Codigo`, `Doenca` FROM `cid` WHERE `Cid` = ? ORDER BY `Codigo` LIMIT 1"));
    insert.prepare(QStringLiteral("INSERT INTO `cid` (`Cid`, `Doenca`) VALUES (?, ?)"));
    update.prepare(QStringLiteral("UPDATE `cid` SET `Doenca` = ? WHERE `Codigo` = ?"));
    int added = 0;
    int changed = 0;
    int total = int(lines.size());
    for (int i = 0; i < total; ++i) {
        const CidLine &cid = lines[i];
        find.addBindValue(cid.code);
        if (!find.exec())
            return fail(find.lastError().text(), cid.line);
        // A code whose description already matches counts neither as added nor as changed. A code
        // repeated in the file finds the row its first occurrence wrote.
        if (find.next()) {
            if (find.value(1).toString() != cid.description) {
                update.addBindValue(cid.description);
                update.addBindValue(find.value(0));
                if (!update.exec())
                    return fail(update.lastError().text(), cid.line);
                ++changed;
            }
        } else {
            insert.addBindValue(cid.code);
            insert.addBindValue(cid.description);
            if (!insert.exec())
                return fail(insert.lastError().text(), cid.line);
            ++added;
        }
        // Frees the lookup's result before the next row runs the same statement again.
        find.finish();
        // Progress every 500 rows and on the last one: 12,000 rows print 24 updates, the last
        // "12000 of 12000".
        if ((i + 1) % 500 == 0 || i + 1 == total)
            context.out << QStringLiteral("\rimporting disease codes: %1 of %2").arg(i + 1).arg(total) << Qt::flush;
    }
    if (!db.commit())
        return fail(db.lastError().text(), 0);
    // The lock is released only after a successful commit. A failed commit goes through fail,
    // which rolls back and releases.
    release();
    // The unchanged count is derived: 100 read, 10 added and 5 changed leave 85 already as in the
    // file.
    context.out << Qt::endl
                << QStringLiteral("%1 codes read: %2 added, %3 descriptions changed, %4 already as in the file")
                       .arg(total)
                       .arg(added)
                       .arg(changed)
                       .arg(total - added - changed)
                << Qt::endl;
    return Ok;
}

} // namespace quelvara::admin
