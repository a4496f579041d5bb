/*
 * Runs a Python SMTP server as a child process for mail tests and reads back what it received.
 * start() builds the script's command line from the options, first making a self-signed localhost
 * certificate with openssl when TLS is requested, then waits for the script to print its port.
 * messages() parses each JSON file the server writes into the messages folder, and
 * waitForMessages() polls it until enough have arrived. The destructor stops the process if it is
 * still running.
 */
#include "smtp_test_server.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QTest>

namespace quelvara::test {

namespace {

// Uses the absolute path when that file exists, otherwise leaves the lookup to PATH.
QString python()
{
    // aiosmtpd is a package of the system's own Python.
    return QFile::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3") : QStringLiteral("python3");
}

} // namespace

SmtpTestServer::SmtpTestServer(Options options)
    : m_options(std::move(options))
{
}

SmtpTestServer::~SmtpTestServer()
{
    if (m_process.state() != QProcess::NotRunning) {
        // Terminates first and kills only if the process is still alive after five seconds, so
        // teardown waits at most about ten seconds.
        m_process.terminate();
        if (!m_process.waitForFinished(5000)) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }
}

bool SmtpTestServer::start()
{
    // The script path comes from QUELVARA_SOURCE_DIR, so that variable must be set or the path
    // begins at the filesystem root.
    QStringList arguments{qEnvironmentVariable("QUELVARA_SOURCE_DIR") + QStringLiteral("/tests/mailing/smtp_test_server.py"),
                          QStringLiteral("--out"), m_dir.filePath(QStringLiteral("messages"))};
    // The folder must exist before the server writes message files into it.
    QDir().mkpath(m_dir.filePath(QStringLiteral("messages")));
    if (m_options.tls) {
        QProcess openssl;
        openssl.start(QStringLiteral("openssl"),
                      {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("ec"),
                       QStringLiteral("-pkeyopt"), QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"),
                       QStringLiteral("-keyout"), m_dir.filePath(QStringLiteral("key.pem")), QStringLiteral("-out"),
                       certificate(), QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"),
                       QStringLiteral("/CN=localhost"), QStringLiteral("-addext"),
                       QStringLiteral("subjectAltName=DNS:localhost,IP:127.0.0.1")});
        // Either a timeout of 30 seconds or a nonzero exit makes start fail before the server is
        // launched.
        if (!openssl.waitForFinished(30000) || openssl.exitCode() != 0) {
            qWarning("openssl could not make the test certificate: %s", openssl.readAllStandardError().constData());
            return false;
        }
        arguments << QStringLiteral("--tls") << certificate() << m_dir.filePath(QStringLiteral("key.pem"));
    }
    if (!m_options.login.isEmpty())
        arguments << QStringLiteral("--auth") << m_options.login << m_options.password;
    for (const QString &a : m_options.refuse)
        arguments << QStringLiteral("--refuse") << a;
    for (const QString &a : m_options.drop)
        arguments << QStringLiteral("--drop") << a;
    if (m_options.delaySeconds > 0)
        arguments << QStringLiteral("--delay") << QString::number(m_options.delaySeconds);
    // Keeping stderr separate means only stdout is scanned for the port line, while stderr stays
    // available for the warning below.
    m_process.setProcessChannelMode(QProcess::SeparateChannels);
    m_process.start(python(), arguments);
    const QDeadlineTimer deadline(20000);
    while (!deadline.hasExpired() && m_process.state() != QProcess::NotRunning) {
        // Lines that are already buffered are read without waiting. The loop also ends early if
        // the process exits.
        if (m_process.canReadLine() || m_process.waitForReadyRead(200)) {
            const QByteArray line = m_process.readLine().trimmed();
            if (line.startsWith("PORT ")) {
                // For "PORT 2525", mid(5) gives "2525" and the port is 2525. A non-numeric
                // remainder gives 0, so start returns false.
                m_port = line.mid(5).toInt();
                return m_port > 0;
            }
        }
    }
    qWarning("the test SMTP server did not start: %s", m_process.readAllStandardError().constData());
    return false;
}

QList<QJsonObject> SmtpTestServer::messages() const
{
    QList<QJsonObject> out;
    const QDir folder(m_dir.filePath(QStringLiteral("messages")));
    // Files come in name order, and any file that cannot be opened is skipped.
    for (const QString &name : folder.entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name)) {
        QFile file(folder.filePath(name));
        if (file.open(QIODevice::ReadOnly))
            out << QJsonDocument::fromJson(file.readAll()).object();
    }
    return out;
}

bool SmtpTestServer::waitForMessages(int count, int milliseconds) const
{
    const QDeadlineTimer deadline(milliseconds);
    // Re-reads the folder on each pass. If the count is already met, it returns true at once, even
    // with a zero timeout. qWait keeps the event loop running between checks.
    while (messages().size() < count) {
        if (deadline.hasExpired())
            return false;
        QTest::qWait(20);
    }
    return true;
}

} // namespace quelvara::test
