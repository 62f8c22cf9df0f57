// The peers of the session, pool and availability-check tests: RSA keys
// made with the openssl tool for one test binary, and the fake
// classification-database server (fake_svdb_server.py next to this file),
// run by /usr/bin/python3 with pycryptodome on 127.0.0.1 at a free port
// and stopped when the object goes. It logs each handshake, request and
// closed connection; log() gives the lines. When a peer program is missing
// started() is false and failure() says why, so that the test can skip.
#pragma once

#include "libbase/tests/TempDir.h"
#include "libbase/tests/support/PythonPeer.h"
#include "libsvproto/SvdbClientConfig.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tamrix {
namespace svproto {
namespace test {

// Two key pairs: the server's and the client's.
class TestKeys {
public:
    // Made on first use, shared by the tests of the binary.
    static const TestKeys& instance();

    bool ok() const { return m_failure.empty(); }
    const std::string& failure() const { return m_failure; }
    // Files for the server: its private key, the client's public key.
    std::string serverPrivateFile() const { return m_dir.path("server.pem"); }
    std::string clientPublicFile() const { return m_dir.path("client-public.pem"); }
    // The client settings with both keys (DER) and an identification.
    SvdbClientConfig clientConfig() const;

private:
    TestKeys();

    base::test::TempDir m_dir;
    std::string m_failure;
    std::string m_serverPublic;
    std::string m_clientPrivate;
};

class FakeSvdbServer {
public:
    // Options of fake_svdb_server.py, e.g. {"--encryption", "0"}.
    explicit FakeSvdbServer(const std::vector<std::string>& options = {});
    ~FakeSvdbServer();
    FakeSvdbServer(const FakeSvdbServer&) = delete;
    FakeSvdbServer& operator=(const FakeSvdbServer&) = delete;

    bool started() const { return m_peer.started(); }
    const std::string& failure() const { return m_failure; }
    std::uint16_t port() const { return m_peer.port(); }
    // Ends the server; its port refuses connections afterwards.
    void stop();

    std::vector<std::string> log() const;
    // Log lines that begin with the prefix.
    std::vector<std::string> lines(const std::string& prefix) const;
    // Waits (bounded) until that many lines begin with the prefix.
    bool waitFor(const std::string& prefix, std::size_t count, double seconds = 20.0) const;

private:
    tamrix::test::PythonPeer m_peer;
    std::string m_failure;
};

// A port of 127.0.0.1 on which nothing listens.
std::uint16_t closedPort();

} // namespace test
} // namespace svproto
} // namespace tamrix
