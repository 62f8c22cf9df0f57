#include "libsvproto/tests/FakeSvdbServer.h"

#include "libnet/IpAddress.h"
#include "libnet/Listener.h"
#include "libnet/SocketAddress.h"
#include "libnet/posix/DefaultListenerFactory.h"

#include <unistd.h>

#include <chrono>
#include <sstream>
#include <thread>

namespace tamrix {
namespace svproto {
namespace test {

namespace {

const char* const PYTHON = "/usr/bin/python3";
// Starting python and importing pycryptodome on a loaded machine.
const double START_SECONDS = 30.0;

std::string scriptPath()
{
    const std::string file = __FILE__;
    return file.substr(0, file.rfind('/') + 1) + "fake_svdb_server.py";
}

} // namespace

TestKeys::TestKeys() : m_dir("tamrix-svdb-keys")
{
    if (m_dir.run("openssl version >/dev/null 2>&1") != 0) {
        m_failure = "the openssl tool is missing";
        return;
    }
    const char* const commands[] = {
        "openssl genrsa -out server.pem 2048",
        "openssl rsa -in server.pem -RSAPublicKey_out -outform DER -out server-public.der",
        "openssl genrsa -out client.pem 2048",
        "openssl rsa -in client.pem -traditional -outform DER -out client.der",
        "openssl rsa -in client.pem -pubout -out client-public.pem",
    };
    for (const char* command : commands) {
        if (m_dir.run(std::string(command) + " >/dev/null 2>&1") != 0) {
            m_failure = std::string("failed: ") + command;
            return;
        }
    }
    m_serverPublic = m_dir.read("server-public.der");
    m_clientPrivate = m_dir.read("client.der");
}

const TestKeys& TestKeys::instance()
{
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

FakeSvdbServer::FakeSvdbServer(const std::vector<std::string>& options) : m_dir("tamrix-svdb-server"), m_port(0)
{
    const TestKeys& keys = TestKeys::instance();
    if (!keys.ok()) {
        m_failure = keys.failure();
        return;
    }
    if (::access(PYTHON, X_OK) != 0) {
        m_failure = std::string(PYTHON) + " is missing";
        return;
    }
    m_dir.write("log", "");
    std::vector<std::string> argv{PYTHON,
                                  scriptPath(),
                                  "--server-key",
                                  keys.serverPrivateFile(),
                                  "--client-key",
                                  keys.clientPublicFile(),
                                  "--log",
                                  m_dir.path("log")};
    argv.insert(argv.end(), options.begin(), options.end());
    m_child.reset(new ssl::test::ChildProcess(argv));
    const std::string port = m_child->waitForLine("PORT ", START_SECONDS);
    if (!port.empty()) {
        m_port = static_cast<std::uint16_t>(std::stoi(port));
        return;
    }
    const int status = m_child->finish(1.0);
    m_failure = status == 3 ? "python3-pycryptodome is missing" : "the server did not start: " + m_child->output();
}

FakeSvdbServer::~FakeSvdbServer() = default;

void FakeSvdbServer::stop()
{
    if (m_child) {
        m_child->closeInput();
        m_child->finish(5.0);
    }
}

std::vector<std::string> FakeSvdbServer::log() const
{
    std::istringstream in(m_dir.read("log"));
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line))
        lines.push_back(line);
    return lines;
}

std::vector<std::string> FakeSvdbServer::lines(const std::string& prefix) const
{
    std::vector<std::string> found;
    for (const std::string& line : log())
        if (line.compare(0, prefix.size(), prefix) == 0)
            found.push_back(line);
    return found;
}

bool FakeSvdbServer::waitFor(const std::string& prefix, std::size_t count, double seconds) const
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (lines(prefix).size() < count) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

std::uint16_t closedPort()
{
    return net::DefaultListenerFactory::instance()
        .listen(net::SocketAddress(net::IpAddress::LOCALHOST, 0), 1)
        ->localAddress()
        .port();
}

} // namespace test
} // namespace svproto
} // namespace tamrix
