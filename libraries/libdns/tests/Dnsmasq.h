// dnsmasq (/usr/sbin/dnsmasq) as the name server of a test: started in the
// foreground on 127.0.0.1 at a free port (or at the port given, e.g. 53
// where resolv.conf points), with no configuration file, no
// upstream servers and no hosts file, answering only from the records the
// test gives (--host-record, --ptr-record, --cname, ...) and --local
// domains (unknown names there get NXDOMAIN, other names REFUSED). It logs
// every question, which queries() counts. Stopped when the object goes.
// When the program is missing or does not start, started() is false and
// failure() says why, so that the test can skip.
#pragma once

#include "libbase/UniquePtr.h"
#include "libbase/tests/support/ChildProcess.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tamrix {
namespace dns {
namespace test {

class Dnsmasq {
public:
    // The records are dnsmasq arguments, added after the usual ones. Port
    // 0 picks a free port, trying another when that one was taken in
    // between; a given port is tried once.
    explicit Dnsmasq(const std::vector<std::string>& records, std::uint16_t port = 0);
    ~Dnsmasq();
    Dnsmasq(const Dnsmasq&) = delete;
    Dnsmasq& operator=(const Dnsmasq&) = delete;

    bool started() const { return m_port != 0; }
    const std::string& failure() const { return m_failure; }
    std::uint16_t port() const { return m_port; }

    // The questions for the name (letter case counts) and type ("A",
    // "AAAA", "PTR", ...; "*" for any) logged so far, counted once a
    // marker question sent after them has been logged too.
    int queries(const std::string& name, const std::string& type = "*");

private:
    base::UniquePtr<tamrix::test::ChildProcess> m_child;
    std::uint16_t m_port;
    std::string m_failure;
    int m_markers;
};

} // namespace test
} // namespace dns
} // namespace tamrix
