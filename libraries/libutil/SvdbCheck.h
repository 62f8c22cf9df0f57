// Tells, for every server of a list of classification-database servers,
// whether it answers a ping of the protocol, each tried on its own through
// a client pool that holds that one server (with the pool's default
// retries and time-outs), directly or through a SOCKS5 proxy with an
// optional user name and password. Given the servers by priority and the
// client's identity record (keys and identification for the handshake),
// both held by reference; produces one result per server, or printed lines
// "<host>:<port> prio <priority>", a tab, and "OK" or "Failed: <cause>".
//
// A server that cannot be resolved, reached, set up or pinged is failed,
// with the error that ended its try as the cause, and the next one is
// tried. Credentials that the SOCKS5 factory refuses
// (io::IoException) and an empty server list ("No servers have been
// specified", static check only) are raised. Runs on the caller's thread,
// one server after the other.
#pragma once

#include "libnet/HostPort.h"
#include "libnet/SocketAddress.h"
#include "libutil/SvdbCheckResult.h"

#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <string>

namespace tamrix {
namespace svproto {
struct SvdbClientConfig;
}

namespace util {

class SvdbCheck {
public:
    typedef std::map<std::uint32_t, std::list<net::HostPort>> Servers;
    typedef std::list<SvdbCheckResult> Results;

    // No proxy: direct connections.
    static const net::SocketAddress NO_PROXY;

    SvdbCheck(const Servers& servers, const svproto::SvdbClientConfig& identity);

    void setSocksProxy(const net::SocketAddress& address);
    // An empty user name: the proxy without authentication.
    void setSocksCredentials(const std::string& user, const std::string& password);

    // Tries one server; when it fails and cause is given, stores why.
    bool check(const net::HostPort& server, std::string* cause = nullptr) const;
    // Tries every server by ascending priority and in list order, appends
    // one result each; true when all answered.
    bool checkAvailability(Results& results) const;
    // The same walk, printing each server's line while it goes.
    bool check() const;

    static bool check(const Servers& servers, const svproto::SvdbClientConfig& identity, Results& results,
                      const net::SocketAddress& proxy, const std::string& user, const std::string& password);
    // Tries every server first, then prints all the lines.
    static bool checkAndPrint(const Servers& servers, const svproto::SvdbClientConfig& identity,
                              const net::SocketAddress& proxy, const std::string& user, const std::string& password);

private:
    // Tries one server of the given priority; true when it answered.
    typedef std::function<bool(const net::HostPort&, std::uint32_t)> Visit;

    // Visits every server by ascending priority and in list order; true
    // when every visit was.
    bool walk(const Visit& visit) const;

    const Servers& m_servers;
    const svproto::SvdbClientConfig& m_identity;
    net::SocketAddress m_proxy;
    std::string m_user;
    std::string m_password;
};

} // namespace util
} // namespace tamrix
