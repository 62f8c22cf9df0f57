/*
 * Resolves the optional SOCKS proxy and hands the configured classification servers to
 * util::SvdbCheck::checkAndPrint, whose result becomes this check's result.
 */
#include "config/Checks.h"

#include "config/Config.h"
#include "libdebug/Exception.h"
#include "libnet/SocketAddress.h"
#include "libnet/posix/DefaultResolver.h"
#include "libutil/SvdbCheck.h"

namespace tamrix {
namespace sorvane {
namespace config {

bool checkSvdb(const Config& config)
{
    net::SocketAddress proxy = util::SvdbCheck::NO_PROXY;
    const net::HostPort socks = config.sdk.socksProxy();
    // An empty proxy host means a direct connection. A set host with port 0 throws before any
    // lookup.
    if (!socks.host().empty()) {
        if (socks.port() == 0)
            throw debug::Exception("Invalid port '0' for the SOCKS proxy specified.", __FILE__, __LINE__);
        proxy = net::SocketAddress(net::DefaultResolver::instance().lookup(socks.host()), socks.port());
    }
    return util::SvdbCheck::checkAndPrint(config.sdk.svdbs(), config.svdb, proxy, config.sdk.socksProxyUsername(),
                                   config.sdk.socksProxyPassword());
}

} // namespace config
} // namespace sorvane
} // namespace tamrix
