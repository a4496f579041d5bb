#pragma once
// Restoring a backup without ever losing data. The file is checked first (a dump that ends as
// the dump tool ends it); a safety copy of the current data is written; the file's rows are
// loaded into new, empty twins of the database's tables, statement by statement as the file is
// read; only when every statement has run do the twins take the tables' places, all in one
// atomic RENAME, and the old tables go. Any failure before that point drops the twins: the
// clinic's data stays exactly as it was, and other stations never see half-restored tables.
// (Emptying each table with "TRUNCATE TABLE " and then running the file would leave a clinic
// with empty tables whenever the file failed half-way.)
//
// What a backup may hold: the dump tool's session settings (character set, time zone, SQL mode,
// key checks), which the restore's own connection takes on; INSERT (or REPLACE) statements into
// tables of the database; and lines the restore skips because they do not restore data — the
// sandbox mark of newer dump tools (/*M!999999\- enable the sandbox mode */), CREATE DATABASE
// and USE (the rows go into the database this installation uses, whatever the file was made
// from), table locks and key switches, transaction boundaries, and settings of the whole server
// (GLOBAL, the binary log). Anything else refuses the file. The rows of the structure version
// table are not restored: the structure of the tables is not what a backup carries.
#include "data/connection.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <functional>

namespace quelvara {

class RestoreService {
public:
    struct Options {
        ConnectionSettings connection;
        QString safetyFolder; // where the safety copy of the current data goes
        QString scriptPath;   // backup.sh of that copy
        int safetyCopiesKept = 0; // the newest safety copies kept in safetyFolder (0: all)
    };

    enum class Stage { Checking, SafetyCopy, Loading, Replacing };
    // done and total: tables for the safety copy, bytes of the file while loading.
    using Progress = std::function<void(Stage stage, qint64 done, qint64 total)>;

    struct Result {
        bool ok = false;
        bool dataChanged = false; // false: the database holds what it held before
        QString message;          // why it failed, for the person at the station
        QString safetyCopy;       // the backup of the data as it was before the restore
        qint64 statements = 0;    // statements run from the file
    };

    static Result restore(const Options &options, const QString &file, const Progress &progress = {});

    // The quick look at a file before anything is done: empty when it starts and ends as a
    // backup of the dump tool, else why not.
    static QString checkFile(const QString &file);

    // The prefixes of the twins of the tables while a restore runs (new rows, old rows).
    static constexpr auto NewPrefix = "qv_novo_";
    static constexpr auto OldPrefix = "qv_velho_";

    // Twins left behind by a restore that was interrupted (killed, or its station switched off)
    // in the database of db, in name order. A restore running now holds a server lock, and its
    // twins are not listed as left behind.
    static QStringList leftoverTwins(QSqlDatabase db);
    struct Tidied {
        QStringList removed;
        QString error; // why they could not all be removed
    };
    // Drops the twins leftoverTwins() lists (none while a restore runs).
    static Tidied removeLeftoverTwins(QSqlDatabase db);
};

} // namespace quelvara
