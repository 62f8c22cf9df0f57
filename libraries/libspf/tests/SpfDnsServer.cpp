/*
 * Runs the SPF tests' DNS server script through a PythonPeer and records the ports it announces,
 * one per zone, in order. The zone constructor writes the JSON into the peer's directory and
 * passes a log path that queries() later reads back; the suite constructor passes the suite and
 * cases paths instead. SpfResolverFiles sets RES_OPTIONS for its lifetime, and its resolver()
 * gives fresh resolvers that ask the loopback name server at one zone's port.
 */
#include "libspf/tests/SpfDnsServer.h"

#include "libbase/StringTools.h"
#include "libdns/DnsResolverConfig.h"
#include "libnet/posix/DefaultSelectFactory.h"
#include "libnet/posix/DefaultSocketFactory.h"

#include <cstdlib>
#include <sstream>

namespace tamrix {
namespace spf {
namespace test {

namespace {

// Starting python, importing dnslib and reading the suite on a loaded
// machine.
const double START_SECONDS = 60.0;

} // namespace

using tamrix::test::PythonPeer;

SpfDnsServer::SpfDnsServer(const std::string& zonesJson) : m_peer("tamrix-spf-dns")
{
    // The log path is passed so that queries() can read every logged question back.
    start({"zones", m_peer.dir().write("zones.json", zonesJson), m_peer.logPath()});
}

SpfDnsServer::SpfDnsServer(const std::string& suitePath, const std::string& casesPath) : m_peer("tamrix-spf-dns")
{
    start({"suite", suitePath, casesPath});
}

SpfDnsServer::~SpfDnsServer() = default;

void SpfDnsServer::start(const std::vector<std::string>& arguments)
{
    PythonPeer::Options options;
    options.name = "the DNS server";
    options.modules = "python3-dnslib or python3-yaml";
    options.readyPrefix = "PORTS ";
    options.readyPort = false;
    options.startSeconds = START_SECONDS;
    // On a failed start m_ports stays empty, which is what makes started() false.
    if (!m_peer.start(PythonPeer::besideSource(__FILE__, "spf_dns_server.py"), arguments, options))
        return;
    // The ready line after "PORTS " holds blank-separated port numbers; their order is the zone
    // index used by port().
    std::istringstream words(m_peer.ready());
    for (unsigned int port = 0; words >> port;)
        m_ports.push_back(static_cast<std::uint16_t>(port));
}

int SpfDnsServer::queries(const std::string& name, const std::string& type, std::size_t zone) const
{
    // The whole log is re-read on each call, so counts are cumulative since the server started.
    std::istringstream log(m_peer.dir().read("log"));
    int count = 0;
    std::size_t loggedZone = 0;
    std::string loggedName;
    std::string loggedType;
    while (log >> loggedZone >> loggedName >> loggedType) {
        // Each log entry is zone, name and type; the name is compared without letter case, and the
        // type exactly unless "*" is given.
        if (loggedZone == zone && base::equalNoCase(loggedName, name) && (type == "*" || type == loggedType))
            ++count;
    }
    return count;
}

SpfResolverFiles::SpfResolverFiles(const std::string& options)
{
    // An empty options string leaves the current environment as it is; setenv overwrites any
    // earlier value.
    if (!options.empty())
        ::setenv("RES_OPTIONS", options.c_str(), 1);
    m_files.write("");
}

SpfResolverFiles::~SpfResolverFiles()
{
    ::unsetenv("RES_OPTIONS");
}

base::UniquePtr<dns::Resolver> SpfResolverFiles::resolver(std::uint16_t port) const
{
    dns::DnsResolverConfig config;
    // One name server, the loopback address, at the given port.
    config.nameservers.assign(1, net::IpAddress::LOCALHOST);
    config.port = port;
    return base::make_unique<dns::Resolver>(config, net::DefaultSocketFactory::instance(),
                                            net::DefaultSelectFactory::instance());
}

} // namespace test
} // namespace spf
} // namespace tamrix
