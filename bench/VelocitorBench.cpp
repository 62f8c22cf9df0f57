// Measures velocitor questions per second through one client pool: a small
// velocitor server in this process on 127.0.0.1 (a thread per connection,
// answering the setup and every blocked-address question at once) and 1, 4
// and 16 asking threads sharing the pool, with the pool's default sizing and
// with a single connection. Prints one line per measurement; takes a few
// seconds. Only 127.0.0.1 is used.
#include "libbase/Timeout.h"
#include "libbase/Timestamp.h"
#include "libio/InputStream.h"
#include "libio/IoException.h"
#include "libio/OutputStream.h"
#include "libnet/IpAddress.h"
#include "libnet/Listener.h"
#include "libnet/OperationTimedOut.h"
#include "libnet/Socket.h"
#include "libnet/SocketAddress.h"
#include "libnet/posix/DefaultListenerFactory.h"
#include "libnet/posix/DefaultResolver.h"
#include "libnet/posix/DefaultSocketFactory.h"
#include "libserialize/Shims.h"
#include "libvelocitor/ClientPool.h"
#include "libvelocitor/Protocol.h"
#include "libvelocitor/ProtocolSetup.h"
#include "libvelocitor/Shims.h"
#include "velocitor/Packets.h"

#include <atomic>
#include <cstdio>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

using namespace tamrix;
using sorvane::velocitor::IpBlockRequestPacket;
using sorvane::velocitor::IpBlockResponsePacket;

namespace {

// The packet read and answered once at the start of every connection, before any address question.
typedef velocitor::Packet<velocitor::ProtocolSetup, velocitor::SETUP_PACKET_ID> SetupPacket;

// Answers one connection until the client goes.
void serve(base::SharedPtr<net::Socket> socket)
{
    io::InputStream in(base::SharedPtr<io::Device>(socket), 4096);
    io::OutputStream out(base::SharedPtr<io::Device>(socket), 4096);
    bool first = true;
    try {
        for (;;) {
            std::uint32_t packetId = 0;
            std::uint32_t sequence = 0;
            in >> velocitor::shims::expect_id(velocitor::PROTO_ID_REQUEST, 1) >>
                velocitor::shims::header(packetId, sequence, velocitor::HEADER_LIMIT);
            // The first packet on a connection is read as the setup and answered with a default
            // setup packet; every later packet is read as an address question.
            if (first) {
                SetupPacket setup;
                in >> serialize::shims::deserialize<SetupPacket>(setup, 8192);
                out << velocitor::shims::response_header(packetId, sequence + 1)
                    << serialize::shims::serialize<SetupPacket>(SetupPacket()) << velocitor::shims::flush;
                first = false;
                continue;
            }
            IpBlockRequestPacket request;
            in >> serialize::shims::deserialize<IpBlockRequestPacket>(request, 8192);
            IpBlockResponsePacket response;
            response.blocked = request.address == net::IpAddress("10.0.0.1");
            response.reason = response.blocked ? "listed" : "";
            out << velocitor::shims::response_header(packetId, sequence + 1)
                << serialize::shims::serialize<IpBlockResponsePacket>(response) << velocitor::shims::flush;
        }
    } catch (const io::IoException&) {
        // The client closed the connection.
    }
}

class Server {
public:
    // Port 0 lets the system pick a free loopback port; port() reports the one chosen.
    Server()
        : m_listener(
              net::DefaultListenerFactory::instance().listen(net::SocketAddress(net::IpAddress::LOCALHOST, 0), 64)),
          m_stop(false)
    {
        m_acceptor = std::thread([this] { run(); });
    }

    // The acceptor is joined before the connection threads, because it alone appends to
    // m_connections. Each connection thread ends only once its client closes, which happens with
    // each pool that measure creates and destroys.
    ~Server()
    {
        m_stop = true;
        m_acceptor.join();
        for (std::thread& thread : m_connections)
            thread.join();
    }

    std::uint16_t port() const { return m_listener->localAddress().port(); }

private:
    void run()
    {
        while (!m_stop) {
            try {
                // The 0.1 s timeout bounds how long the loop takes to notice m_stop; the timeout
                // exception only sends it back to that check.
                base::SharedPtr<net::Socket> socket = m_listener->accept(base::Timeout(0.1));
                m_connections.emplace_back([socket] { serve(socket); });
            } catch (const net::OperationTimedOut&) {
            }
        }
    }

    base::SharedPtr<net::Listener> m_listener;
    std::atomic<bool> m_stop;
    std::thread m_acceptor;
    std::vector<std::thread> m_connections;
};

// A maxPoolSize of 0 is printed as the default sizing and 1 as one connection. A new pool is built
// for each call, so no connection carries over between measurements.
void measure(std::uint16_t port, unsigned threads, std::uint64_t maxPoolSize, unsigned perThread)
{
    velocitor::ClientPoolConfig config;
    config.servers[0].push_back(net::HostPort("127.0.0.1", port));
    config.maxPoolSize = maxPoolSize;
    velocitor::ClientPool pool(net::DefaultSocketFactory::instance(), base::Singleton<net::DefaultResolver>::instance(),
                               config);
    std::atomic<unsigned> blocked(0);
    const base::Timestamp start = base::Timestamp::now();
    std::vector<std::thread> askers;
    for (unsigned t = 0; t < threads; ++t) {
        askers.emplace_back([&pool, &blocked, perThread, t] {
            IpBlockRequestPacket request;
            IpBlockResponsePacket response;
            for (unsigned i = 0; i < perThread; ++i) {
                request.address = net::IpAddress((10u << 24) | (t << 8) | (i & 0xFF));
                pool.query(request, response);
                if (response.blocked)
                    ++blocked;
            }
        });
    }
    for (std::thread& asker : askers)
        asker.join();
    const double seconds = base::Timestamp::now() - start;
    // The totals are 20000, 40000 and 64000 questions for 1, 4 and 16 threads, since perThread
    // shrinks as threads grow.
    const double total = static_cast<double>(threads) * perThread;
    std::printf("%2u threads, %s: %8.0f questions/s (%.0f in %.2f s, %llu connections, %u blocked)\n", threads,
                maxPoolSize == 1 ? "one connection " : "default sizing ", total / seconds, total, seconds,
                static_cast<unsigned long long>(pool.size()), blocked.load());
    pool.flush();
}

} // namespace

int main()
{
    Server server;
    const unsigned perThread[] = {20000, 10000, 4000};
    const unsigned threads[] = {1, 4, 16};
    // Each thread count runs twice on the same server, first with the default pool sizing and then
    // with one connection.
    for (unsigned i = 0; i < 3; ++i) {
        measure(server.port(), threads[i], 0, perThread[i]);
        measure(server.port(), threads[i], 1, perThread[i]);
    }
    return 0;
}
