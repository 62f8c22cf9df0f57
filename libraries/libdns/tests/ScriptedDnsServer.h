// The scripted DNS server of the client tests (scripted_dns_server.py next
// to this file), run by /usr/bin/python3 on 127.0.0.1 at a free port for
// one test: given its rules as JSON text, it answers by them and logs every
// query, which queries() counts. The server is stopped when the object
// goes. When python3 or its dnslib module is missing, started() is false
// and failure() says why, so that the test can skip.
#pragma once

#include "libbase/tests/support/PythonPeer.h"

#include <cstdint>
#include <string>

namespace tamrix {
namespace dns {
namespace test {

class ScriptedDnsServer {
public:
    explicit ScriptedDnsServer(const std::string& rules);
    ~ScriptedDnsServer();
    ScriptedDnsServer(const ScriptedDnsServer&) = delete;
    ScriptedDnsServer& operator=(const ScriptedDnsServer&) = delete;

    bool started() const { return m_peer.started(); }
    const std::string& failure() const { return m_peer.failure(); }
    std::uint16_t port() const { return m_peer.port(); }

    // The queries logged for the name (letter case ignored) and type ("A",
    // "TXT", or "*" for any) over the protocol ("udp", "tcp" or "*").
    int queries(const std::string& name, const std::string& type = "*", const std::string& protocol = "*") const;

private:
    tamrix::test::PythonPeer m_peer;
};

} // namespace test
} // namespace dns
} // namespace tamrix
