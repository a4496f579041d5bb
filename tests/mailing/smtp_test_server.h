#pragma once
// A real SMTP server on loopback for the mail tests: smtp_test_server.py (aiosmtpd) run by the
// system's Python, on a free port, with STARTTLS (a certificate made for the test), AUTH, refused
// or dropped addresses as asked. Each message it receives is parsed by Python's e-mail parser.
#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

namespace quelvara::test {

struct SmtpServerOptions {
    bool tls = false;
    QString login; // with a login, AUTH is required
    QString password;
    QStringList refuse; // RCPT answered 550
    QStringList drop;   // connection closed at RCPT
    double delaySeconds = 0;
};

class SmtpTestServer {
public:
    using Options = SmtpServerOptions;

    explicit SmtpTestServer(Options options = Options());
    ~SmtpTestServer();
    SmtpTestServer(const SmtpTestServer &) = delete;
    SmtpTestServer &operator=(const SmtpTestServer &) = delete;

    // Starts the server; false (with a test warning) when it did not come up.
    bool start();
    int port() const { return m_port; }
    // The certificate the server presents (PEM), to be trusted as a certificate authority.
    QString certificate() const { return m_dir.filePath(QStringLiteral("cert.pem")); }

    // The messages received so far, in order of arrival.
    QList<QJsonObject> messages() const;
    // Waits until at least count messages arrived.
    bool waitForMessages(int count, int milliseconds = 15000) const;

private:
    Options m_options;
    QTemporaryDir m_dir;
    QProcess m_process;
    int m_port = 0;
};

} // namespace quelvara::test
