// Fuzz target for one connection of the engine's local connection proxy:
// a valid connect request with the proxy's token, then the input as the
// client's further bytes, over an in-memory socket and an upstream stub
// that answers every relayed request with an empty response of its kind.
// The connection must end by itself without an exception, never read past
// what the client sent, answer the session with the connect response first,
// and never let the stub see a request whose body is above the limit.
//
//   build-fuzz/fuzz/ConnectionProxyFuzz -max_len=1048576 -rss_limit_mb=1024 -timeout=10
//       fuzz/libsdk/corpus/ConnectionProxyFuzz
#include "libbase/SharedPtr.h"
#include "libbase/Timeout.h"
#include "libio/OutputStream.h"
#include "libio/StringDevice.h"
#include "libnet/IpAddress.h"
#include "libnet/Socket.h"
#include "libnet/SocketAddress.h"
#include "libnet/posix/DefaultWait.h"
#include "libsdk/ConnectionProxy.h"
#include "libsdk/ProxySettings.h"
#include "libsdk/ProxyUpstream.h"
#include "libsvproto/ConnectRequest.h"
#include "libsvproto/ConnectResponse.h"
#include "libsvproto/Request.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

using namespace tamrix;

namespace {

void require(bool condition)
{
    if (!condition)
        __builtin_trap();
}

constexpr std::uint64_t FUZZ_REQUEST_LIMIT = 64 * 1024;
const char* const FUZZ_TOKEN = "00112233445566778899aabbccddeeff";

// Reads deliver the session's bytes and then the end of the stream, in
// small pieces so that requests cross refills; writes are kept. Always
// ready, as a socket whose client sent everything at once.
class ProxyMemorySocket : public net::Socket {
public:
    explicit ProxyMemorySocket(const std::string& data) : net::Socket(net::DefaultWait::instance()), m_data(data) {}

    std::size_t blockSize() const override { return 512; }
    net::SocketAddress peerAddress() const override { return net::SocketAddress(net::IpAddress::LOCALHOST, 4711); }
    net::SocketAddress localAddress() const override { return net::SocketAddress(net::IpAddress::LOCALHOST, 1); }
    void shutdown(net::IoFlags) override {}
    using net::Socket::recv;
    using net::Socket::send;
    std::size_t recv(void* buffer, std::size_t size, base::Timeout*) override
    {
        const std::size_t n = std::min(std::min<std::size_t>(size, 97), m_data.size() - m_position);
        if (n)
            std::memcpy(buffer, m_data.data() + m_position, n);
        m_position += n;
        return n;
    }
    std::size_t send(const void* data, std::size_t size, base::Timeout*) override
    {
        output.append(static_cast<const char*>(data), size);
        return size;
    }
    using net::Waitable::wait;
    void wait(net::IoFlags, base::Timeout*) override {}
    int handle() const override { return -1; }

    std::size_t consumed() const { return m_position; }
    std::string output;

private:
    const std::string m_data;
    std::size_t m_position = 0;
};

class FuzzUpstream : public sdk::ProxyUpstream {
public:
    void query(const svproto::Request& request, svproto::Response&) override
    {
        require(request.size() <= FUZZ_REQUEST_LIMIT);
        ++queries;
    }

    std::size_t queries = 0;
};

std::string connectBytes()
{
    svproto::ConnectRequest request;
    request.connectText = FUZZ_TOKEN;
    request.sessionKey = "not a key";
    std::string bytes;
    {
        io::OutputStream stream(base::SharedPtr<io::Device>(new io::StringDevice(bytes, io::OpenMode(io::OPEN_WRITE))));
        request.serialize(stream);
        stream.flush();
    }
    return bytes;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const std::string opening = connectBytes();
    const std::string session = opening + std::string(reinterpret_cast<const char*>(data), size);
    ProxyMemorySocket* raw = new ProxyMemorySocket(session);
    base::SharedPtr<net::Socket> socket(raw);
    FuzzUpstream upstream;
    sdk::ProxySettings settings;
    settings.token = FUZZ_TOKEN;
    settings.dataTimeout = base::Timeout(10.0);
    settings.maxRequestSize = FUZZ_REQUEST_LIMIT;
    {
        sdk::ConnectionProxy proxy(socket, upstream, settings);
        proxy.run();
    }
    require(raw->consumed() <= session.size());
    // The session's answer: the connect response, type 1 and an empty record.
    require(raw->output.compare(0, 8, std::string("\0\0\0\1\0\0\0\0", 8)) == 0);
    return 0;
}
