// Fuzz target for the SMTP server engine: a whole session over an in-memory
// connection. The first byte picks the extensions and limits, the second
// the listener's verdicts, the rest is what the client sends. The session
// must end by itself without an exception, hand the listeners no piece of
// the message above the chunk size, never let a message grow past the size
// limit, and answer with well-formed reply lines only.
#include "libbase/SharedPtr.h"
#include "libbase/Timeout.h"
#include "libnet/IpAddress.h"
#include "libnet/Socket.h"
#include "libnet/SocketAddress.h"
#include "libnet/posix/DefaultWait.h"
#include "libsmtp/SmtpEnvelope.h"
#include "libsmtp/SmtpEventListener.h"
#include "libsmtp/SmtpProtocol.h"
#include "libsmtp/SmtpProtocolConfig.h"

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

using namespace tamrix;
using namespace tamrix::smtp;

namespace {

void require(bool condition)
{
    if (!condition)
        __builtin_trap();
}

// Reads deliver the input and then the end of the stream; writes are kept.
// Always ready, as a socket whose client sent everything at once.
class MemorySocket : public net::Socket {
public:
    MemorySocket(const std::uint8_t* data, std::size_t size)
        : net::Socket(net::DefaultWait::instance()), m_data(data), m_size(size), m_position(0)
    {
    }

    std::size_t blockSize() const override { return 512; }
    net::SocketAddress peerAddress() const override { return net::SocketAddress(net::IpAddress("192.0.2.7"), 4711); }
    net::SocketAddress localAddress() const override { return net::SocketAddress(net::IpAddress("192.0.2.1"), 25); }
    void shutdown(net::IoFlags) override {}
    using net::Socket::recv;
    using net::Socket::send;
    std::size_t recv(void* buffer, std::size_t size, base::Timeout*) override
    {
        // Small reads, so that lines cross refills.
        const std::size_t n = std::min(std::min<std::size_t>(size, 97), m_size - m_position);
        if (n)
            std::memcpy(buffer, m_data + m_position, n);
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

    std::string output;

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_position;
};

// Refuses, now and then, as the verdict bits say.
class Listener : public SmtpEventListener {
public:
    Listener(unsigned int verdicts, std::uint32_t maxMailsize) : m_verdicts(verdicts), m_maxMailsize(maxMailsize) {}

    unsigned int helo(SmtpResponse& r, const std::string&, bool) override { return verdict(r, 0); }
    unsigned int mailfrom(SmtpResponse& r, net::EmailAddress& sender, const Parameters&) override
    {
        if (m_verdicts & 2)
            sender.setLocalpart("rewritten");
        return verdict(r, 1);
    }
    unsigned int recipient(SmtpResponse& r, net::EmailAddress&, const Parameters&) override { return verdict(r, 2); }
    unsigned int data(SmtpResponse& r) override { return verdict(r, 3); }
    unsigned int chunk(SmtpResponse& r, const void*, unsigned long count) override
    {
        require(count <= SmtpProtocol::CHUNK_SIZE);
        require(envelope()->messageSize >= 0 &&
                static_cast<std::uint64_t>(envelope()->messageSize) <= m_maxMailsize);
        return verdict(r, 4);
    }
    unsigned int endofdata(SmtpResponse& r) override { return verdict(r, 5); }
    unsigned int auth(SmtpResponse& r, const Auth&) override { return verdict(r, 6); }
    unsigned int xclient(SmtpResponse& r, const Xclient&) override { return verdict(r, 7); }

private:
    // Every fourth call of an event whose bit is set is refused.
    unsigned int verdict(SmtpResponse& response, unsigned int bit)
    {
        if (!((m_verdicts >> bit) & 1) || ++m_calls % 4 != 0)
            return 0;
        response.setReply(550, "refused");
        return (m_calls % 16 == 0) ? 2 : 1;
    }

    unsigned int m_verdicts;
    std::uint32_t m_maxMailsize;
    unsigned int m_calls = 0;
};

bool wellFormed(const std::string& output)
{
    std::string::size_type start = 0;
    while (start < output.size()) {
        const std::string::size_type end = output.find("\r\n", start);
        if (end == std::string::npos)
            return false;
        const std::string line = output.substr(start, end - start);
        if (line.size() < 4 || line[0] < '1' || line[0] > '5' || !std::isdigit(static_cast<unsigned char>(line[1])) ||
            !std::isdigit(static_cast<unsigned char>(line[2])) || (line[3] != ' ' && line[3] != '-'))
            return false;
        if (line.find('\r') != std::string::npos || line.find('\n') != std::string::npos)
            return false;
        start = end + 2;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
        return 0;
    SmtpProtocolConfig config;
    config.domain = "mx.example";
    const unsigned int choice = data[0];
    for (SmtpExtension e : {EXTENSION_8BITMIME, EXTENSION_SIZE, EXTENSION_VRFY, EXTENSION_XCLIENT,
                            EXTENSION_XFORWARD, EXTENSION_AUTH, EXTENSION_DSN})
        config.extensions.set(e);
    if (!(choice & 1))
        config.extensions.set(EXTENSION_PIPELINING);
    if (choice & 2)
        config.auth.add(net::Netmask(net::IpAddress("192.0.2.0"), 24), AUTH_MODE_ENFORCED);
    if (choice & 4)
        config.extensions.set(EXTENSION_STARTTLS); // without a TLS context: the handshake fails
    config.maxMailsize = (choice & 8) ? 64 : 5000;
    config.maxRecipients = 3;
    config.maxInvalidCommands = (choice & 16) ? 5 : 1000;

    MemorySocket* memory = new MemorySocket(data + 2, size - 2);
    const base::SharedPtr<net::Socket> socket(memory);
    Listener listener(data[1], config.maxMailsize);
    {
        SmtpProtocol protocol(socket, config);
        protocol.enregister(listener);
        protocol.run();
    }
    require(wellFormed(memory->output));
    return 0;
}
