// A bare SMTP client over a blocking TCP socket to 127.0.0.1, for tests
// that hold many connections or act between the lines of a dialogue:
// greeted() tells whether a 2xx greeting came; send() writes one line
// (CR LF added); reply() reads one whole reply ("<code> <last line>",
// "<closed>" when the server closed). Every read waits at most
// HARNESS_WAIT seconds. Closed by the destructor.
#pragma once

#include "libnet/SocketAddress.h"

#include <string>

namespace tamrix {
namespace sorvane {
namespace smtpin {
namespace test {

class LineClient {
public:
    explicit LineClient(const net::SocketAddress& address);
    ~LineClient();
    LineClient(const LineClient&) = delete;
    LineClient& operator=(const LineClient&) = delete;

    bool greeted() const { return m_greeting.compare(0, 1, "2") == 0; }
    const std::string& greeting() const { return m_greeting; }
    void send(const std::string& line);
    std::string reply();
    // Closes the connection at once.
    void drop();

private:
    int m_fd;
    std::string m_buffer;
    std::string m_greeting;
};

} // namespace test
} // namespace smtpin
} // namespace sorvane
} // namespace tamrix
