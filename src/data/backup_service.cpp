/*
 * Runs a database dump through a generated shell script. The account reaches the dump tool as an
 * option file read from a pipe rather than a file on disk. The script writes the dump to a
 * temporary file and renames it onto the target only when complete. BackupRun writes the script,
 * starts it under /bin/sh tied to this program's life, and reads its merged output line by line to
 * count tables for progress. It reports success only on a clean exit with the target present.
 * runBlocking wraps a run in a local event loop, and the keepNewest helpers prune older copies.
 */
#include "data/backup_service.h"

#include "security/owner_only.h"

#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QSaveFile>
#include <QSqlQuery>
#include <QStandardPaths>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/prctl.h>
#include <unistd.h>

namespace quelvara {

namespace {
// A value of an option file, in double quotes with the escapes the client programs read back.
QString optionValue(const QString &value)
{
    // Backslash, double quote, newline, carriage return and tab are escaped. For example, a"b\c
    // becomes "a\"b\\c".
    QString escaped;
    for (const QChar c : value) {
        switch (c.unicode()) {
        case '\\':
            escaped += QStringLiteral("\\\\");
            break;
        case '"':
            escaped += QStringLiteral("\\\"");
            break;
        case '\n':
            escaped += QStringLiteral("\\n");
            break;
        case '\r':
            escaped += QStringLiteral("\\r");
            break;
        case '\t':
            escaped += QStringLiteral("\\t");
            break;
        default:
            escaped += c;
        }
    }
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}

// The dump tool writes this line as it begins each table, and handleLine counts these lines for
// progress.
const QString TableLine = QStringLiteral("-- Retrieving table structure for table ");
} // namespace

QString findDumpTool()
{
    // mariadb-dump is preferred over mysqldump. The result is empty when neither is on the PATH.
    for (const char *name : {"mariadb-dump", "mysqldump"}) {
        const QString path = QStandardPaths::findExecutable(QString::fromLatin1(name));
        if (!path.isEmpty())
            return path;
    }
    return {};
}

ClientOptionPipe::ClientOptionPipe(const ConnectionSettings &connection)
{
    int ends[2];
    // O_CLOEXEC keeps both ends out of other child processes. stopWithThisProgram clears the flag
    // on the read end only, and only in the backup's own child.
    if (::pipe2(ends, O_CLOEXEC) != 0) {
        m_error = QString::fromLocal8Bit(strerror(errno));
        return;
    }
    QString host = connection.host.trimmed();
    if (host.isEmpty() || host.compare(QStringLiteral("localhost"), Qt::CaseInsensitive) == 0)
        host = QStringLiteral("127.0.0.1");
    const QByteArray text = QStringLiteral("[client]\nuser=%1\npassword=%2\nhost=%3\nport=%4\nprotocol=tcp\n")
                                .arg(optionValue(connection.user), optionValue(connection.password), optionValue(host))
                                .arg(connection.port)
                                .toUtf8();
    // A few hundred bytes: the pipe holds them all until the child reads them.
    qsizetype written = 0;
    // A partial write continues from where it stopped, and an interrupted write is retried.
    while (written < text.size()) {
        const ssize_t n = ::write(ends[1], text.constData() + written, size_t(text.size() - written));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            m_error = QString::fromLocal8Bit(strerror(errno));
            break;
        }
        written += n;
    }
    ::close(ends[1]);
    // The write end is closed either way, so the reader sees end of file after the text. On
    // failure the read end is closed too.
    if (m_error.isEmpty())
        m_read = ends[0];
    else
        ::close(ends[0]);
}

ClientOptionPipe::~ClientOptionPipe()
{
    close();
}

void ClientOptionPipe::close()
{
    // The descriptor is set to -1 after closing, so a second call closes nothing.
    if (m_read >= 0)
        ::close(m_read);
    m_read = -1;
}

QString ClientOptionPipe::path() const
{
    // The child reads the options through this path, which names its inherited copy of the read
    // end.
    return QStringLiteral("/dev/fd/%1").arg(m_read);
}

void stopWithThisProgram(QProcess &process, int inherited)
{
    const pid_t parent = ::getpid();
    // Runs in the child, between fork and exec.
    process.setChildProcessModifier([inherited, parent] {
        // Clearing FD_CLOEXEC keeps the read end open across exec in the script. The death signal
        // then has the kernel kill the script when this program's thread ends.
        if (inherited >= 0)
            ::fcntl(inherited, F_SETFD, 0);
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != parent) // the program ended before the line above
            ::_exit(127);
    });
}

QStringList keepNewest(const QString &folder, const QStringList &nameFilters, int keep)
{
    QStringList removed;
    // A keep of zero or less removes nothing.
    if (keep <= 0)
        return removed;
    // QDir::Time lists newest first, so files from index keep on are removed; keeping 3 of 5
    // removes the two oldest. Files that could not be removed are left out of the returned list.
    const QFileInfoList files =
        QDir(folder).entryInfoList(nameFilters, QDir::Files, QDir::Time); // newest first
    for (qsizetype i = keep; i < files.size(); ++i)
        if (QFile::remove(files[i].absoluteFilePath()))
            removed << files[i].absoluteFilePath();
    return removed;
}

QStringList keepNewestSafetyCopies(const QString &folder, int keep)
{
    // The two kinds of safety copy are pruned together against one count.
    return keepNewest(folder, {QStringLiteral("antes da restauração *.sql"), QStringLiteral("antes da atualização *.sql")}, keep);
}

QString shellQuote(const QString &word)
{
    QString quoted = word;
    // Each single quote becomes '\'' (close, escaped quote, reopen), so it's gives 'it'\''s'.
    quoted.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

// The dump command of the batch file was the dump tool's path followed by
// " -u root --password= -c -t -e --databases quelvarix > " and the file; here the account comes
// from the option file, the database is the connection's, and the output goes to a temporary
// file first.
QString backupScript(const QString &dumpTool, const QString &optionFile, const QString &database, const QString &target)
{
    const QFileInfo file(target);
    // The dump tool dies with the script as the script dies with the program.
    const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
    // Without setpriv, the dump tool is not tied to the script's life.
    const QString stopWithScript = setpriv.isEmpty() ? QString() : shellQuote(setpriv) + QStringLiteral(" --pdeathsig KILL ");
    // The hidden temporary file sits in the target's own folder, so the final mv is a rename
    // within that folder.
    const QString temporary = file.absolutePath() + QStringLiteral("/.") + file.fileName() + QStringLiteral(".XXXXXX");
    QStringList lines{
        QStringLiteral("#!/bin/sh"),
        QStringLiteral("# Backup do Quelvara Profissional, escrito pelo programa antes de cada backup."),
        QStringLiteral("echo Realizando backup"),
        QStringLiteral("echo ."),
        QStringLiteral("echo ."),
        QStringLiteral("echo ."),
        QStringLiteral("destino=") + shellQuote(file.absoluteFilePath()),
        // A folder that is missing or closed to writing is said in the clinic's words.
        QStringLiteral("pasta=") + shellQuote(file.absolutePath()),
        QStringLiteral("if [ ! -d \"$pasta\" ]; then echo \"A pasta do backup não existe: $pasta\"; "
                       "elif [ ! -w \"$pasta\" ]; then echo \"Sem permissão para gravar na pasta do backup: $pasta\"; fi"),
        // The dump goes into a temporary file (owner-only) and takes the chosen name when complete.
        QStringLiteral("parcial=$(mktemp %1 2>/dev/null) &&").arg(shellQuote(temporary)),
        QStringLiteral("  %1%2 --defaults-extra-file=%3 --verbose --single-transaction -c -t -e --databases %4 > \"$parcial\" &&")
            .arg(stopWithScript, shellQuote(dumpTool), shellQuote(optionFile), shellQuote(database)),
        QStringLiteral("  sync \"$parcial\" && mv -f \"$parcial\" \"$destino\""),
        QStringLiteral("resultado=$?"),
        QStringLiteral("if [ $resultado -eq 0 ]; then"),
        QStringLiteral("  echo Backup realizado com sucesso"),
        QStringLiteral("else"),
        QStringLiteral("  [ -n \"$parcial\" ] && rm -f \"$parcial\""),
        QStringLiteral("  echo Houve erros ao criar o backup"),
        QStringLiteral("fi"),
        QStringLiteral("echo ."),
        QStringLiteral("echo ."),
        QStringLiteral("echo ."),
        QStringLiteral("if [ -t 0 ]; then printf '%s' 'Pressione Enter para continuar . . . '; read -r tecla; fi"),
        QStringLiteral("exit $resultado"),
    };
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

BackupRun::BackupRun(const ConnectionSettings &connection, const QString &target, const QString &scriptPath, int tables,
                     QObject *parent)
    : QObject(parent)
    , m_connection(connection)
    , m_target(target)
    , m_scriptPath(scriptPath)
    , m_tables(tables)
{
    // Both streams are merged, so readOutput sees what the script and the dump tool write on
    // either one.
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    // Standard input is the null device, so the script's terminal check fails and it never waits
    // for Enter.
    m_process.setStandardInputFile(QProcess::nullDevice());
    connect(&m_process, &QProcess::readyRead, this, &BackupRun::readOutput);
    connect(&m_process, &QProcess::finished, this, &BackupRun::processFinished);
}

BackupRun::~BackupRun()
{
    // A run still going when destroyed is killed and given up to five seconds to end.
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

bool BackupRun::isRunning() const
{
    return m_process.state() != QProcess::NotRunning;
}

bool BackupRun::start()
{
    const QString tool = findDumpTool();
    if (tool.isEmpty()) {
        m_error = QStringLiteral("a ferramenta de cópia do banco (mariadb-dump ou mysqldump) não está instalada");
        return false;
    }
    const QString folder = QFileInfo(m_scriptPath).absolutePath();
    if (!makeOwnerOnlyFolder(folder)) {
        m_error = QStringLiteral("não foi possível criar a pasta %1").arg(folder);
        return false;
    }
    // The pipe must exist before the script is written, because the dump line names its path.
    m_options = std::make_unique<ClientOptionPipe>(m_connection);
    if (!m_options->ok()) {
        m_error = m_options->error();
        return false;
    }
    QSaveFile script(m_scriptPath);
    if (!script.open(QIODevice::WriteOnly) ||
        script.write(backupScript(tool, m_options->path(), m_connection.database, m_target).toUtf8()) < 0 || !script.commit()) {
        m_error = script.errorString();
        return false;
    }
    // The script is readable, writable and runnable by its owner only.
    QFile::setPermissions(m_scriptPath, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    m_tablesStarted = 0;
    m_toolMessages.clear();
    // This must be set before start, so the child keeps the pipe's read end and dies with this
    // program.
    stopWithThisProgram(m_process, m_options->descriptor());
    m_process.start(QStringLiteral("/bin/sh"), {m_scriptPath});
    const bool started = m_process.waitForStarted(10000);
    m_options->close(); // the script holds its own end now
    if (!started) {
        m_error = m_process.errorString();
        return false;
    }
    // Progress starts at 0 of the table count given at construction.
    Q_EMIT progress(0, m_tables);
    return true;
}

void BackupRun::readOutput()
{
    m_pending += m_process.readAll();
    qsizetype end;
    // Complete lines are handled at once. A trailing piece without a newline waits in m_pending
    // for the next read.
    while ((end = m_pending.indexOf('\n')) >= 0) {
        handleLine(QString::fromUtf8(m_pending.left(end)).trimmed());
        m_pending.remove(0, end + 1);
    }
}

void BackupRun::handleLine(const QString &line)
{
    if (line.startsWith(TableLine)) {
        ++m_tablesStarted;
        // A table is done when the next one starts.
        Q_EMIT progress(qMin(m_tablesStarted - 1, m_tables), m_tables);
        return;
    }
    // The tool's other "-- " lines are skipped: neither kept nor emitted.
    if (line.startsWith(QLatin1String("-- ")))
        return; // the dump tool's other progress lines
    // Lines the script itself echoes are emitted but not kept, so m_toolMessages holds only other
    // messages, such as the tool's errors, for the failure text.
    if (!line.isEmpty() && line != QLatin1String(".") && line != QLatin1String("Realizando backup") &&
        line != QLatin1String("Backup realizado com sucesso") && line != QLatin1String("Houve erros ao criar o backup"))
        m_toolMessages << line;
    Q_EMIT output(line);
}

void BackupRun::processFinished(int exitCode, QProcess::ExitStatus status)
{
    // Buffered output is drained first, and a last line without a newline is handled as well.
    readOutput();
    if (!m_pending.isEmpty()) {
        handleLine(QString::fromUtf8(m_pending).trimmed());
        m_pending.clear();
    }
    // The options pipe is released once the child has ended.
    m_options.reset();
    // Exit code 0 alone is not enough: the target file must also exist.
    const bool ok = status == QProcess::NormalExit && exitCode == 0 && QFileInfo::exists(m_target);
    if (ok)
        Q_EMIT progress(m_tables, m_tables);
    QString message;
    // The failure text is the collected messages, or the exit code when none came.
    if (!ok)
        message = m_toolMessages.isEmpty() ? QStringLiteral("a cópia terminou com erro (%1)").arg(exitCode)
                                           : m_toolMessages.join(QLatin1Char('\n'));
    Q_EMIT finished(ok, message);
}

BackupRun::Result BackupRun::runBlocking(const ConnectionSettings &connection, const QString &target, const QString &scriptPath,
                                         int tables, const std::function<void(const QString &)> &output,
                                         const std::function<void(int, int)> &progress)
{
    BackupRun run(connection, target, scriptPath, tables);
    if (output)
        connect(&run, &BackupRun::output, output);
    if (progress)
        connect(&run, &BackupRun::progress, progress);
    Result result;
    QEventLoop loop;
    // Captures by reference, which holds because result and loop outlive loop.exec.
    connect(&run, &BackupRun::finished, &loop, [&](bool ok, const QString &message) {
        result = {ok, message};
        loop.quit();
    });
    // A start that fails returns at once, before the loop, so it never waits for a finished signal
    // that will not come.
    if (!run.start())
        return {false, run.error()};
    loop.exec();
    return result;
}

int BackupRun::countTables(const QSqlDatabase &db)
{
    QSqlQuery q(db);
    // Counts one row per table in SHOW TABLES. A failed query counts 0.
    if (!q.exec(QStringLiteral("SHOW TABLES")))
        return 0;
    int count = 0;
    while (q.next())
        ++count;
    return count;
}

} // namespace quelvara
