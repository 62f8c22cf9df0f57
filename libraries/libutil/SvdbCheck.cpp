/*
 * Checks whether each configured server answers a ping, building one connection pool per server.
 * walk visits every server of every priority group and combines the outcomes. checkAvailability
 * collects the outcomes as results, while the member check() prints a line per server. A SOCKS
 * proxy, set before checking, wraps the default socket factory; the static entry points also
 * refuse an empty server set.
 */
#include "libutil/SvdbCheck.h"

#include "libbase/SharedPtr.h"
#include "libdebug/Exception.h"
#include "libio/OutputShims.h"
#include "libio/OutputStream.h"
#include "libio/posix/StandardStreams.h"
#include "libnet/SocksProxy.h"
#include "libnet/posix/DefaultResolver.h"
#include "libnet/posix/DefaultSocketFactory.h"
#include "libsvproto/SvdbClientPool.h"
#include "libsvproto/SvdbClientPoolConfig.h"

namespace tamrix {
namespace util {

namespace {

// "<host>:<port> prio <priority>" and a tab.
void printServer(const net::HostPort& server, std::uint32_t priority)
{
    io::g_stdout << server.host() << ":" << static_cast<unsigned int>(server.port()) << " prio " << priority
                 << "\t";
}

// Prints "OK", "Failed" or "Failed: <cause>" and flushes, so each line appears at once.
void printOutcome(bool ok, const std::string& cause)
{
    if (ok)
        io::g_stdout << "OK\n";
    else if (cause.empty())
        io::g_stdout << "Failed\n";
    else
        io::g_stdout << "Failed: " << cause << "\n";
    io::g_stdout << io::output_shims::flush;
}

} // namespace

// The any-address serves as the marker for no proxy; check compares m_proxy against it.
const net::SocketAddress SvdbCheck::NO_PROXY = net::SocketAddress::ANY;

SvdbCheck::SvdbCheck(const Servers& servers, const svproto::SvdbClientConfig& identity)
    : m_servers(servers), m_identity(identity), m_proxy(NO_PROXY)
{
}

void SvdbCheck::setSocksProxy(const net::SocketAddress& address)
{
    m_proxy = address;
}

void SvdbCheck::setSocksCredentials(const std::string& user, const std::string& password)
{
    m_user = user;
    m_password = password;
}

bool SvdbCheck::check(const net::HostPort& server, std::string* cause) const
{
    net::SocketFactory* factory = &net::DefaultSocketFactory::instance();
    // Declared outside the try so that the proxy, which the pool uses as its factory, outlives the
    // pool.
    base::SharedPtr<net::SocksProxy> proxy;
    if (m_proxy != NO_PROXY) {
        proxy = base::make_shared<net::SocksProxy>(*factory, m_proxy);
        // Without a user name no authentication is set, whatever the password.
        if (!m_user.empty())
            proxy->setAuthCredentials(m_user, m_password);
        factory = proxy.get();
    }
    try {
        svproto::SvdbClientPoolConfig settings;
        // Only the base client settings are copied from the identity; the server list then holds
        // just this one server, at index 0.
        static_cast<svproto::SvdbClientConfig&>(settings) = m_identity;
        settings.servers[0].push_back(server);
        svproto::SvdbClientPool pool(*factory, net::DefaultResolver::instance(), settings);
        pool.ping();
        return true;
    } catch (...) {
        if (cause != nullptr)
            *cause = debug::Exception::active().message();
        return false;
    }
}

bool SvdbCheck::walk(const Visit& visit) const
{
    bool all = true;
    for (const Servers::value_type& group : m_servers) {
        for (const net::HostPort& server : group.second) {
            // visit runs before the && is evaluated, so every server is checked even after a
            // failure. The result is true only when all succeed, and also for an empty set.
            const bool ok = visit(server, group.first);
            all = all && ok;
        }
    }
    return all;
}

bool SvdbCheck::checkAvailability(Results& results) const
{
    return walk([&](const net::HostPort& server, std::uint32_t priority) {
        std::string cause;
        const bool ok = check(server, &cause);
        results.push_back(SvdbCheckResult(server, priority, ok, cause));
        return ok;
    });
}

bool SvdbCheck::check() const
{
    return walk([&](const net::HostPort& server, std::uint32_t priority) {
        // The server is printed before the check, so its line shows while the ping runs.
        printServer(server, priority);
        std::string cause;
        const bool ok = check(server, &cause);
        printOutcome(ok, cause);
        return ok;
    });
}

bool SvdbCheck::check(const Servers& servers, const svproto::SvdbClientConfig& identity, Results& results,
                      const net::SocketAddress& proxy, const std::string& user, const std::string& password)
{
    if (servers.empty())
        throw debug::Exception("No servers have been specified", __FILE__, __LINE__);
    SvdbCheck check(servers, identity);
    check.setSocksProxy(proxy);
    check.setSocksCredentials(user, password);
    return check.checkAvailability(results);
}

bool SvdbCheck::checkAndPrint(const Servers& servers, const svproto::SvdbClientConfig& identity,
                              const net::SocketAddress& proxy, const std::string& user, const std::string& password)
{
    // Unlike the member check(), this checks every server first and prints afterwards.
    Results results;
    const bool all = check(servers, identity, results, proxy, user, password);
    for (const SvdbCheckResult& result : results) {
        printServer(result.server(), result.priority());
        printOutcome(result.isOk(), result.cause());
    }
    return all;
}

} // namespace util
} // namespace tamrix
