/*
 * A blocking line client for tests that talks SMTP over a TCP socket to 127.0.0.1. The constructor
 * connects to the port of the given address and reads the greeting. send writes one line ended by
 * CR LF, and reply reads until the last line of a reply; bytes after that line stay in m_buffer
 * for the next reply. After drop, send does nothing and reply returns "<closed>".
 */
#include "LineClient.h"

#include "SmtpInHarness.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

namespace tamrix {
namespace sorvane {
namespace smtpin {
namespace test {

namespace {

// Longest reply a test reads; more is a fault of the server.
const std::size_t LINE_CLIENT_REPLY_LIMIT = 65536;

} // namespace

LineClient::LineClient(const net::SocketAddress& address) : m_fd(::socket(AF_INET, SOCK_STREAM, 0))
{
    // A receive timeout of HARNESS_WAIT seconds makes a silent server end reply with "<closed>"
    // instead of blocking it.
    timeval timeout{static_cast<time_t>(HARNESS_WAIT), 0};
    ::setsockopt(m_fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(address.port());
    // Only the port of the address is used; the host is always loopback.
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // When the connection fails, no greeting is read.
    if (::connect(m_fd, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0)
        m_greeting = reply();
}

LineClient::~LineClient()
{
    drop();
}

void LineClient::drop()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

void LineClient::send(const std::string& line)
{
    const std::string data = line + "\r\n";
    // MSG_NOSIGNAL keeps a closed peer from raising SIGPIPE; failed sends are not reported.
    if (m_fd >= 0)
        (void)::send(m_fd, data.data(), data.size(), MSG_NOSIGNAL);
}

std::string LineClient::reply()
{
    for (;;) {
        // A reply ends with the line whose code a blank follows.
        std::string::size_type start = 0;
        for (std::string::size_type end = m_buffer.find("\r\n"); end != std::string::npos;
             end = m_buffer.find("\r\n", start)) {
            const std::string line = m_buffer.substr(start, end - start);
            start = end + 2;
            // For example "250-SIZE" continues a reply and "250 OK" ends it; only the last line is
            // returned, and the lines before it are dropped with the buffer.
            if (line.size() >= 4 && line[3] == ' ') {
                m_buffer.erase(0, start);
                return line;
            }
        }
        char chunk[4096];
        const ssize_t got = m_fd < 0 ? 0 : ::recv(m_fd, chunk, sizeof chunk, 0);
        // A closed connection, a timeout or a buffer over the limit all give "<closed>".
        if (got <= 0 || m_buffer.size() > LINE_CLIENT_REPLY_LIMIT)
            return "<closed>";
        m_buffer.append(chunk, static_cast<std::size_t>(got));
    }
}

} // namespace test
} // namespace smtpin
} // namespace sorvane
} // namespace tamrix
