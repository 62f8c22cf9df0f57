// Fuzz target for reading the antivirus daemon's replies: the input is what
// the daemon might send on one connection, read by a client over an
// in-memory socket through the greeting, a scan and the option queries, in
// turn until one fails. The failures of the dialogue (AntivirusException,
// AntivirusEngineDead) are expected; anything else escaping is a finding,
// as is a scan result beyond the client's bounds.
#include "libantivirus/AntivirusEngineDead.h"
#include "libantivirus/AntivirusException.h"
#include "libantivirus/ProxySettings.h"
#include "libantivirus/SavapiClient.h"
#include "libantivirus/SavapiReply.h"
#include "libbase/Timeout.h"
#include "libio/Path.h"
#include "libnet/Socket.h"
#include "libnet/SocketAddress.h"
#include "libnet/posix/DefaultWait.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

using namespace tamrix;
using namespace tamrix::antivirus;

namespace {

void require(bool condition)
{
    if (!condition)
        __builtin_trap();
}

// Reads deliver the input, writes are taken and dropped.
class MemorySocket : public net::Socket {
public:
    MemorySocket(const std::uint8_t* data, std::size_t size)
        : net::Socket(net::DefaultWait::instance()), m_data(data), m_size(size), m_position(0)
    {
    }

    std::size_t blockSize() const override { return 256; }
    net::SocketAddress peerAddress() const override { return net::SocketAddress(); }
    net::SocketAddress localAddress() const override { return net::SocketAddress(); }
    void shutdown(net::IoFlags) override {}
    std::size_t recv(void* buffer, std::size_t size, base::Timeout*) override
    {
        const std::size_t n = std::min(size, m_size - m_position);
        if (n)
            std::memcpy(buffer, m_data + m_position, n);
        m_position += n;
        return n;
    }
    std::size_t send(const void*, std::size_t size, base::Timeout*) override { return size; }
    int handle() const override { return -1; }

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_position;
};

void dialogue(SavapiClient& client)
{
    SavapiClient::Alerts alerts;
    ScanTermSet termination;
    const std::size_t count = client.scanFile(io::Path("/tmp/part"), alerts, termination, base::Timeout(0.0));
    require(count == alerts.size());
    require(count <= SavapiClient::MAX_ALERTS);
    for (const auto& alert : alerts)
        require(alert.first.size() <= SavapiClient::MAX_REPLY_LINE && alert.second.size() <= SavapiClient::MAX_REPLY_LINE);

    client.getVdfVersion();
    client.getSelectableDetectionSet();
    std::string user, password, host;
    std::uint16_t port = 0;
    client.getUpdateProxy(user, password, host, port);
    std::vector<std::string> servers;
    client.getUpdateServers(servers);
    client.getTextMode();
    client.getConfigFile();
    client.getScanTempDir();
    client.getArcMaxRatio();
    client.getScanTimeout();
    client.getDetectFeatureDesc(PHISH);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The password mask must never let the password through.
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::string masked = ProxySettings::mask("SET UPDATE_PROXY_SETTINGS user:" + text + "@host:1");
    require(masked == "SET UPDATE_PROXY_SETTINGS user:***@host:1");

    const base::SharedPtr<net::Socket> socket(new MemorySocket(data, size));
    try {
        const base::SharedPtr<SavapiClient> client = SavapiClient::create(socket, base::Timeout(0.0));
        dialogue(*client);
    } catch (const AntivirusException&) {
    } catch (const AntivirusEngineDead&) {
    }
    return 0;
}
