#pragma once
// Backups: the database server's dump tool writes the whole clinic database into an SQL file —
// data only, every INSERT naming its columns, many rows per INSERT — run from the script
// backup.sh that the program writes into the installation folder before each backup. The
// account reaches the dump tool as an option file read from a pipe the script inherits — never
// on a command line, never in a file — so nothing holding the password outlives the processes;
// the script and the dump tool are stopped when the program that started them ends, however it
// ends. The dump goes into a temporary file beside the chosen one and takes the chosen name only
// when it is complete, so a failed backup never leaves a partial file under that name.
#include "data/connection.h"

#include <QObject>
#include <QProcess>
#include <functional>
#include <memory>

namespace quelvara {

// The dump tool: mariadb-dump, else mysqldump, on the PATH; empty when neither is installed.
QString findDumpTool();

// The account of a connection as an option file of the MySQL/MariaDB client programs
// ([client] user, password, host, port), written into a pipe: a child process set up with
// stopWithThisProgram() inherits its reading end and reads the options from path()
// (/dev/fd/N), given to --defaults-extra-file. The options can be read once; nothing reaches
// the disk. Close this end once the child has started.
class ClientOptionPipe {
public:
    explicit ClientOptionPipe(const ConnectionSettings &connection);
    ~ClientOptionPipe();
    ClientOptionPipe(const ClientOptionPipe &) = delete;
    ClientOptionPipe &operator=(const ClientOptionPipe &) = delete;
    bool ok() const { return m_error.isEmpty(); }
    QString error() const { return m_error; }
    QString path() const;
    int descriptor() const { return m_read; }
    void close();

private:
    int m_read = -1;
    QString m_error;
};

// Sets process up so that its child is killed when the thread that starts it (and so this
// program) ends, by a crash or kill -9 included; the child inherits the descriptor inherited
// (-1: none), which the other children of the program never see.
void stopWithThisProgram(QProcess &process, int inherited = -1);

// Keeps the newest `keep` files of folder whose names match nameFilters (by the time they were
// last written), removing the older ones; keep <= 0 keeps them all. Returns the files removed.
QStringList keepNewest(const QString &folder, const QStringList &nameFilters, int keep);
// The same for the safety copies taken before restores and updates, counted together.
QStringList keepNewestSafetyCopies(const QString &folder, int keep);

// A word quoted for the POSIX shell ('...'), whatever characters it holds.
QString shellQuote(const QString &word);

// The text of backup.sh: the progress lines, the dump into a temporary file in the target's
// folder, renamed to target when the dump tool succeeded, the closing lines, and a pause when
// run on a terminal. Its exit status is the dump's. The dump tool is stopped with the script.
QString backupScript(const QString &dumpTool, const QString &optionFile, const QString &database, const QString &target);

// One backup: writes the option file and backup.sh, runs the script, and reports its lines,
// the tables dumped so far and the outcome.
class BackupRun : public QObject {
    Q_OBJECT
public:
    // scriptPath: where backup.sh is written (overwriting the previous one). tables: how many
    // tables the database holds (for the progress; 0 when unknown).
    BackupRun(const ConnectionSettings &connection, const QString &target, const QString &scriptPath, int tables,
              QObject *parent = nullptr);
    ~BackupRun() override;

    // Writes the files and starts the script; false when something could not be written or
    // started (error() says what), and then nothing is running.
    bool start();
    QString error() const { return m_error; }
    bool isRunning() const;

    struct Result {
        bool ok = false;
        QString message; // what failed, in the dump tool's words when it said why
    };
    // The whole backup, waiting for its end; output and progress as the signals below.
    static Result runBlocking(const ConnectionSettings &connection, const QString &target, const QString &scriptPath, int tables,
                              const std::function<void(const QString &)> &output = {},
                              const std::function<void(int, int)> &progress = {});

    // The number of tables of the connection's database (for the progress); 0 on failure.
    static int countTables(const QSqlDatabase &db);

Q_SIGNALS:
    void output(const QString &line);
    void progress(int tablesDone, int tables);
    void finished(bool ok, const QString &message);

private:
    void readOutput();
    void handleLine(const QString &line);
    void processFinished(int exitCode, QProcess::ExitStatus status);

    ConnectionSettings m_connection;
    QString m_target;
    QString m_scriptPath;
    int m_tables;
    int m_tablesStarted = 0;
    QString m_error;
    QStringList m_toolMessages;
    QByteArray m_pending;
    std::unique_ptr<ClientOptionPipe> m_options;
    QProcess m_process;
};

} // namespace quelvara
