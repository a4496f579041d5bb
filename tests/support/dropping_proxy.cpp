/*
 * Relays TCP bytes between test clients and the test server on a background thread and, when
 * armed, closes one client's link right after forwarding a matching command. The constructor binds
 * a loopback listener and starts loop(). The arming methods set texts under m_mutex, and loop()
 * reads them while it cuts each client's byte stream into whole packets. Only client-to-server
 * bytes are parsed; server bytes pass through untouched. The destructor wakes the thread through a
 * pipe and joins it before closing the listener.
 */
#include "dropping_proxy.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <vector>

namespace quelvara::test {

namespace {
// Command bytes, compared with the first payload byte of a packet whose sequence number is 0.
constexpr unsigned char ComQuery = 0x03;
constexpr unsigned char ComStmtPrepare = 0x16;
constexpr unsigned char ComStmtExecute = 0x17;

// One proxied connection; both descriptors become -1 once closed, which marks the link for removal
// at the end of a poll pass.
struct Link {
    int client = -1;
    int server = -1;
    QByteArray pending;        // client bytes not yet cut into whole packets
    bool executeDrops = false; // the next execution is the armed statement's
};

// Repeats send() until every byte is out, since one call may take only part. MSG_NOSIGNAL turns a
// write to a closed peer into an error instead of a signal. Zero or an error returns false, and
// the caller then closes the link.
bool sendAll(int fd, const char *data, qsizetype size)
{
    while (size > 0) {
        const ssize_t n = ::send(fd, data, size_t(size), MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        data += n;
        size -= n;
    }
    return true;
}

void closeLink(Link &link)
{
    // shutdown before close ends the other side's reads at once, and setting -1 makes a second
    // call harmless.
    for (int *fd : {&link.client, &link.server}) {
        if (*fd >= 0) {
            ::shutdown(*fd, SHUT_RDWR);
            ::close(*fd);
            *fd = -1;
        }
    }
}
} // namespace

DroppingProxy::DroppingProxy(int serverPort)
    : m_serverPort(serverPort)
{
    m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
    // sin_port stays 0, so the kernel picks a free port; getsockname then reads it back for
    // port().
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (m_listener < 0 || ::bind(m_listener, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 ||
        ::listen(m_listener, 16) != 0 || ::getsockname(m_listener, reinterpret_cast<sockaddr *>(&address), &length) != 0 ||
        ::pipe(m_wake) != 0) {
        // On any failure listening() reports false and no thread starts, so the destructor has
        // nothing to join.
        if (m_listener >= 0)
            ::close(m_listener);
        m_listener = -1;
        return;
    }
    m_port = ntohs(address.sin_port);
    m_thread = std::thread([this] { loop(); });
}

DroppingProxy::~DroppingProxy()
{
    m_stop = true;
    // One byte on the pipe makes poll() return at once instead of after its one-second timeout; a
    // failed write is ignored because m_stop still ends the loop within a second.
    if (m_wake[1] >= 0 && ::write(m_wake[1], "x", 1) < 0) {
    }
    // Joining before closing means the thread never polls a descriptor that is already closed.
    if (m_thread.joinable())
        m_thread.join();
    for (int fd : {m_listener, m_wake[0], m_wake[1]})
        if (fd >= 0)
            ::close(fd);
}

void DroppingProxy::dropAfterExecuting(const QByteArray &preparedText)
{
    std::lock_guard lock(m_mutex);
    m_preparedText = preparedText;
    // Clearing the flag lets a test wait for this new drop rather than an earlier one; the text
    // stays armed until a packet matches it.
    m_dropped = false;
}

void DroppingProxy::dropAfterQuery(const QByteArray &text)
{
    std::lock_guard lock(m_mutex);
    m_queryText = text;
    m_dropped = false;
}

void DroppingProxy::loop()
{
    std::vector<Link> links;
    char buffer[65536];
    while (!m_stop) {
        // Layout of fds: the wake pipe, the listener, then each link's client and server in pairs,
        // so link i sits at 2+2i and 3+2i (link 1 at 4 and 5).
        std::vector<pollfd> fds{{m_wake[0], POLLIN, 0}, {m_listener, POLLIN, 0}};
        for (const Link &link : links) {
            fds.push_back({link.client, POLLIN, 0});
            fds.push_back({link.server, POLLIN, 0});
        }
        // The timeout lets m_stop be rechecked at least once a second.
        if (::poll(fds.data(), fds.size(), 1000) <= 0)
            continue;
        // A readable wake pipe means the destructor asked the loop to stop.
        if (fds[0].revents)
            break;
        const size_t polled = links.size(); // a link accepted below has no entry in fds yet
        if (fds[1].revents & POLLIN) {
            const int client = ::accept(m_listener, nullptr, nullptr);
            // Each accepted client gets its own blocking connect to the server. If either side
            // fails, both descriptors are closed and the client just sees its connection end.
            const int server = ::socket(AF_INET, SOCK_STREAM, 0);
            sockaddr_in address{};
            address.sin_family = AF_INET;
            address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            address.sin_port = htons(quint16(m_serverPort));
            if (client >= 0 && server >= 0 && ::connect(server, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0) {
                links.push_back({client, server, {}, false});
            } else {
                if (client >= 0)
                    ::close(client);
                if (server >= 0)
                    ::close(server);
            }
        }
        for (size_t i = 0; i < polled; ++i) {
            Link &link = links[i];
            const pollfd &clientPoll = fds[2 + 2 * i];
            const pollfd &serverPoll = fds[3 + 2 * i];
            if (link.client < 0)
                continue;
            // Server bytes are relayed before client bytes, so whatever the server already sent in
            // this pass reaches the client before a drop closes the link.
            if (serverPoll.revents & (POLLIN | POLLHUP | POLLERR)) {
                const ssize_t n = ::recv(link.server, buffer, sizeof buffer, 0);
                if (n <= 0 || !sendAll(link.client, buffer, n)) {
                    closeLink(link);
                    continue;
                }
            }
            if (clientPoll.revents & (POLLIN | POLLHUP | POLLERR)) {
                const ssize_t n = ::recv(link.client, buffer, sizeof buffer, 0);
                if (n <= 0) {
                    closeLink(link);
                    continue;
                }
                link.pending.append(buffer, n);
                // Whole packets: 3 bytes of length, 1 of sequence, then the payload. A command is
                // the first packet of its exchange (sequence 0).
                bool drop = false;
                qsizetype sent = 0;
                while (!drop && link.pending.size() - sent >= 4) {
                    const auto *p = reinterpret_cast<const unsigned char *>(link.pending.constData() + sent);
                    // The length is 24-bit little-endian: bytes 05 00 00 followed by sequence 00
                    // give a 5-byte payload and a 9-byte packet.
                    const qsizetype length = p[0] | (p[1] << 8) | (p[2] << 16);
                    if (link.pending.size() - sent < 4 + length)
                        break;
                    // p[4] is the command byte; payload leaves it out.
                    if (p[3] == 0 && length > 0) {
                        const QByteArray payload = link.pending.mid(sent + 5, length - 1);
                        std::lock_guard lock(m_mutex);
                        // A matching prepare arms only this link and is itself forwarded; the
                        // shared text is cleared so no other prepare arms another link.
                        if (p[4] == ComStmtPrepare && !m_preparedText.isEmpty() && payload.contains(m_preparedText)) {
                            link.executeDrops = true;
                            m_preparedText.clear();
                        } else if (p[4] == ComStmtExecute && link.executeDrops) {
                            drop = true;
                        } else if (p[4] == ComQuery && !m_queryText.isEmpty() && payload.contains(m_queryText)) {
                            drop = true;
                            m_queryText.clear();
                        }
                    }
                    // Advancing before the loop checks drop means the matching packet itself is
                    // forwarded; any packets after it in the buffer are not.
                    sent += 4 + length;
                }
                // Only whole packets go on, and a partial tail stays in pending for the next recv.
                // With sent at 0 nothing is sent and sendAll succeeds.
                if (!sendAll(link.server, link.pending.constData(), sent)) {
                    closeLink(link);
                    continue;
                }
                link.pending = link.pending.mid(sent);
                if (!drop)
                    continue;
                // The server has the statement; the answer never reaches the client. Marked first: the
                // client learns of the drop as soon as the link closes.
                m_dropped = true;
                closeLink(link);
            }
        }
        // Removal waits until the pass ends so indexes into fds stay aligned with links.
        std::erase_if(links, [](const Link &link) { return link.client < 0; });
    }
    // Links still open when the loop stops are closed here, since nothing else owns their
    // descriptors.
    for (Link &link : links)
        closeLink(link);
}

} // namespace quelvara::test
