/*
 * Finds loopback ports for test servers and sends them single UDP DNS questions. freePort() lets
 * the kernel pick a UDP port and keeps it only if a TCP socket can bind the same number too. ask()
 * counts any reply as success without reading it.
 */
#include "libdns/tests/LocalPorts.h"

#include "libbase/Guard.h"
#include "libdns/tests/DnsMessages.h"

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace tamrix {
namespace dns {
namespace test {

namespace {

sockaddr_in loopback(std::uint16_t port)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    return address;
}

bool bindable(int type, std::uint16_t port)
{
    const int fd = ::socket(AF_INET, type, 0);
    if (fd < 0)
        return false;
    const sockaddr_in address = loopback(port);
    const bool bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return bound;
}

} // namespace

std::uint16_t freePort()
{
    // Up to 100 kernel picks; the result is 0 when no pick is free for both protocols or no socket
    // can be made.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
        if (fd < 0)
            break;
        sockaddr_in address = loopback(0);
        socklen_t length = sizeof address;
        const bool bound = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                           ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0;
        ::close(fd);
        const std::uint16_t port = ntohs(address.sin_port);
        if (bound && bindable(SOCK_STREAM, port))
            return port;
    }
    return 0;
}

bool ask(std::uint16_t port, const std::string& name, unsigned int type, double seconds)
{
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    if (fd < 0)
        return false;
    // Closes the socket on every return.
    const base::Guard<int> close(fd, [](int f) { ::close(f); });
    // The header has id 0x4242, recursion desired, one question and no other records; the question
    // that follows uses class 1 (IN).
    const std::string query = u16(0x4242) + u16(0x0100) + u16(1) + u16(0) + u16(0) + u16(0) + wireName(name) +
                              u16(type) + u16(1);
    const sockaddr_in address = loopback(port);
    if (::sendto(fd, query.data(), query.size(), 0, reinterpret_cast<const sockaddr*>(&address), sizeof address) < 0)
        return false;
    pollfd pfd = {fd, POLLIN, 0};
    // seconds is turned into milliseconds for poll; a timeout or an error gives false.
    if (::poll(&pfd, 1, static_cast<int>(seconds * 1000)) <= 0)
        return false;
    char reply[4096];
    return ::recv(fd, reply, sizeof reply, 0) > 0;
}

} // namespace test
} // namespace dns
} // namespace tamrix
