/*
 * Supplies the peers of the network tests. TestKeys makes two RSA key pairs with the openssl tool
 * in a temporary directory, once per binary. FakeSvdbServer starts the Python server script with
 * the server's private key and the client's public key, while clientConfig hands the matching DER
 * keys to the client side. The server's log is the only view of what it received. requests and
 * decoded pick request lines out of it and turn their hex dumps back into bytes or records. Any
 * failure is kept as text instead of thrown, so the test can skip.
 */
#include "libsvproto/tests/FakeSvdbServer.h"

#include "libbase/StringTools.h"
#include "libnet/IpAddress.h"
#include "libnet/Listener.h"
#include "libnet/SocketAddress.h"
#include "libnet/posix/DefaultListenerFactory.h"

#include <string>

namespace tamrix {
namespace svproto {
namespace test {

using tamrix::test::PythonPeer;

TestKeys::TestKeys() : m_dir("tamrix-svdb-keys")
{
    // Probing the version first tells a missing tool apart from a command that fails.
    if (m_dir.run("openssl version >/dev/null 2>&1") != 0) {
        m_failure = "the openssl tool is missing";
        return;
    }
    // The order matters: each public or DER file is derived from the private key file made just
    // before it.
    const char* const commands[] = {
        "openssl genrsa -out server.pem 2048",
        "openssl rsa -in server.pem -RSAPublicKey_out -outform DER -out server-public.der",
        "openssl genrsa -out client.pem 2048",
        "openssl rsa -in client.pem -traditional -outform DER -out client.der",
        "openssl rsa -in client.pem -pubout -out client-public.pem",
    };
    for (const char* command : commands) {
        // Output is discarded. The first failing command is recorded, the remaining ones are not
        // run, and both key strings stay empty.
        if (m_dir.run(std::string(command) + " >/dev/null 2>&1") != 0) {
            m_failure = std::string("failed: ") + command;
            return;
        }
    }
    // Only the two DER files are read into memory for the client; the PEM files stay on disk for
    // the server and are found through m_dir.path.
    m_serverPublic = m_dir.read("server-public.der");
    m_clientPrivate = m_dir.read("client.der");
}

const TestKeys& TestKeys::instance()
{
    // The keys are made on the first call, and that outcome is kept for every later call,
    // including a failure, which is never retried.
    static const TestKeys keys;
    return keys;
}

SvdbClientConfig TestKeys::clientConfig() const
{
    SvdbClientConfig config;
    config.serverKey = m_serverPublic;
    config.clientKey = m_clientPrivate;
    config.clientIdentity = "test-installation";
    config.productId = "Sorvane SMTP@SDK:4.0.0";
    return config;
}

// When the keys failed, the peer is not started and failure() carries the keys' failure text.
FakeSvdbServer::FakeSvdbServer(const std::vector<std::string>& options) : m_peer("tamrix-svdb-server")
{
    const TestKeys& keys = TestKeys::instance();
    if (!keys.ok()) {
        m_failure = keys.failure();
        return;
    }
    // The key and log arguments come first, and the caller's options are appended after them.
    std::vector<std::string> arguments{"--server-key", keys.serverPrivateFile(), "--client-key",
                                       keys.clientPublicFile(), "--log", m_peer.logPath()};
    arguments.insert(arguments.end(), options.begin(), options.end());
    PythonPeer::Options start;
    start.modules = "python3-pycryptodome";
    if (!m_peer.start(PythonPeer::besideSource(__FILE__, "fake_svdb_server.py"), arguments, start))
        m_failure = m_peer.failure();
}

FakeSvdbServer::~FakeSvdbServer() = default;

void FakeSvdbServer::stop()
{
    m_peer.stop();
}

std::vector<std::string> FakeSvdbServer::log() const
{
    return m_peer.log();
}

std::vector<std::string> FakeSvdbServer::lines(const std::string& prefix) const
{
    return m_peer.lines(prefix);
}

bool FakeSvdbServer::waitFor(const std::string& prefix, std::size_t count, double seconds) const
{
    // count is a lower bound, so more matching lines also end the wait.
    return PythonPeer::waitUntil([&] { return m_peer.lines(prefix).size() >= count; }, seconds);
}

std::vector<std::string> FakeSvdbServer::requests(int type) const
{
    std::vector<std::string> plain;
    // A request line matches when it contains " <type> raw=", for example " 6 raw=" for type 6.
    // The hex after "plain=", up to the end of the line, is decoded.
    const std::string marker = " " + std::to_string(type) + " raw=";
    for (const std::string& line : m_peer.lines("REQUEST ")) {
        if (line.find(marker) != std::string::npos)
            plain.push_back(base::hexDecode(line.substr(line.find("plain=") + 6)));
    }
    return plain;
}

std::uint16_t closedPort()
{
    // Port 0 lets the system choose a free port, which is read back. The listener returned by
    // listen is not kept beyond this statement.
    return net::DefaultListenerFactory::instance()
        .listen(net::SocketAddress(net::IpAddress::LOCALHOST, 0), 1)
        ->localAddress()
        .port();
}

} // namespace test
} // namespace svproto
} // namespace tamrix
