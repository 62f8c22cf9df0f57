/*
 * Implements the client side of a SOCKS5 CONNECT over a socket from the wrapped factory. Each open
 * builds the destination field, an address or a name followed by the port. connect opens the proxy
 * connection and bounds the greeting, the optional login and the CONNECT request by what is left
 * of the time-out. It then wraps the connection in a SocksSocket that reports the proxy's bound
 * address and the destination. clone and socketpair wrap their results the same way, and listeners
 * come straight from the wrapped factory.
 */
#include "libnet/SocksProxy.h"

#include "libbase/Timeout.h"
#include "libbase/Timestamp.h"
#include "libio/InputShims.h"
#include "libio/InputStream.h"
#include "libio/IoException.h"
#include "libio/OutputShims.h"
#include "libio/OutputStream.h"
#include "libnet/HostPort.h"
#include "libnet/IpAddress.h"
#include "libnet/Socket.h"
#include "libnet/SocketWrapper.h"

#include <algorithm>
#include <cstdint>

namespace tamrix {
namespace net {

namespace {

const std::uint8_t SOCKS_VERSION = 0x05;
const std::uint8_t AUTH_VERSION = 0x01;
const std::uint8_t METHOD_NONE = 0x00;
const std::uint8_t METHOD_PASSWORD = 0x02;
const std::uint8_t COMMAND_CONNECT = 0x01;
const std::uint8_t ADDRESS_IPV4 = 0x01;
const std::uint8_t ADDRESS_NAME = 0x03;
const std::uint8_t ADDRESS_IPV6 = 0x04;
// The most a one-byte length field can carry; both the credentials and a host name are held to it.
const std::size_t MAX_FIELD = 255;

// The exchange must not end before its first read when the connection to
// the proxy used up the whole time-out: a deadline of 0 would mean none.
const double MIN_EXCHANGE_TIME = 1e-6;

const char* replyText(std::uint8_t reply)
{
    // Indexed by the proxy's reply code; codes past the end of the table give "Unknown error".
    static const char* const texts[] = {"Success",
                                        "General SOCKS server failure",
                                        "Connection not allowed by ruleset",
                                        "Network unreachable",
                                        "Host unreachable",
                                        "Connection refused",
                                        "TTL expired",
                                        "Command not supported",
                                        "Address type not supported"};
    if (reply < sizeof texts / sizeof texts[0])
        return texts[reply];
    return "Unknown error";
}

void appendPort(std::string& target, unsigned short port)
{
    // Network order, high byte first: port 1080 (0x0438) is written as 0x04 and then 0x38.
    target.push_back(static_cast<char>(port >> 8));
    target.push_back(static_cast<char>(port & 0xff));
}

// Reports the addresses it was given instead of those of the connection to
// the proxy.
class SocksSocket : public SocketWrapper {
public:
    // local is the address the proxy bound; peer is the destination as the caller named it.
    SocksSocket(base::SharedPtr<Socket> socket, const SocketAddress& local, const SocketAddress& peer)
        : SocketWrapper(socket), m_local(local), m_peer(peer)
    {
    }

    SocketAddress peerAddress() const override { return m_peer; }
    SocketAddress localAddress() const override { return m_local; }

private:
    SocketAddress m_local;
    SocketAddress m_peer;
};

base::SharedPtr<Socket> socksSocket(base::SharedPtr<Socket> socket, const SocketAddress& local,
                                    const SocketAddress& peer)
{
    return base::make_shared<SocksSocket>(socket, local, peer);
}

void authenticate(io::OutputStream& out, io::InputStream& in, const std::string& user,
                  const std::string& password)
{
    using namespace io::output_shims;
    // The greeting offers only "no authentication" when there is no user name, and both methods
    // when there is one.
    if (user.empty())
        out << be<std::uint8_t>(SOCKS_VERSION) << be<std::uint8_t>(1) << be<std::uint8_t>(METHOD_NONE) << flush;
    else
        out << be<std::uint8_t>(SOCKS_VERSION) << be<std::uint8_t>(2) << be<std::uint8_t>(METHOD_NONE)
            << be<std::uint8_t>(METHOD_PASSWORD) << flush;

    std::uint8_t version = 0;
    std::uint8_t method = 0;
    in >> io::input_shims::be<std::uint8_t>(version) >> io::input_shims::be<std::uint8_t>(method);
    if (version != SOCKS_VERSION)
        throw io::IoException("Invalid SOCKS5 auth response", __FILE__, __LINE__);
    if (method == METHOD_NONE)
        return;
    // Only a method that was offered: a proxy must not obtain the password
    // by choosing one the client did not propose.
    if (method != METHOD_PASSWORD || user.empty())
        throw io::IoException("No acceptable SOCKS5 authentication method", __FILE__, __LINE__);

    // Login request: version, user length, user, password length, password. The lengths fit in a
    // byte because setAuthCredentials limits each text to MAX_FIELD.
    out << be<std::uint8_t>(AUTH_VERSION) << be<std::uint8_t>(static_cast<std::uint8_t>(user.size()))
        << bytes(user.data(), user.size()) << be<std::uint8_t>(static_cast<std::uint8_t>(password.size()))
        << bytes(password.data(), password.size()) << flush;
    std::uint8_t status = 0;
    in >> io::input_shims::be<std::uint8_t>(version) >> io::input_shims::be<std::uint8_t>(status);
    if (version != AUTH_VERSION || status != 0)
        throw io::IoException("SOCKS5 authorization failed", __FILE__, __LINE__);
}

// Returns the address the proxy bound for the connection.
SocketAddress requestConnect(io::OutputStream& out, io::InputStream& in, const std::string& target)
{
    using namespace io::output_shims;
    // Request: version, CONNECT, a reserved zero byte, then target, which already holds the
    // address type, the address and the port.
    out << be<std::uint8_t>(SOCKS_VERSION) << be<std::uint8_t>(COMMAND_CONNECT) << be<std::uint8_t>(0)
        << bytes(target.data(), target.size()) << flush;

    std::uint8_t version = 0;
    std::uint8_t reply = 0;
    std::uint8_t reserved = 0;
    std::uint8_t type = 0;
    in >> io::input_shims::be<std::uint8_t>(version) >> io::input_shims::be<std::uint8_t>(reply)
        >> io::input_shims::be<std::uint8_t>(reserved) >> io::input_shims::be<std::uint8_t>(type);
    // Only IPv4 and IPv6 bound addresses are accepted. These checks run before the reply code is
    // looked at, so a malformed answer is reported as invalid even when it carries a failure code.
    if (version != SOCKS_VERSION || reserved != 0 || (type != ADDRESS_IPV4 && type != ADDRESS_IPV6))
        throw io::IoException("Invalid SOCKS5 connect response", __FILE__, __LINE__);
    if (reply != 0)
        throw io::IoException(std::string("SOCKS5 connect failed: ") + replyText(reply), __FILE__, __LINE__);

    unsigned char address[16];
    // The bound address is 4 bytes for IPv4 and 16 for IPv6; the 16-byte buffer holds either.
    const std::size_t size = type == ADDRESS_IPV4 ? 4 : 16;
    std::uint16_t port = 0;
    in >> io::input_shims::bytes(address, size) >> io::input_shims::be<std::uint16_t>(port);
    return SocketAddress(IpAddress(address, size), port);
}

} // namespace

SocksProxy::SocksProxy(SocketFactory& factory, const SocketAddress& proxy)
    : SocketFactoryWrapper(factory), m_proxy(proxy)
{
}

SocksProxy::~SocksProxy() = default;

void SocksProxy::setAuthCredentials(const std::string& user, const std::string& password)
{
    if (user.size() > MAX_FIELD || password.size() > MAX_FIELD)
        throw io::IoException("Invalid SOCKS5 credentials", __FILE__, __LINE__);
    m_user = user;
    m_password = password;
}

base::SharedPtr<Socket> SocksProxy::open(const SocketAddress& destination, const SocketAddress& local,
                                         const base::Timeout& timeout)
{
    const IpAddress& ip = destination.ip();
    // target becomes type byte, raw address bytes and port: 7 bytes for IPv4, 19 for IPv6.
    std::string target(1, static_cast<char>(ip.version() == IPV4 ? ADDRESS_IPV4 : ADDRESS_IPV6));
    target.append(reinterpret_cast<const char*>(ip.data()), ip.size());
    appendPort(target, destination.port());
    return connect(target, destination, local, timeout);
}

base::SharedPtr<Socket> SocksProxy::open(const HostPort& destination, const SocketAddress& local,
                                         const base::Timeout& timeout)
{
    const std::string& host = destination.host();
    // The name's length goes out in one byte, so only 1 to 255 bytes are accepted.
    if (host.empty() || host.size() > MAX_FIELD)
        throw io::IoException("Invalid SOCKS5 destination", __FILE__, __LINE__);
    std::string target(1, static_cast<char>(ADDRESS_NAME));
    // For host "a.b" and port 80 the field is the type, 3, "a.b", 0x00, 0x50, which is 7 bytes.
    target.push_back(static_cast<char>(host.size()));
    target.append(host);
    appendPort(target, destination.port());
    return connect(target, SocketAddress(IpAddress::ANY, destination.port()), local, timeout);
}

base::SharedPtr<Socket> SocksProxy::connect(const std::string& target, const SocketAddress& peer,
                                            const SocketAddress& local, const base::Timeout& timeout)
{
    // Taken before the proxy connection is opened, so the connect time counts against the same
    // time-out.
    const base::Timestamp start = base::Timestamp::now();
    base::SharedPtr<Socket> connection;
    try {
        connection = socketFactory().open(m_proxy, local, timeout);
    } catch (const io::IoException& e) {
        // Only io::IoException gets the prefix; exceptions of other types pass through unchanged.
        throw io::IoException("SOCKS connect failed: " + e.message(), __FILE__, __LINE__);
    }

    // What the connection left of the time-out bounds the exchange, so that
    // a silent proxy cannot hold the caller.
    const double left = timeout.seconds() - (base::Timestamp::now() - start);
    // Example: with a time-out of 5 s and a connection that took 2 s, the exchange gets 3 s. If
    // the connection took 5 s or more, left is zero or negative, and MIN_EXCHANGE_TIME still gives
    // a real deadline.
    connection->setConnectionTimeout(base::Timeout(std::max(left, MIN_EXCHANGE_TIME)));
    SocketAddress bound;
    {
        // The streams live only in this block, so they are gone before the deadline is reset and
        // the connection is handed on.
        io::OutputStream out(*connection);
        // Byte by byte: whatever follows the last reply belongs to the
        // destination's stream and must stay in the socket.
        io::InputStream in(*connection, 1, 0);
        authenticate(out, in, m_user, m_password);
        bound = requestConnect(out, in, target);
    }
    // Resets the deadline to zero, which means none. The caller's reads and writes on the returned
    // socket are then not bound by the exchange's time-out.
    connection->setConnectionTimeout(base::Timeout(0));
    return socksSocket(connection, bound, peer);
}

base::SharedPtr<Socket> SocksProxy::clone(base::SharedPtr<const Socket> other)
{
    // The addresses are taken from other itself, so cloning a SOCKS socket keeps the destination
    // and bound address it reports.
    return socksSocket(socketFactory().clone(other), other->localAddress(), other->peerAddress());
}

std::pair<base::SharedPtr<Socket>, base::SharedPtr<Socket>> SocksProxy::socketpair()
{
    std::pair<base::SharedPtr<Socket>, base::SharedPtr<Socket>> ends = socketFactory().socketpair();
    return std::make_pair(socksSocket(ends.first, SocketAddress::ANY, SocketAddress::ANY),
                          socksSocket(ends.second, SocketAddress::ANY, SocketAddress::ANY));
}

ListenerFactory& SocksProxy::listenerFactory()
{
    // The wrapped factory's listeners are returned as they are, with no proxy involved.
    return socketFactory().listenerFactory();
}

} // namespace net
} // namespace tamrix
