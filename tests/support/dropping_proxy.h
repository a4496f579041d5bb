#pragma once
// A loopback TCP proxy in front of the test server, for the moment a connection breaks while the
// server has a statement: it passes everything on both ways and, once armed, closes the
// connection right after passing the client's statement to the server — before the answer comes
// back. The server still runs what it received.
#include <QByteArray>

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

namespace quelvara::test {

class DroppingProxy {
public:
    explicit DroppingProxy(int serverPort);
    ~DroppingProxy();
    DroppingProxy(const DroppingProxy &) = delete;
    DroppingProxy &operator=(const DroppingProxy &) = delete;

    bool listening() const { return m_listener >= 0; }
    int port() const { return m_port; }

    // Drops the connection once it has passed on the execution of a statement prepared with a
    // text containing preparedText (e.g. "INSERT INTO `pacientes`").
    void dropAfterExecuting(const QByteArray &preparedText);
    // Drops the connection once it has passed on a plain query containing text (e.g. "COMMIT").
    void dropAfterQuery(const QByteArray &text);
    // True once a connection was dropped (the proxy is then disarmed).
    bool dropped() const { return m_dropped; }

private:
    void loop();

    int m_serverPort;
    int m_listener = -1;
    int m_port = 0;
    int m_wake[2] = {-1, -1};
    std::mutex m_mutex;
    QByteArray m_preparedText;
    QByteArray m_queryText;
    std::atomic<bool> m_dropped{false};
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

} // namespace quelvara::test
