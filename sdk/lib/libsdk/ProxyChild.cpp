/*
 * Starts and runs the use-proxy child. start() builds a ProxyServerTask in the creator and binds
 * its listener there, so the address is known before the fork, then hands the task to
 * base::Process::create. In the child, run() first closes the inherited descriptors except the
 * standard streams and the listener, only then opens the pool, starts a ParentWatch thread and
 * serves connections. ParentWatch records the creator's pid when it is made, before the fork, and
 * ends the child once its parent pid no longer matches.
 */
#include "libsdk/ProxyChild.h"

#include "libbase/Singleton.h"
#include "libbase/Task.h"
#include "libbase/posix/Process.h"
#include "libcodec/CryptoRandom.h"
#include "libcodec/HexEncoder.h"
#include "libnet/IpAddress.h"
#include "libsdk/ConnectionProxyFactory.h"
#include "libsdk/PoolUpstream.h"
#include "libsdk/ProxySettings.h"
#include "libserver/ServerConfig.h"
#include "libserver/ThreadedServer.h"
#include "libsvproto/SvdbClientPoolConfig.h"
#include "libthread/Thread.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace tamrix {
namespace sdk {

namespace {

constexpr std::size_t PROXY_TOKEN_BYTES = 16;
// Seconds between two looks at whether the creator still lives.
constexpr double PROXY_PARENT_CHECK = 1.0;

// Ends the child once its creator has gone without destroying the engine
// (it exited or crashed): nobody would stop the child otherwise, and it
// would hold its port and the creator's output streams for ever.
class ParentWatch : public base::Task {
public:
    // Made in the creator, before the fork.
    ParentWatch() : m_parent(::getpid()) {}

    void run() override
    {
        // getppid stops matching once the creator is gone and the child has been adopted by
        // another process; the check repeats each PROXY_PARENT_CHECK seconds. _exit leaves at
        // once, without running destructors or exit handlers.
        while (::getppid() == m_parent)
            thread::Thread::sleep(base::Timeout(PROXY_PARENT_CHECK));
        ::_exit(0);
    }

private:
    const pid_t m_parent;
};

// What the child runs: its server over its own pool.
class ProxyServerTask : public base::Task {
public:
    ProxyServerTask(net::SocketFactory& socketFactory, net::Resolver& resolver,
                    const svproto::SvdbClientPoolConfig& config, const std::string& token)
        : m_upstream(socketFactory, resolver, config), m_factory(m_upstream, settings(config, token)),
          m_server(serverConfig(), m_factory)
    {
    }

    net::SocketAddress listen()
    {
        // Port 0 lets the system pick a free port; the returned address carries the port chosen
        // and is kept so run() can spare this listener when it closes descriptors.
        m_address = m_server.listen(net::SocketAddress(net::IpAddress::LOCALHOST, 0), ProxyChild::LISTEN_BACKLOG);
        return m_address;
    }

    void run() override
    {
        // Must precede open(): closing afterwards would also close the pool's own descriptors,
        // since only the listener and the standard streams are spared.
        closeInheritedDescriptors(m_address);
        m_upstream.open();
        // The handle is held for the rest of run(), while the server serves; the watcher ends the
        // whole process through _exit.
        base::SharedPtr<thread::Thread> watch = thread::Thread::create(m_watch);
        m_server.run();
    }

private:
    static ProxySettings settings(const svproto::SvdbClientPoolConfig& config, const std::string& token)
    {
        ProxySettings settings;
        settings.token = token;
        settings.dataTimeout = config.dataTimeout;
        settings.maxRequestSize = config.maxResponseSize;
        return settings;
    }

    static server::ServerConfig serverConfig()
    {
        server::ServerConfig config;
        config.maxConnections = ProxyChild::MAX_CONNECTIONS;
        return config;
    }

    // Declaration order is construction order: the factory is built over m_upstream and the server
    // over m_factory, so these three must stay in this order.
    PoolUpstream m_upstream;
    ConnectionProxyFactory m_factory;
    server::ThreadedServer m_server;
    net::SocketAddress m_address;
    ParentWatch m_watch;
};

// A descriptor counts as the listener only if it is a listening socket bound to the same IPv4
// address and port; any descriptor on which getsockopt or getsockname fails, such as one that is
// not a socket, does not count and gets closed.
bool isListenerAt(int fd, const net::SocketAddress& address)
{
    int listening = 0;
    socklen_t size = sizeof listening;
    if (::getsockopt(fd, SOL_SOCKET, SO_ACCEPTCONN, &listening, &size) != 0 || listening == 0)
        return false;
    sockaddr_in bound = {};
    size = sizeof bound;
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &size) != 0 || bound.sin_family != AF_INET)
        return false;
    return ntohl(bound.sin_addr.s_addr) == address.ip().toInt() && ntohs(bound.sin_port) == address.port();
}

} // namespace

// Out-of-line definitions give the static constants storage, which C++ before 17 needs once they
// are odr-used.
constexpr std::uint32_t ProxyChild::MAX_CONNECTIONS;
constexpr unsigned int ProxyChild::LISTEN_BACKLOG;

// 16 random bytes become 32 hex characters, hence the output length of twice the byte count.
std::string ProxyChild::makeToken()
{
    std::string bytes(PROXY_TOKEN_BYTES, '\0');
    base::Singleton<codec::CryptoRandom>::instance().read(&bytes[0], bytes.size());
    codec::HexEncoder encoder;
    return codec::convert(encoder, bytes, bytes.size() * 2);
}

ProxyChild ProxyChild::start(net::SocketFactory& socketFactory, net::Resolver& resolver,
                             const svproto::SvdbClientPoolConfig& config, const std::string& token)
{
    // The parent's copy closes its listener when it goes at the end.
    ProxyServerTask task(socketFactory, resolver, config, token);
    ProxyChild child;
    child.address = task.listen();
    // The fork happens here; the child's address was taken before it, so the creator's copy and
    // the child agree on it.
    child.process = base::Process::create(task);
    return child;
}

void closeInheritedDescriptors(const net::SocketAddress& keep)
{
    std::vector<int> descriptors;
    // The listing holds only the descriptors that are open; their numbers are collected first and
    // closed after closedir, so closing never disturbs the listing.
    DIR* directory = ::opendir("/proc/self/fd");
    if (directory != nullptr) {
        const int own = ::dirfd(directory);
        while (const dirent* entry = ::readdir(directory)) {
            char* end = nullptr;
            const long fd = std::strtol(entry->d_name, &end, 10);
            // "." and ".." fail the parse because end stays at d_name; descriptors 0 to 2 and the
            // directory's own one are skipped, so "7" is kept for closing while "2" is not.
            if (end != entry->d_name && *end == '\0' && fd > STDERR_FILENO && fd != own)
                descriptors.push_back(static_cast<int>(fd));
        }
        ::closedir(directory);
    } else {
        // Without /proc every number from 3 up to the open-file limit is tried; close on a number
        // that is not open just fails.
        for (long fd = STDERR_FILENO + 1, last = ::sysconf(_SC_OPEN_MAX); fd < last; ++fd)
            descriptors.push_back(static_cast<int>(fd));
    }
    for (const int fd : descriptors) {
        if (!isListenerAt(fd, keep))
            ::close(fd);
    }
}

} // namespace sdk
} // namespace tamrix
