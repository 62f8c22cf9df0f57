#include "libspf/tests/SpfDnsServer.h"

#include "libbase/StringTools.h"
#include "libdns/DnsResolverConfig.h"
#include "libnet/posix/DefaultSelectFactory.h"
#include "libnet/posix/DefaultSocketFactory.h"

#include <unistd.h>

#include <cstdlib>
#include <sstream>

namespace tamrix {
namespace spf {
namespace test {

namespace {

const char* const PYTHON = "/usr/bin/python3";
// Starting python, importing dnslib and reading the suite on a loaded
// machine.
const double START_SECONDS = 60.0;

std::string scriptPath()
{
    const std::string file = __FILE__;
    return file.substr(0, file.rfind('/') + 1) + "spf_dns_server.py";
}

} // namespace

SpfDnsServer::SpfDnsServer(const std::string& zonesJson) : m_dir("tamrix-spf-dns")
{
    m_dir.write("log", "");
    start({"zones", m_dir.write("zones.json", zonesJson), m_dir.path("log")});
}

SpfDnsServer::SpfDnsServer(const std::string& suitePath, const std::string& casesPath) : m_dir("tamrix-spf-dns")
{
    start({"suite", suitePath, casesPath});
}

SpfDnsServer::~SpfDnsServer() = default;

void SpfDnsServer::start(const std::vector<std::string>& arguments)
{
    if (::access(PYTHON, X_OK) != 0) {
        m_failure = std::string(PYTHON) + " is missing";
        return;
    }
    const std::string script = scriptPath();
    if (::access(script.c_str(), R_OK) != 0) {
        m_failure = script + " is missing";
        return;
    }
    std::vector<std::string> argv{PYTHON, script};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    m_child.reset(new ssl::test::ChildProcess(argv));
    const std::string ports = m_child->waitForLine("PORTS ", START_SECONDS);
    if (!ports.empty()) {
        std::istringstream words(ports);
        for (unsigned int port = 0; words >> port;)
            m_ports.push_back(static_cast<std::uint16_t>(port));
        return;
    }
    const int status = m_child->finish(1.0);
    m_failure = status == 3 ? "python3-dnslib or python3-yaml is missing"
                            : "the DNS server did not start: " + m_child->output();
}

int SpfDnsServer::queries(const std::string& name, const std::string& type, std::size_t zone) const
{
    std::istringstream log(m_dir.read("log"));
    int count = 0;
    std::size_t loggedZone = 0;
    std::string loggedName;
    std::string loggedType;
    while (log >> loggedZone >> loggedName >> loggedType) {
        if (loggedZone == zone && base::equalNoCase(loggedName, name) && (type == "*" || type == loggedType))
            ++count;
    }
    return count;
}

SpfResolverFiles::SpfResolverFiles(const std::string& options)
{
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
    config.nameservers.assign(1, net::IpAddress::LOCALHOST);
    config.port = port;
    return base::make_unique<dns::Resolver>(config, net::DefaultSocketFactory::instance(),
                                            net::DefaultSelectFactory::instance());
}

} // namespace test
} // namespace spf
} // namespace tamrix
