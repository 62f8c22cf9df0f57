// The DNS server of the SPF tests (spf_dns_server.py next to this file),
// run by /usr/bin/python3 on 127.0.0.1: one free port per zone, stopped
// when the object goes. Zones are written as the RFC 4408 test suite
// writes its zonedata (see the script). With zones given as JSON text every
// query is logged, which queries() counts; with the suite file the server
// serves each scenario's zonedata and writes the suite's cases to a file.
// When python3 or one of its modules is missing, started() is false and
// failure() says why, so that the test can skip. Also here: the resolver
// files of the tests (127.0.0.1 as the only name server, the given
// RES_OPTIONS) and a resolver that asks a zone's port.
#pragma once

#include "libbase/UniquePtr.h"
#include "libbase/tests/support/PythonPeer.h"
#include "libdns/Resolver.h"
#include "libdns/tests/LocalResolverFiles.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tamrix {
namespace spf {
namespace test {

class SpfDnsServer {
public:
    // zonesJson: a JSON list of zones.
    explicit SpfDnsServer(const std::string& zonesJson);
    // The zonedata of every scenario of the suite; the cases go to casesPath.
    SpfDnsServer(const std::string& suitePath, const std::string& casesPath);
    ~SpfDnsServer();
    SpfDnsServer(const SpfDnsServer&) = delete;
    SpfDnsServer& operator=(const SpfDnsServer&) = delete;

    bool started() const { return !m_ports.empty(); }
    const std::string& failure() const { return m_peer.failure(); }
    std::uint16_t port(std::size_t zone = 0) const { return m_ports.at(zone); }

    // The queries logged for the name (letter case ignored) and type ("A",
    // "TXT", or "*" for any) in the zone.
    int queries(const std::string& name, const std::string& type = "*", std::size_t zone = 0) const;

private:
    void start(const std::vector<std::string>& arguments);

    tamrix::test::PythonPeer m_peer;
    std::vector<std::uint16_t> m_ports;
};

// The resolver files of the SPF tests, installed while the object lives:
// 127.0.0.1 as the only name server, no search domain to speak of, and
// RES_OPTIONS set to options (empty: unset).
class SpfResolverFiles {
public:
    explicit SpfResolverFiles(const std::string& options = "options timeout:1 attempts:1");
    ~SpfResolverFiles();
    SpfResolverFiles(const SpfResolverFiles&) = delete;
    SpfResolverFiles& operator=(const SpfResolverFiles&) = delete;

    // A fresh resolver (empty caches) asking 127.0.0.1 at the port.
    base::UniquePtr<dns::Resolver> resolver(std::uint16_t port) const;

private:
    dns::test::LocalResolverFiles m_files;
};

} // namespace test
} // namespace spf
} // namespace tamrix
