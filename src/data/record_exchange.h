#pragma once
// Record exchange (".cli" files, see domain/record_line.h): the new records of thirteen core
// tables carried between installations. The export writes every row of those tables, table by
// table in file order, a page at a time. The import never runs a line as it stands: each line
// is read back as one INSERT into a known table and known columns, and run as a prepared
// statement with its values bound; a file holding anything else is refused, with the number of
// its first bad line, before a single row is written.
#include "data/connection.h"
#include "domain/record_value.h"

#include <QDate>
#include <QSqlDatabase>
#include <functional>

class QIODevice;

namespace quelvara {

class InstallationSettings;

// The connection of the import and export: the station's own, from the settings' [exchange]
// values, each empty one taken from the data module's connection.
ConnectionSettings exchangeConnection(const InstallationSettings &settings, const ConnectionSettings &main);

// How a value of a column of the given MySQL type ("DOUBLE", "VARCHAR(200)") is bound.
RecordValue::Column recordColumnKind(const QString &type);

class RecordExchange {
public:
    // db: an open connection to the clinic database; it is used, not owned.
    explicit RecordExchange(QSqlDatabase db);

    // How far the work is, from 0 to 100.
    using Progress = std::function<void(int percent)>;

    // Every row of the thirteen tables as record lines (CR LF after each). False when a table
    // could not be read to its end (its lines so far stay written; the next tables follow).
    bool writeRecords(QIODevice &out, QString *error = nullptr, const Progress &progress = {});

    struct ExportResult {
        bool complete = false;  // every table written completely
        bool cancelled = false; // stopped on request: no file was written, an earlier one is as it was
        QString file;           // the file written (may hold part of the rows when not complete)
        QString error;
    };
    // Writes "exportação dd.mm.yyyy.cli" of today into folder, replacing that day's earlier file once
    // it is written (the cancel check stops it between two pages of rows, and nothing is replaced).
    ExportResult exportTo(const QString &folder, const QDate &today, const Progress &progress = {});

    // Logins in the file (especialistas' Usuario, Senha and Nivel): a record file carries
    // people, not their access. Left out unless the person importing brings them on purpose; a
    // login this database already has is never brought (its row comes without one).
    enum class Logins { LeaveOut, Bring };

    // The logins a file would bring, "login (nível N)" each, in file order; empty when none.
    static QStringList incomingLogins(const QString &path);

    enum class Duplicates {
        Skip, // "Pulo": lines equal to the same line of the database's own records are left out
        Copy  // "Copio": every line is inserted
    };
    struct ImportResult {
        bool ok = false;
        qint64 inserted = 0;
        qint64 failed = 0;      // "Pulo": statements the database refused, skipped silently
        qint64 refusedLine = 0; // the first line that is not a record line (nothing was imported)
        bool cancelled = false;    // stopped on request: nothing was imported
        QStringList loginsLeftOut; // logins of the file that did not come (left out, or already taken)
        QString error;
    };
    // workFolder holds the working files original.cli and final.cli of "Pulo". The lines are
    // inserted in one transaction: a cancelled import keeps none of them; a line the database
    // refuses stops "Copio" there, keeping the lines before it.
    ImportResult importFile(const QString &path, Duplicates mode, const QString &workFolder, const Progress &progress = {},
                            Logins logins = Logins::LeaveOut);

    // Asked between lines of an import and pages of an export: true stops it, and it writes nothing.
    void setCancelCheck(std::function<bool()> cancelled) { m_cancelled = std::move(cancelled); }

private:
    bool cancelled() const { return m_cancelled && m_cancelled(); }

    QSqlDatabase m_db;
    std::function<bool()> m_cancelled;
};

} // namespace quelvara
