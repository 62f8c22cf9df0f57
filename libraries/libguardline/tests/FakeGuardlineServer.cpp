#include "libguardline/tests/FakeGuardlineServer.h"

#include "libnet/IpAddress.h"
#include "libnet/Listener.h"
#include "libnet/posix/DefaultListenerFactory.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <sstream>
#include <thread>

namespace tamrix {
namespace guardline {
namespace test {

namespace {

const char* const PYTHON = "/usr/bin/python3";
// Starting python on a loaded machine.
const double START_SECONDS = 30.0;

std::string scriptPath()
{
    const std::string file = __FILE__;
    return file.substr(0, file.rfind('/') + 1) + "fake_guardline_server.py";
}

} // namespace

FakeGuardlineServer::FakeGuardlineServer(const std::string& script) : m_dir("tamrix-guardline-server"), m_port(0)
{
    if (::access(PYTHON, X_OK) != 0) {
        m_failure = std::string(PYTHON) + " is missing";
        return;
    }
    m_dir.write("log", "");
    setScript(script);
    std::vector<std::string> argv{PYTHON,  scriptPath(), "--script", m_dir.path("script.json"),
                                  "--log", m_dir.path("log"), "--gates", m_dir.path()};
    m_child.reset(new ssl::test::ChildProcess(argv));
    const std::string port = m_child->waitForLine("PORT ", START_SECONDS);
    if (!port.empty()) {
        m_port = static_cast<std::uint16_t>(std::stoi(port));
        return;
    }
    m_child->finish(1.0);
    m_failure = "the server did not start: " + m_child->output();
}

FakeGuardlineServer::~FakeGuardlineServer() = default;

net::SocketAddress FakeGuardlineServer::address() const
{
    return net::SocketAddress(net::IpAddress::LOCALHOST, m_port);
}

void FakeGuardlineServer::stop()
{
    if (m_child) {
        m_child->closeInput();
        m_child->finish(5.0);
    }
}

void FakeGuardlineServer::setScript(const std::string& script)
{
    // A rename is atomic: the server reads the old script or the new one.
    m_dir.write("script.new", script);
    std::rename(m_dir.path("script.new").c_str(), m_dir.path("script.json").c_str());
}

void FakeGuardlineServer::openGate(const std::string& name)
{
    m_dir.write(name, "");
}

std::vector<std::string> FakeGuardlineServer::log() const
{
    std::string text = m_dir.read("log");
    // A line still being written is left for the next look.
    text.erase(text.rfind('\n') == std::string::npos ? 0 : text.rfind('\n') + 1);
    std::istringstream in(text);
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line))
        lines.push_back(line);
    return lines;
}

std::vector<std::string> FakeGuardlineServer::lines(const std::string& event) const
{
    const std::string marker = "\"event\":\"" + event + "\"";
    std::vector<std::string> found;
    for (const std::string& line : log())
        if (line.find(marker) != std::string::npos)
            found.push_back(line);
    return found;
}

bool FakeGuardlineServer::waitFor(const std::string& event, std::size_t count, double seconds) const
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (lines(event).size() < count) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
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
} // namespace guardline
} // namespace tamrix
