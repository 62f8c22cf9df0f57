// The peer of the connection and pool tests: the fake guardline server
// (fake_guardline_server.py next to this file), run by /usr/bin/python3 on
// 127.0.0.1 (or another listen address) at a free port and stopped when the
// object goes. Given a UDP address it also answers discovery pings there. The
// script says per request code what the server answers or does; it can be
// replaced between requests. Every connection, decoded request and close
// is a JSON line of the log. When python is missing, started() is false and
// failure() says why, so that the test can skip.
#pragma once

#include "libbase/tests/support/PythonPeer.h"
#include "libnet/IpAddress.h"
#include "libnet/SocketAddress.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#define REQUIRE_STARTED(server)                                                                                      \
    if (!(server).started())                                                                                         \
    GTEST_SKIP() << (server).failure()

namespace tamrix {
namespace guardline {
namespace test {

class FakeGuardlineServer {
public:
    // The script as JSON text (see the server's description); the TCP
    // listen address ("HOST" for a free port, or "HOST:PORT"); the UDP
    // address of discovery ("HOST:PORT"), none when empty.
    explicit FakeGuardlineServer(const std::string& script = "{}", const std::string& listen = "127.0.0.1",
                                 const std::string& udp = std::string());
    ~FakeGuardlineServer();
    FakeGuardlineServer(const FakeGuardlineServer&) = delete;
    FakeGuardlineServer& operator=(const FakeGuardlineServer&) = delete;

    bool started() const { return m_peer.started(); }
    const std::string& failure() const { return m_peer.failure(); }
    std::uint16_t port() const { return m_peer.port(); }
    net::SocketAddress address() const;
    // Ends the server; its port refuses connections afterwards.
    void stop();

    // Replaces the script at once for every later answer.
    void setScript(const std::string& script);
    // Lets the answers waiting for the gate go.
    void openGate(const std::string& name);

    std::vector<std::string> log() const;
    // The log lines of one event ("open", "request", "closed", ...).
    std::vector<std::string> lines(const std::string& event) const;
    // Waits (bounded) until the log holds that many lines of the event.
    bool waitFor(const std::string& event, std::size_t count, double seconds = 20.0) const;

private:
    tamrix::test::PythonPeer m_peer;
    net::IpAddress m_listen;
};

// A port of 127.0.0.1 on which nothing listens.
std::uint16_t closedPort();

// The logged requests of one code.
std::vector<std::string> requestsOf(const FakeGuardlineServer& server, std::uint32_t code);

// The what() of the failure of type E, "no failure" when there is none.
template <class E>
std::string failureOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const E& e) {
        return e.what();
    }
    return "no failure";
}

} // namespace test
} // namespace guardline
} // namespace tamrix
