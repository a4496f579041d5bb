#pragma once

#include "domain/record_value.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

namespace quelvara {

// Record exchange files (".cli") carry new records between installations: one statement a line,
//
//     insert into pacientes (Nome,DtNasc,Saldo,Obs) values ('D''Ávila','04.11.2015',-12.5,null);
//
// each line ended by CR LF. The key column (`Codigo`) is left out so that the receiving database
// numbers the rows itself.
//
// Values, one per column:
//   text        in single quotes; inside it a quote is doubled ('') and a backslash, CR, LF, NUL
//               and Ctrl-Z are written \\, \r, \n, \0 and \Z. This is MySQL's own string syntax,
//               so a line stays a valid statement and never holds a raw line break; long texts
//               (memos, RTF) are written the same way.
//   date        'dd.mm.yyyy' ('04.11.2015')
//   time        'hh:mm:ss'
//   number      unquoted, "." as decimal separator, the shortest digits that read back to the
//               same double ("33.3333", "-0.5", "1e+20"); whole numbers as such ("42")
//   yes/no      true or false, unquoted
//   bytes       X'hex digits' (pictures)
//   empty       null
//
// The import does not run these lines: it parses each one back (parseRecordLine) and runs an
// insert of its own, with the values bound, for known tables and columns only.

// The tables a record file carries, in file order.
const QStringList &recordFileTables();
bool isRecordFileTable(const QString &table);

// "exportação dd.mm.yyyy.cli", the export file of a day.
QString recordExportFileName(const QDate &day);

// Line ending of record files.
inline constexpr char RecordLineEnd[] = "\r\n";

struct RecordRow {
    QString table;
    QStringList columns;
    QList<RecordValue> values; // one per column
};

// One line (without the line end) for a row; a column named codigo, in any letter case, is left
// out. Empty when the row has no table or its columns and values do not pair up.
QString writeRecordLine(const RecordRow &row);

struct ParsedRecordLine {
    RecordRow row; // quoted values come back as texts; bindValue() reads dates and times
    QString error; // empty when the line is a well-formed insert
    bool ok() const { return error.isEmpty(); }
};

// Reads one line written by writeRecordLine (a trailing CR LF is allowed, no other line break).
// Anything that is not exactly one "insert into <table> (<columns>) values (<values>);" with
// plain names, literal values only, as many values as columns, no column twice and nothing after
// it, is refused with an error. The caller still checks the table and the columns it knows.
ParsedRecordLine parseRecordLine(QStringView line);

} // namespace quelvara
