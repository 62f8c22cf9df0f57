// The fake velocitor server of the client tests (fake_velocitor_server.py
// next to this file, with an encoder of its own), run by /usr/bin/python3 on
// 127.0.0.1 at a free port and stopped when the object goes. It answers the
// setup and the nine query kinds from a scenario table (JSON, see the
// script) that a test can replace while it runs, can close every open
// connection on request, and logs each connection, setup, request, answer
// and close; the counters read that log. When python is missing started()
// is false and failure() says why, so that the test can skip.
#pragma once

#include "libbase/tests/support/PythonPeer.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tamrix {
namespace velocitor {
namespace test {

class FakeVelocitorServer {
public:
    // The scenario as JSON; the server's protocol version as "1.0".
    explicit FakeVelocitorServer(const std::string& scenario = "{}", const std::string& version = "1.0");
    ~FakeVelocitorServer();
    FakeVelocitorServer(const FakeVelocitorServer&) = delete;
    FakeVelocitorServer& operator=(const FakeVelocitorServer&) = delete;

    bool started() const { return m_peer.started(); }
    const std::string& failure() const { return m_peer.failure(); }
    std::uint16_t port() const { return m_peer.port(); }
    // "127.0.0.1:<port>".
    std::string address() const;

    // Replaces the scenario (and starts its lists afresh); returns when the
    // server has taken it.
    void setScenario(const std::string& scenario);
    // Closes every open connection; returns when they are closed.
    void closeConnections();
    // Ends the server; its port refuses connections afterwards.
    void stop();

    std::vector<std::string> log() const;
    // Log lines that begin with the prefix.
    std::vector<std::string> lines(const std::string& prefix) const;
    std::size_t connections() const { return lines("CONNECT ").size(); }
    std::size_t setups() const { return lines("SETUP ").size(); }
    // Requests of one packet id, and of all kinds.
    std::size_t requests(std::uint32_t kind) const;
    std::size_t requests() const { return lines("REQUEST ").size(); }
    // Waits (bounded) until that many lines begin with the prefix.
    bool waitFor(const std::string& prefix, std::size_t count, double seconds = 20.0) const;

private:
    tamrix::test::PythonPeer m_peer;
};

// A port of 127.0.0.1 on which nothing listens.
std::uint16_t closedPort();

} // namespace test
} // namespace velocitor
} // namespace tamrix
